/*
 * Takes a pasted invitation through the whole join: parsing, input checks on the device, the
 * enrollment request, then the sign-in. The enrollment id links the attempts: it is stored on the
 * device under a key derived from the invitation, sent again on a retry, and removed once the
 * sign-in succeeds. The tests break the sequence at different points, such as a lost answer, a
 * failed sign-in or the end of the program, and check which inputs are locked, what the next
 * attempt sends and whether the id survives.
 */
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

// Thirteen bytes with the exclamation mark, so inside the limits of 12 to 72.
constexpr auto kNewPassword = "twelve bytes!";

// The service's own side of joining: an invitation into the organization, and an enrollment id that makes one
// account however often it is sent.
class JoinOrganizationPageTest : public ShellTest {
protected:
    JoinOrganizationPageTest()
        : inviteToken(domain().enrollments().invite(organizationId))
    {
    }

    // Entries in changes replace the defaults of the same name, since insert() overwrites; a null
    // value keeps the key but empties it. The slash added to the address must not show up again on
    // the page.
    QString invitation(const QJsonObject &changes = {}) const
    {
        QJsonObject object{
            {"type", "human_invitation"},
            {"version", 1},
            {"server_url", service.address() + "/"},
            {"org_slug", "weilan"},
            {"org_name", "维岚科技"},
            {"invite_token", inviteToken},
            {"display_name", "陈雨"},
            {"expires_at", "2027-01-05T08:30:00.250Z"},
        };
        for (auto it = changes.begin(); it != changes.end(); ++it)
            object.insert(it.key(), it.value());
        return QString::fromUtf8(json::write(object));
    }

    // Built from the default invitation and the current inviteToken, so it does not follow changes
    // passed to a paste.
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

    // The display name is left alone because the invitation normally brings one. Only the username
    // goes in through the keyboard, which needs the focus first.
    void fill(const QString &username, const QString &password, const QString &confirmation)
    {
        shown<TextField>("join-username")->input()->setFocus();
        type(username);
        shown<TextField>("join-password")->setText(password);
        shown<TextField>("join-confirmation")->setText(confirmation);
    }

    // A label that is not shown and an empty one both give an empty string.
    QString error() const
    {
        auto *label = shown<Label>("join-error");
        return label ? label->text() : QString();
    }

    // Joins and waits until the attempt has ended: the page is idle again, or gone.
    void joinAndSettle(JoinOrganizationPage *joinPage)
    {
        // The page goes away after a successful join, so the raw pointer could dangle during the
        // wait.
        const QPointer page(joinPage);
        click(shown("join-submit"));
        waitUntil([&] { return !page || !page->isBusy(); });
        settle();
    }

    // The enrollment requests that reached the service, in order.
    QList<QJsonObject> enrollments()
    {
        QList<QJsonObject> bodies;
        for (const auto &request : server().logged("POST", "/v1/human-enrollments"))
            bodies << request.json().value_or(QJsonObject());
        return bodies;
    }

    int membersNamed(const QString &username)
    {
        const auto members = domain().directory().members(organizationId);
        return int(std::count_if(members.begin(), members.end(),
                                 [&](const QJsonObject &member) { return member.value("username") == username; }));
    }

    // Read each time an invitation is built, so a test may replace it before pasting.
    QString inviteToken;
};

TEST_F(JoinOrganizationPageTest, JoinsAndSignsInAndThePageGoes)
{
    auto *page = openPage();
    paste("  " + invitation() + "\n");
    EXPECT_EQ(shown<Label>("join-organization-name")->text(), "维岚科技");
    EXPECT_EQ(shown<Label>("join-where")->text(), "服务地址：" + service.address() + "\n组织标识：weilan");
    // The date depends on the local time zone: 08:30 UTC on 5 January can still be 4 January
    // further west, so only the common part is compared.
    EXPECT_TRUE(shown<Label>("join-expiry")->text().startsWith("邀请有效期至 2027-01-0"));
    EXPECT_EQ(shown<TextField>("join-name")->text(), "陈雨");
    EXPECT_EQ(shown<Button>("join-submit")->label(), "加入并登录");
    EXPECT_FALSE(shown("join-back"));
    EXPECT_FALSE(shown("join-retry-note"));
    EXPECT_EQ(focusName(), "join-username");

    // Enter moves down and, in the second password, joins; the password goes as typed, spaces and all.
    type("chenyu");
    press(Qt::Key_Return);
    // The name came with the invitation, so the second Return just passes over it to the password.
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
    const auto sent = enrollments();
    ASSERT_EQ(sent.size(), 1);
    // QJsonObject returns its keys sorted, so this compares the full set: nothing beyond these
    // five fields is sent.
    EXPECT_EQ(QStringList(sent[0].keys()),
              QStringList({"display_name", "enrollment_id", "invite_token", "password", "username"}));
    EXPECT_EQ(sent[0].value("password"), " twelve bytes ");
    EXPECT_EQ(sent[0].value("username"), "chenyu");
    EXPECT_THAT(sent[0].value("enrollment_id").toString().toStdString(), testing::MatchesRegex("[0-9a-f]{64}"));
    EXPECT_FALSE(server().logged("POST", "/v1/human-enrollments").first().header("authorization"));
    // The sign-in succeeded, so a later paste of the invitation starts afresh.
    EXPECT_FALSE(platform.storage->values.contains(retryKey()));
}

TEST_F(JoinOrganizationPageTest, RefusesABadInvitationAndBadInputOnTheDevice)
{
    auto *page = openPage();
    // A refused invitation leaves the paste step open, so the next one goes into the same box.
    paste(invitation({{"server_url", "http://127.0.0.1"}}));
    EXPECT_EQ(error(), HumanInvitation::kInvalidMessage);
    EXPECT_TRUE(shown("invitation-text"));

    // Without names the slug takes the place of the organization name, and the display name is
    // left for the user to fill in.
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
    // The limits from both sides: an account of 101 letters against 100, a name of 67 × 3 = 201
    // bytes against 66 × 3 = 198, and passwords of 11 and 73 bytes against 12 and 72. Four Chinese
    // characters are 4 × 3 = 12 bytes and so are enough.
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
    // The invitation had a null name, so one is filled in here to leave the passwords as the only
    // problem.
    shown<TextField>("join-name")->setText("陈雨");
    click(shown("join-submit"));
    EXPECT_EQ(error(), HumanEnrollment::kBadPassword);
    EXPECT_TRUE(enrollments().isEmpty());
    EXPECT_TRUE(shown("join-username")->isEnabled());
    EXPECT_FALSE(page->isBusy());
}

TEST_F(JoinOrganizationPageTest, AFailureBeforeTheAccountExistsKeepsTheInputAndTheRetrySendsTheSameEnrollment)
{
    auto *page = openPage();
    paste(invitation());
    fill("chenyu", kNewPassword, kNewPassword);
    // Strikes the next request whatever its route, so it is set last, right before the submit
    // sends the enrollment.
    server().faultNext(standin::Fault::commitThenDrop());
    joinAndSettle(page);

    EXPECT_FALSE(error().isEmpty());
    EXPECT_TRUE(shown("join-retry-note"));
    // The page cannot tell whether the account exists, so the input is locked: the retry must
    // repeat the same request, not send a different one under the same id.
    EXPECT_FALSE(shown("join-username")->isEnabled());
    EXPECT_FALSE(shown("join-password")->isEnabled());
    EXPECT_EQ(shown<Button>("join-submit")->label(), "加入并登录");
    const auto stored = platform.storage->values.value(retryKey());
    EXPECT_EQ(stored.size(), 64);

    // The service made the account before the answer was lost; the retry must not make another.
    joinAndSettle(page);
    await("home-page");
    const auto sent = enrollments();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1], sent[0]);
    EXPECT_EQ(sent[1].value("enrollment_id"), stored);
    EXPECT_EQ(membersNamed("chenyu"), 1);
}

TEST_F(JoinOrganizationPageTest, ARefusedInputUnlocksButKeepsTheEnrollmentId)
{
    auto *page = openPage();
    // The service issued no such token, so it gives a definite refusal. Unlike a lost answer, that
    // unlocks the input and shows no retry note.
    paste(invitation({{"invite_token", "spent"}}));
    fill("chenyu", kNewPassword, kNewPassword);
    joinAndSettle(page);
    EXPECT_EQ(error(), "邀请已失效");
    EXPECT_FALSE(shown("join-retry-note"));
    EXPECT_TRUE(shown("join-username")->isEnabled());

    joinAndSettle(page);
    const auto sent = enrollments();
    ASSERT_EQ(sent.size(), 2);
    // The id stays the same for this invitation even though the input could have been edited in
    // between.
    EXPECT_EQ(sent[1].value("enrollment_id"), sent[0].value("enrollment_id"));
}

TEST_F(JoinOrganizationPageTest, WhenOnlyTheSignInFailsTheRetrySignsInAlone)
{
    auto *page = openPage();
    paste(invitation());
    fill("chenyu", kNewPassword, kNewPassword);
    // The enrollment passes and only the login fails, so the account exists from here on.
    server().faultRoute("POST", "/v1/auth/login", standin::Fault::refuse());
    joinAndSettle(page);

    // The reason in the middle depends on how the login failed, so only the two ends are compared.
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
    EXPECT_TRUE(enrollments().isEmpty());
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
    // Going back is not a finished sign-in, so the id stays for a later paste of the same
    // invitation.
    EXPECT_EQ(platform.storage->values.value(retryKey()), stored);
}

TEST_F(JoinOrganizationPageTest, AServiceOfAnotherOrganizationIsNotSignedInTo)
{
    // The invitation names this organization, but the service takes its bearer into another.
    inviteToken = domain().enrollments().invite(domain().directory().addOrganization("北辰", "beichen"));
    auto *page = openPage();
    paste(invitation());
    fill("chenyu", kNewPassword, kNewPassword);
    joinAndSettle(page);
    EXPECT_EQ(error(), HumanEnrollment::kOrganizationMismatch);
    // No login may be attempted with the password once the organizations differ.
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
    // Once the login request is there the enrollment has been answered, so the attempt is cut off
    // between account and session.
    waitUntil([&] { return !server().logged("POST", "/v1/auth/login").isEmpty(); });
    // Back is refused while busy.
    press(Qt::Key_Escape);
    EXPECT_TRUE(shown("join-page"));
    const auto stored = platform.storage->values.value(retryKey());

    // The program ends; at the next start the same invitation continues the same enrollment.
    unmount();
    server().clearFaults();
    // Lets the delay of the abandoned login run out; a late answer must not clear the stored id or
    // sign anyone in.
    clock.advance(5s);
    EXPECT_EQ(platform.storage->values.value(retryKey()), stored);
    page = openPage();
    EXPECT_EQ(app->view(), MessengerApp::View::SignIn);
    paste(invitation());
    fill("chenyu", kNewPassword, kNewPassword);
    joinAndSettle(page);
    await("home-page");
    const auto sent = enrollments();
    // The log was not cleared, so this counts both runs: one enrollment before the program ended
    // and one after.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].value("enrollment_id"), stored);
    EXPECT_FALSE(platform.storage->values.contains(retryKey()));
}

} // namespace
} // namespace dravik::test
