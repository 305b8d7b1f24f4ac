/*
 * Builds the world an avatar test runs in: one organization with two people, an agent and a direct
 * conversation on the service, and an application state started against it. Nobody is signed in
 * until a test calls signIn. Seeding writes to the service alone, so it belongs before signing in,
 * while givePicture also hands the new record to the running state. The rendering helpers then
 * turn a widget into an image whose pixels can be compared with the seeded colours.
 */
#include "avatar_fixture.h"

#include "base/text.h"
#include "core/store/local_store.h"
#include "support/pictures.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace dravik::test {

namespace {

constexpr auto kPassword = "correct horse battery";
constexpr int kPictureSide = 96;
constexpr int kColorTolerance = 6;

} // namespace

AvatarFixture::AvatarFixture()
{
    // The variable holds for the whole process. It is set before the state starts, so that the
    // state's connections find the service's certificate authority.
    qputenv("SSL_CERT_FILE", server().caFile().toUtf8());
    auto &directory = domain().directory();
    m_organizationId = directory.addOrganization("维岚科技", "weilan");
    m_aliceId = directory.addMember({.organizationId = m_organizationId,
                                     .username = "alice",
                                     .password = kPassword,
                                     .displayName = "林晓",
                                     .role = "admin"});
    m_bobId = directory.addMember(
        {.organizationId = m_organizationId, .username = "bob", .password = kPassword, .displayName = "周明"});
    m_agentId = directory.addMember({.organizationId = m_organizationId, .kind = "agent", .displayName = "小维"});
    m_directId = domain().conversations().addDirect(m_aliceId, m_bobId);

    m_state.start(m_platform.platform());
}

void AvatarFixture::seedDepartments()
{
    auto &directory = domain().directory();
    m_salesId = directory.addDepartment(m_organizationId, "销售部");
    m_eastId = directory.addDepartment(m_organizationId, "华东区", m_salesId);
    directory.updateMemberSilently(m_bobId, {{"department_id", m_salesId}});
    // Carol exists only once this has run; until then m_carolId is an empty string.
    m_carolId = directory.addMember({.organizationId = m_organizationId,
                                     .username = "carol",
                                     .password = "correct horse battery",
                                     .displayName = "陈静",
                                     .extra = {{"department_id", m_eastId}}});
}

void AvatarFixture::restart()
{
    m_state.start(m_platform.platform());
}

AvatarFixture::~AvatarFixture()
{
    // This body runs before the members are destroyed, so the service and the platform still exist
    // while the state ends.
    m_state.end();
    qunsetenv("SSL_CERT_FILE");
}

void AvatarFixture::SetUpTestSuite()
{
    // Each suite derived from the fixture runs this, but they share one qApp. The exchange returns
    // false on the first call alone, so the theme is applied once.
    static bool themed = false;
    if (!std::exchange(themed, true))
        theme::apply(*qApp);
}

void AvatarFixture::signIn(const QString &username)
{
    wait(m_state->login(m_service.address(), "weilan", username, kPassword));
}

void AvatarFixture::signOut()
{
    wait(m_state->logout());
}

void AvatarFixture::seedPicture(const QString &memberId, const QColor &color)
{
    QImage image(kPictureSide, kPictureSide, QImage::Format_RGB32);
    image.fill(color);
    seedPicture(memberId, image);
}

void AvatarFixture::seedPicture(const QString &memberId, const QImage &image)
{
    domain().directory().setAvatar(memberId, encoded(image), "image/png");
}

void AvatarFixture::givePicture(const QString &memberId, const QColor &color)
{
    // The picture goes first, since serviceRecord reads the member afterwards and has to find the
    // new avatar.
    seedPicture(memberId, color);
    m_state->updateMember(serviceRecord(memberId));
    m_state->publish();
}

void AvatarFixture::takeInEvents()
{
    // The sync acknowledges a page only after the state has applied it.
    const auto &events = domain().events();
    waitUntil([&] { return events.acknowledged(m_aliceId) == events.head(m_aliceId); });
}

MemberRecord AvatarFixture::serviceRecord(const QString &memberId)
{
    return MemberRecord(domain().directory().member(memberId));
}

qsizetype AvatarFixture::avatarRequests(const QString &memberId)
{
    return m_service.server().logged("GET", "/v1/members/" + encodeUriComponent(memberId) + "/avatar").size();
}

QImage AvatarFixture::render(QWidget &widget, qreal ratio)
{
    // The size is in physical pixels: a widget of 48 by 48 at ratio 1.5 gives an image of 72 by
    // 72. With the ratio set on the image, painting still uses logical coordinates.
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

QColor AvatarFixture::pixel(const QImage &image, QPointF logical)
{
    return image.pixelColor((logical * image.devicePixelRatio()).toPoint());
}

bool AvatarFixture::near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= kColorTolerance && std::abs(a.green() - b.green()) <= kColorTolerance &&
           std::abs(a.blue() - b.blue()) <= kColorTolerance;
}

} // namespace dravik::test
