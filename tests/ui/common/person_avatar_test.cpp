/*
 * Checks what a person's avatar paints and when it asks for a picture, using rendered pixels for
 * the first and the service's request count for the second. A test changes a member's avatar on
 * the service or in the state, and the avatar under test follows through the state's published
 * changes and the picture cache. Downloads are held open with a delay on the manual clock, which
 * lets a test change the member or sign out while one is running. Checks that something did not
 * happen come after settle(), so that a late effect has had its chance.
 */
#include "avatar_fixture.h"

#include "ui/common/avatar_look.h"
#include "ui/common/person_avatar.h"

#include <QAccessible>

namespace dravik::test {
namespace {

using standin::Fault;

constexpr auto kAvatarRoute = "/v1/members/{member}/avatar";
constexpr int kSize = 48;
const QPointF kMiddle{kSize / 2.0, kSize / 2.0};
// Inside the rounded corner, away from the initial or icon.
const QPointF kEdge{kSize / 2.0, 3};

class PersonAvatarTest : public AvatarFixture {
protected:
    // Starts from the record the service holds at the time of the call, so a picture given earlier
    // is already named in it, whatever the state knows by then.
    std::unique_ptr<PersonAvatar> avatarOf(const QString &memberId, PersonAvatar::Options options = {.size = kSize})
    {
        return std::make_unique<PersonAvatar>(state(), serviceRecord(memberId), options);
    }

    static bool shows(PersonAvatar &avatar, const QColor &color) { return near(pixel(render(avatar), kMiddle), color); }

    // Searches the whole image, since the exact place of an initial's or icon's strokes depends on
    // the font and the drawing. It stops at the first match.
    static bool hasColor(const QImage &image, const QColor &color)
    {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (near(image.pixelColor(x, y), color))
                    return true;
            }
        }
        return false;
    }
};

TEST_F(PersonAvatarTest, PlaceholdersWithoutAPictureNeverAskTheCache)
{
    signIn();
    const auto human = avatarOf(m_bobId);
    const auto agent = avatarOf(m_agentId);
    const auto nameless =
        std::make_unique<PersonAvatar>(state(), std::nullopt, PersonAvatar::Options{.name = "", .size = kSize});
    // Gives a mistaken request time to reach the log; without it the count of zero at the end
    // could be read too early.
    settle();

    EXPECT_EQ(human->accessibleName(), "头像：周明");
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(human.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Graphic);
    EXPECT_EQ(node->text(QAccessible::Name), "头像：周明");
    EXPECT_TRUE(near(pixel(render(*human), kEdge), avatar::kPersonBackground));
    EXPECT_TRUE(hasColor(render(*human), avatar::kInitialColor));

    EXPECT_EQ(agent->accessibleName(), "头像：小维");
    EXPECT_TRUE(near(pixel(render(*agent), kEdge), avatar::kAgentBackground));
    EXPECT_TRUE(hasColor(render(*agent), avatar::kIconColor));
    // Tells the two placeholders apart: the agent has an icon in its own colour and no trace of
    // the colour used for initials.
    EXPECT_FALSE(hasColor(render(*agent), avatar::kInitialColor));

    EXPECT_EQ(nameless->accessibleName(), "头像：");
    EXPECT_TRUE(hasColor(render(*nameless), avatar::kInitialColor));

    EXPECT_EQ(avatarRequests(m_bobId) + avatarRequests(m_agentId), 0);
}

TEST_F(PersonAvatarTest, ANewAvatarDropsTheOldPictureAtOnceAndShowsWhenLoaded)
{
    signIn();
    givePicture(m_bobId, Qt::red);
    const auto avatar = avatarOf(m_bobId);
    waitUntil([&] { return shows(*avatar, Qt::red); });
    // Takes in what the first change still has pending, so that it cannot be mistaken for an
    // effect of the second one.
    takeInEvents();

    givePicture(m_bobId, Qt::blue);
    // There is no wait between the change and this check, so the red picture has to be gone before
    // the blue one is loaded.
    EXPECT_FALSE(avatar->showsPicture());
    EXPECT_TRUE(near(pixel(render(*avatar), kEdge), avatar::kPersonBackground));
    waitUntil([&] { return shows(*avatar, Qt::blue); });
    // One request for red and one for blue.
    EXPECT_EQ(avatarRequests(m_bobId), 2);

    // Nothing changed: another change of the state loads nothing.
    state().publish();
    settle();
    EXPECT_EQ(avatarRequests(m_bobId), 2);
}

TEST_F(PersonAvatarTest, ADeletedMemberShowsNoPictureWhateverTheRecordSays)
{
    signIn();
    givePicture(m_bobId, Qt::red);
    const auto avatar = avatarOf(m_bobId);
    waitUntil([&] { return shows(*avatar, Qt::red); });

    // The mark alone is not what the avatar is checked against; the publish that follows passes it
    // on.
    state().markMemberDeleted(m_bobId);
    state().publish();
    EXPECT_FALSE(avatar->showsPicture());
    // This avatar is built after the deletion from the service's record, which was given a picture
    // above. The count staying at 1 shows that the mark wins and no second download starts.
    const auto later = avatarOf(m_bobId);
    settle();
    EXPECT_FALSE(later->showsPicture());
    EXPECT_TRUE(near(pixel(render(*later), kEdge), avatar::kPersonBackground));
    EXPECT_EQ(avatarRequests(m_bobId), 1);
}

TEST_F(PersonAvatarTest, AnAvatarChangedAndChangedBackInOneTurnStillLoads)
{
    signIn();
    givePicture(m_bobId, Qt::red);
    takeInEvents();
    // Kept so that exactly this record can be put back after the detour through another avatar id.
    const auto red = serviceRecord(m_bobId);
    server().faultRoute("GET", kAvatarRoute, Fault::delayBy(1s));
    const auto avatar = avatarOf(m_bobId);
    // The download must have reached the server before the record changes; otherwise there would
    // be no running one to become stale.
    waitUntil([&] { return avatarRequests(m_bobId) == 1; });

    // The running download is stale now, although the record is the same as when it began.
    QJsonObject other = red.json();
    other.insert("avatar_id", "0123456789abcdef");
    state().updateMember(MemberRecord(other));
    state().updateMember(red);
    // Both updates come before this one publish, so comparing the record before and after would
    // show no difference. The change has to be noticed in another way for the picture to be loaded
    // again.
    state().publish();
    // Lifted before the clock moves, so that the repeated download is answered without a delay of
    // its own.
    server().clearFaults();
    m_clock.advance(1s);
    waitUntil([&] { return shows(*avatar, Qt::red); });
    // The stale download and the one that replaced it.
    EXPECT_EQ(avatarRequests(m_bobId), 2);
}

TEST_F(PersonAvatarTest, APictureThatArrivesAfterSignOutIsDropped)
{
    signIn();
    // Set before the picture exists, so that no download of it can slip through undelayed.
    server().faultRoute("GET", kAvatarRoute, Fault::delayBy(1s));
    givePicture(m_bobId, Qt::red);
    const auto record = serviceRecord(m_bobId);
    const auto avatar = avatarOf(m_bobId);
    waitUntil([&] { return avatarRequests(m_bobId) == 1; });
    // Joins the avatar's download, so that it is known when that has ended.
    const auto download = settled(cache().load(state().api().get(), state().userId(), m_bobId, *record.avatarId()));

    signOut();
    m_clock.advance(1s);
    // Only once the download has ended does the check below mean something; before that the
    // placeholder would show in any case.
    wait(download);
    settle();
    EXPECT_FALSE(avatar->showsPicture());
    EXPECT_TRUE(near(pixel(render(*avatar), kEdge), avatar::kPersonBackground));
}

TEST_F(PersonAvatarTest, AnUndecodablePictureShowsThePlaceholder)
{
    signIn();
    // The content type claims a PNG, so it is the decoding that fails and not the download.
    domain().directory().setAvatar(m_bobId, "not a picture", "image/png");
    const auto record = serviceRecord(m_bobId);
    state().updateMember(record);
    const auto avatar = avatarOf(m_bobId);
    wait(settled(cache().load(state().api().get(), state().userId(), m_bobId, *record.avatarId())));
    settle();
    // The avatar and the direct call to the cache shared one request.
    EXPECT_EQ(avatarRequests(m_bobId), 1);
    EXPECT_FALSE(avatar->showsPicture());
    EXPECT_TRUE(hasColor(render(*avatar), avatar::kInitialColor));
}

TEST_F(PersonAvatarTest, DecodesThePictureForTheDevicePixelsItIsPaintedAt)
{
    // Single-pixel stripes survive only when the picture is decoded at twice the size for twice the pixel ratio.
    QImage stripes(2 * kSize, 2 * kSize, QImage::Format_RGB32);
    // Even columns are black and odd ones white, in a picture of 96 by 96 pixels for an avatar of
    // 48.
    for (int x = 0; x < stripes.width(); ++x) {
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixelColor(x, y, x % 2 ? Qt::white : Qt::black);
    }
    seedPicture(m_bobId, stripes);
    signIn();
    const auto avatar = avatarOf(m_bobId);
    waitUntil([&] { return avatar->showsPicture(); });

    const QImage sharp = render(*avatar, 2);
    // At ratio 2 the image has 96 columns, one for each stripe: column 48 is even and so black,
    // column 49 is white.
    const QPoint middle(kSize, kSize);
    EXPECT_TRUE(near(sharp.pixelColor(middle), Qt::black));
    EXPECT_TRUE(near(sharp.pixelColor(middle + QPoint(1, 0)), Qt::white));
    const QImage plain = render(*avatar, 1);
    // At ratio 1 two stripes fall on each of the 48 columns, so the pixel at (24, 24) is a mix of
    // black and white and matches neither.
    EXPECT_FALSE(near(plain.pixelColor(middle / 2), Qt::black));
    EXPECT_FALSE(near(plain.pixelColor(middle / 2), Qt::white));
}

} // namespace
} // namespace dravik::test
