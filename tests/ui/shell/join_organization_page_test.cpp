#include "shell_fixture.h"

#include "base/json.h"
#include "core/shell/human_enrollment.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/text_field.h"
#include "ui/shell/join_organization_page.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace dravik::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kNewPassword = "twelve bytes!";

// The service's side of joining: an enrollment id creates one account, however often it is sent.
class JoinOrganizationPageTest : public ShellTest {
protected:
    JoinOrganizationPageTest()
    {
        server().route("POST", "/v1/human-enrollments", [this](const standin::HttpRequest &request) {
            const auto body = request.json().value_or(QJsonObject());
            enrollments << body;
            if (body.value("invite_token") != QJsonValue("tok-1"))
                return standin::HttpResponse::error(400, "invalid_invite", "邀请已失效");
            const auto id = body.value("enrollment_id").toString();
            if (!created.contains(id)) {
                created.insert(id,
                               domain().directory().addMember({.organizationId = organizationId,
                                                               .username = body.value("username").toString(),
                                                               .password = body.value("password").toString(),
                                                               .displayName = body.value("display_name").toString()}));
            }
            return standin::HttpResponse::json({{"org", QJsonObject{{"slug", answeredSlug}}}});
        });
    }

    QString invitation(const QJsonObject &changes = {}) const
    {
        QJsonObject object{
            {"type", "human_invitation"},
            {"version", 1},
            {"server_url", service.address() + "/"},
            {"org_slug", "weilan"},
            {"org_name", "维岚科技"},
            {"invite_token", "tok-1"},
            {"display_name", "陈雨"},
            {"expires_at", "2027-01-05T08:30:00.250Z"},
        };
        for (auto it = changes.begin(); it != changes.end(); ++it)
            object.insert(it.key(), it.value());
        return QString::fromUtf8(json::write(object));
    }

    QString retryKey() const { return HumanInvitation::parse(invitation()).retryStorageKey(); }

    JoinOrganizationPage *openPage()
    {
        start();
        click(await("login-join"));
        return await<JoinOrganizationPage>("join-page");
    }

    // Pastes the invitation and reads it.
    void paste(const QString &text)
    {
        shown<TextArea>("invitation-text")->input()->setPlainText(text);
        click(shown("join-parse"));
    }

    void fill(const QString &username, const QString &password, const QString &confirmation)
    {
        shown<TextField>("join-username")->input()->setFocus();
        type(username);
        shown<TextField>("join-password")->setText(password);
        shown<TextField>("join-confirmation")->setText(confirmation);
    }

    QString error() const
    {
        auto *label = shown<Label>("join-error");
        return label ? label->text() : QString();
    }

    // Joins and waits until the attempt has ended: the page is idle again, or gone.
    void joinAndSettle(JoinOrganizationPage *joinPage)
    {
        const QPointer page(joinPage);
        click(shown("join-submit"));
        waitUntil([&] { return !page || !page->isBusy(); });
        settle();
    }

    QList<QJsonObject> enrollments;
    QHash<QString, QString> created;
    QString answeredSlug = "weilan";
};

TEST_F(JoinOrganizationPageTest, JoinsAndSignsInAndThePageGoes)
{
    auto *page = openPage();
    paste("  " + invitation() + "\n");
    EXPECT_EQ(shown<Label>("join-organization-name")->text(), "维岚科技");
    EXPECT_EQ(shown<Label>("join-where")->text(), "服务地址：" + service.address() + "\n组织标识：weilan");
    EXPECT_TRUE(shown<Label>("join-expiry")->text().startsWith("邀请有效期至 2027-01-0"));
    EXPECT_EQ(shown<TextField>("join-name")->text(), "陈雨");
    EXPECT_EQ(shown<Button>("join-submit")->label(), "加入并登录");
    EXPECT_FALSE(shown("join-back"));
    EXPECT_FALSE(shown("join-retry-note"));
    EXPECT_EQ(focusName(), "join-username");

    // Enter moves down and, in the second password, joins; the password goes as typed, spaces and all.
    type("chenyu");
    press(Qt::Key_Return);
    EXPECT_EQ(focusName(), "join-name");
    press(Qt::Key_Return);
    type(" twelve bytes ");
    press(Qt::Key_Return);
    type(" twelve bytes ");
    press(Qt::Key_Return);
    EXPECT_TRUE(page->isBusy());
    EXPECT_EQ(shown<Button>("join-submit")->label(), "正在加入…");
    EXPECT_FALSE(page->isClosable());

    await("home-page");
    waitUntil([&] { return !shown("join-page"); });
    EXPECT_EQ(state->user()->displayName(), "陈雨");
    ASSERT_EQ(enrollments.size(), 1);
    EXPECT_EQ(QStringList(enrollments[0].keys()),
              QStringList({"display_name", "enrollment_id", "invite_token", "password", "username"}));
    EXPECT_EQ(enrollments[0].value("password"), " twelve bytes ");
    EXPECT_EQ(enrollments[0].value("username"), "chenyu");
    EXPECT_THAT(enrollments[0].value("enrollment_id").toString().toStdString(), testing::MatchesRegex("[0-9a-f]{64}"));
    EXPECT_FALSE(server().logged("POST", "/v1/human-enrollments").first().header("authorization"));
    // The sign-in succeeded, so a later paste of the invitation starts afresh.
    EXPECT_FALSE(platform.storage->values.contains(retryKey()));
}

TEST_F(JoinOrganizationPageTest, RefusesABadInvitationAndBadInputOnTheDevice)
{
    auto *page = openPage();
    paste(invitation({{"server_url", "http://127.0.0.1"}}));
    EXPECT_EQ(error(), HumanInvitation::kInvalidMessage);
    EXPECT_TRUE(shown("invitation-text"));

    paste(invitation({{"display_name", QJsonValue::Null}, {"org_name", QJsonValue::Null}}));
    EXPECT_EQ(error(), "");
    EXPECT_EQ(shown<Label>("join-organization-name")->text(), "weilan");
    EXPECT_EQ(shown<TextField>("join-name")->text(), "");

    struct Case {
        const char *name;
        QString username;
        QString displayName;
        QString password;
        QString confirmation;
        QString error;
    };
    const QString ok = kNewPassword;
    const QList<Case> cases = {
        {"no account", "  ", "陈雨", ok, ok, HumanEnrollment::kBadNames},
        {"a long account", QString(101, 'a'), "陈雨", ok, ok, HumanEnrollment::kBadNames},
        {"no name", "chenyu", " ", ok, ok, HumanEnrollment::kBadNames},
        {"a long name", "chenyu", QString(67, u'陈'), ok, ok, HumanEnrollment::kBadNames},
        {"a short password", "chenyu", "陈雨", "elevenbytes", "elevenbytes", HumanEnrollment::kBadPassword},
        {"a long password", "chenyu", "陈雨", QString(73, 'p'), QString(73, 'p'), HumanEnrollment::kBadPassword},
        {"passwords that differ", "chenyu", "陈雨", ok, ok + "!", HumanEnrollment::kBadPassword},
        {"at the limits", QString(100, 'a'), QString(66, u'陈'), QString(72, 'p'), QString(72, 'p'), {}},
        {"a password of four Chinese characters", "chenyu", "陈雨", "密码安全", "密码安全", {}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(HumanEnrollment::inputProblem(each.username, each.displayName, each.password, each.confirmation),
                  each.error.isEmpty() ? std::nullopt : std::optional(each.error));
    }
    // On the page: nothing is sent and the input stays open.
    fill("chenyu", ok, ok + "!");
    shown<TextField>("join-name")->setText("陈雨");
    click(shown("join-submit"));
    EXPECT_EQ(error(), HumanEnrollment::kBadPassword);
    EXPECT_TRUE(enrollments.isEmpty());
    EXPECT_TRUE(shown("join-username")->isEnabled());
    EXPECT_FALSE(page->isBusy());
}

TEST_F(JoinOrganizationPageTest, AFailureBeforeTheAccountExistsKeepsTheInputAndTheRetrySendsTheSameEnrollment)
{
    auto *page = openPage();
    paste(invitation());
    fill("chenyu", kNewPassword, kNewPassword);
    server().faultNext(standin::Fault::commitThenDrop());
    joinAndSettle(page);

    EXPECT_FALSE(error().isEmpty());
    EXPECT_TRUE(shown("join-retry-note"));
    EXPECT_FALSE(shown("join-username")->isEnabled());
    EXPECT_FALSE(shown("join-password")->isEnabled());
    EXPECT_EQ(shown<Button>("join-submit")->label(), "加入并登录");
    const auto stored = platform.storage->values.value(retryKey());
    EXPECT_EQ(stored.size(), 64);

    // The service made the account before the answer was lost; the retry must not make another.
    joinAndSettle(page);
    await("home-page");
    ASSERT_EQ(enrollments.size(), 2);
    EXPECT_EQ(enrollments[1], enrollments[0]);
    EXPECT_EQ(enrollments[1].value("enrollment_id"), stored);
    EXPECT_EQ(created.size(), 1);
}

TEST_F(JoinOrganizationPageTest, ARefusedInputUnlocksButKeepsTheEnrollmentId)
{
    auto *page = openPage();
    paste(invitation({{"invite_token", "tok-old"}}));
    fill("chenyu", kNewPassword, kNewPassword);
    joinAndSettle(page);
    EXPECT_EQ(error(), "邀请已失效");
    EXPECT_FALSE(shown("join-retry-note"));
    EXPECT_TRUE(shown("join-username")->isEnabled());

    joinAndSettle(page);
    ASSERT_EQ(enrollments.size(), 2);
    EXPECT_EQ(enrollments[1].value("enrollment_id"), enrollments[0].value("enrollment_id"));
}

TEST_F(JoinOrganizationPageTest, WhenOnlyTheSignInFailsTheRetrySignsInAlone)
{
    auto *page = openPage();
    paste(invitation());
    fill("chenyu", kNewPassword, kNewPassword);
    server().faultRoute("POST", "/v1/auth/login", standin::Fault::refuse());
    joinAndSettle(page);

    EXPECT_TRUE(error().startsWith("账号已加入，登录未完成："));
    EXPECT_TRUE(error().endsWith("。可以重试登录或返回登录页。"));
    EXPECT_EQ(shown<Button>("join-submit")->label(), "重试登录");
    EXPECT_TRUE(shown("join-back"));
    EXPECT_FALSE(shown("join-retry-note"));
    EXPECT_FALSE(shown("join-username")->isEnabled());

    server().clearFaults();
    server().clearLog();
    joinAndSettle(page);
    await("home-page");
    EXPECT_EQ(enrollments.size(), 1);
    EXPECT_EQ(server().logged("POST", "/v1/auth/login").size(), 1);
}

TEST_F(JoinOrganizationPageTest, GoingBackAfterTheAccountExistsKeepsTheEnrollmentForLater)
{
    auto *page = openPage();
    paste(invitation());
    fill("chenyu", kNewPassword, kNewPassword);
    server().faultRoute("POST", "/v1/auth/login", standin::Fault::refuse());
    joinAndSettle(page);
    const auto stored = platform.storage->values.value(retryKey());

    click(shown("join-back"));
    waitUntil([&] { return !shown("join-page"); });
    EXPECT_EQ(app->top(), app->viewPage());
    EXPECT_TRUE(shown("login-page"));
    EXPECT_EQ(platform.storage->values.value(retryKey()), stored);
}

TEST_F(JoinOrganizationPageTest, AServiceOfAnotherOrganizationIsNotSignedInTo)
{
    auto *page = openPage();
    paste(invitation());
    fill("chenyu", kNewPassword, kNewPassword);
    answeredSlug = "beichen";
    joinAndSettle(page);
    EXPECT_EQ(error(), HumanEnrollment::kOrganizationMismatch);
    EXPECT_TRUE(server().logged("POST", "/v1/auth/login").isEmpty());
    EXPECT_EQ(shown<Button>("join-submit")->label(), "加入并登录");
}

TEST_F(JoinOrganizationPageTest, LeavingDuringAnAttemptCancelsItsSignInAndTheSamePasteLaterContinuesIt)
{
    auto *page = openPage();
    paste(invitation());
    fill("chenyu", kNewPassword, kNewPassword);
    server().faultRoute("POST", "/v1/auth/login", standin::Fault::delayBy(5s));
    click(shown("join-submit"));
    waitUntil([&] { return !server().logged("POST", "/v1/auth/login").isEmpty(); });
    // Back is refused while busy.
    press(Qt::Key_Escape);
    EXPECT_TRUE(shown("join-page"));
    const auto stored = platform.storage->values.value(retryKey());

    // The program ends; at the next start the same invitation continues the same enrollment.
    unmount();
    server().clearFaults();
    clock.advance(5s);
    EXPECT_EQ(platform.storage->values.value(retryKey()), stored);
    page = openPage();
    EXPECT_EQ(app->view(), MessengerApp::View::SignIn);
    paste(invitation());
    fill("chenyu", kNewPassword, kNewPassword);
    joinAndSettle(page);
    await("home-page");
    ASSERT_EQ(enrollments.size(), 2);
    EXPECT_EQ(enrollments[1].value("enrollment_id"), stored);
    EXPECT_FALSE(platform.storage->values.contains(retryKey()));
}

} // namespace
} // namespace dravik::test
