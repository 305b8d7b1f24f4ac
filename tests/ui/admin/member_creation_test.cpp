/*
 * Runs the whole flow that creates a person or an agent, from the form to the dialog that shows
 * the sign-in details or credential once. The flow is a task that stays pending while its form or
 * dialog is open, so a test acts on the top page, closes the last one and then waits for the task.
 * Results are checked in the request body, in the dialogs, on the clipboard and, for secrets, by
 * searching what the test left on disk. Refusals and a right lost halfway are covered as well.
 */
#include "admin_fixture.h"

#include "ui/admin/create_organization_member.h"
#include "ui/admin/member_creation_form.h"
#include "ui/admin/one_time_dialogs.h"
#include "ui/common/department_field.h"
#include "ui/kit/choice_field.h"
#include "ui/kit/label.h"
#include "ui/kit/text_field.h"
#include "ui/kit/toggles.h"

#include <QDirIterator>
#include <QFile>

namespace dravik::test {

namespace {

// Has spaces at both ends and inside, so any trimming on the way to the service or the clipboard
// shows up as a difference. Its 21 characters are above the minimum of 12 that the service
// enforces.
constexpr auto kPassword = "  Twelve chars plus  ";

class MemberCreationTest : public AdminFixture {
protected:
    // Returns the task while the form is still open. The test has to close the form or the dialog
    // after it before waiting on the task, or the wait has no end.
    Task<> start()
    {
        openWindow();
        auto flow = createOrganizationMember(*m_navigator, &state());
        waitUntil([&] { return form() != nullptr; });
        return flow;
    }

    // Gives null as soon as something other than the form is on top, which the tests use to see
    // that it has closed. It is looked up afresh on each call, so no pointer to a closed form is
    // kept.
    MemberCreationForm *form() const { return qobject_cast<MemberCreationForm *>(top()); }

    // Sets the value and then emits the signal by hand, so that the form's reaction to a chosen
    // kind runs as it would for a user.
    void chooseKind(const QString &kind)
    {
        form()->kind().setValue(kind);
        emit form()->kind().chosen(kind);
        settle();
    }

    void fill(const QString &name, const QString &username)
    {
        form()->displayName().setText(name);
        form()->username().setText(username);
    }

    // The body of the latest creation request, or nothing if none was sent.
    std::optional<QJsonObject> sentBody()
    {
        const auto posts = server().logged("POST", "/v1/members");
        if (posts.isEmpty())
            return std::nullopt;
        return posts.last().json();
    }

    // Whether any file below the test's folders holds the text, in UTF-8 or UTF-16.
    bool inAnyFile(const QString &text)
    {
        // Hidden files are included, since a leak into a dot file would count as well.
        QDirIterator files(m_platform.root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            // The UTF-16 form is the string's own memory, two bytes for each unit, in the byte
            // order of the machine.
            const QByteArray wide(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            if (bytes.contains(text.toUtf8()) || bytes.contains(wide))
                return true;
        }
        // The platform's storage keeps its values in memory, where the search through the files
        // would not find them.
        for (const QString &value : m_platform.storage->values) {
            if (value.contains(text))
                return true;
        }
        return false;
    }
};

TEST_F(MemberCreationTest, APersonsSignInDetailsShowOnceAndStayInNoFile)
{
    auto flow = start();
    EXPECT_EQ(form()->title(), "添加真人同事");
    // The spaces around both values must be gone from the request, unlike those around the
    // password.
    fill("  吴桐 ", " wutong ");
    form()->password().setText(kPassword);
    // The password survives a round trip through the agent kind, and only a person sends one.
    chooseKind("agent");
    EXPECT_EQ(form()->title(), "手动添加数字员工");
    EXPECT_FALSE(form()->password().isVisibleTo(form()));
    chooseKind("human");
    EXPECT_EQ(form()->password().text(), kPassword);
    click(&form()->createButton());
    waitUntil([&] { return qobject_cast<LoginInformationDialog *>(top()) != nullptr; });

    const auto body = sentBody();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->value("username"), "wutong");
    EXPECT_EQ(body->value("display_name"), "吴桐");
    EXPECT_EQ(body->value("password"), kPassword);
    EXPECT_EQ(body->value("realtime_audio"), true);
    EXPECT_FALSE(body->contains("department_id"));
    // Checked on the raw bytes, because a QJsonObject sorts its keys and would hide the order they
    // were sent in. Index 1 is the place right after the opening brace.
    EXPECT_EQ(server().logged("POST", "/v1/members").last().body.indexOf("\"username\""), 1) << "keys go in order";
    waitUntil([&] { return state().members().size() == 5; });

    auto *login = qobject_cast<LoginInformationDialog *>(top());
    EXPECT_EQ(find<TextField>("login-server")->text(), m_service.address());
    EXPECT_EQ(find<TextField>("login-organization")->text(), "weilan");
    EXPECT_EQ(find<TextField>("login-username")->text(), "wutong");
    EXPECT_EQ(login->passwordValue().text(), LoginInformationDialog::kMaskedPassword);
    click(&login->reveal());
    EXPECT_EQ(login->passwordValue().text(), kPassword);
    // Masks the password again before copying. The copied text must hold the real password even
    // while the field shows the mask.
    click(&login->reveal());
    click(find("login-copy"));
    EXPECT_EQ(m_platform.clipboard->copiedText, "维岚 App 登录信息\n服务地址：" + m_service.address() +
                                                    "\n组织标识：weilan\n登录账号：wutong\n初始密码：" + kPassword +
                                                    "\n在自己的手机上填写以上信息登录。");
    EXPECT_EQ(notice(), "登录信息已复制（包含初始密码）");
    click(find("login-done"));
    wait(flow);
    // Searches for the trimmed password, which is also part of the untrimmed one, so either form
    // would be found. The flow has ended by now, so anything it wrote on closing is included.
    EXPECT_FALSE(inAnyFile(QString(kPassword).trimmed()));
    // The new colleague signs in with what was shown.
    EXPECT_NO_THROW(domain().directory().signIn("weilan", "wutong", kPassword));
}

TEST_F(MemberCreationTest, AnAgentsCredentialShowsOnceAndStaysInNoFile)
{
    auto flow = start();
    chooseKind("agent");
    fill("小研", "xiaoyan");
    // As with the kind, the value is set and the signal emitted, so the form takes it for a user's
    // choice.
    form()->department().choice().setValue(m_salesId);
    emit form()->department().choice().chosen(m_salesId);
    click(&form()->realtimeAudio());
    click(&form()->createButton());
    waitUntil([&] { return qobject_cast<CredentialDialog *>(top()) != nullptr; });
    const auto body = sentBody();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->value("kind"), "agent");
    EXPECT_FALSE(body->contains("password"));
    EXPECT_EQ(body->value("realtime_audio"), true);
    EXPECT_EQ(body->value("department_id"), m_salesId);

    // Has to be read while the dialog is open, as the dialog is the place where the credential is
    // shown.
    const QString credential = find<TextField>("credential-value")->text();
    ASSERT_FALSE(credential.isEmpty());
    // The shown text must be a token that the service accepts for a member, not just some text in
    // the field.
    EXPECT_TRUE(domain().directory().memberOfToken(credential).has_value());
    click(find("credential-copy"));
    EXPECT_EQ(m_platform.clipboard->copiedText, credential);
    EXPECT_EQ(notice(), "凭证已复制");
    click(find("credential-done"));
    wait(flow);
    EXPECT_FALSE(inAnyFile(credential));
}

TEST_F(MemberCreationTest, ARefusalKeepsTheFormForAnotherTry)
{
    auto flow = start();
    fill("周明", "bob");
    // Both the name and the password are unacceptable, and the service reports the taken name
    // first. The short password comes up on the second try.
    form()->password().setText("short");
    click(&form()->createButton());
    waitUntil([&] { return !form()->error().isEmpty(); });
    EXPECT_EQ(form()->error(), "登录账号已被使用");
    EXPECT_EQ(form()->displayName().text(), "周明");
    EXPECT_EQ(form()->createButton().label(), "创建真人账号");
    form()->username().setText("zhouming2");
    click(&form()->createButton());
    // The old message may still be there right after the click, so the wait is for a text that is
    // neither empty nor the first refusal.
    waitUntil([&] { return !form()->error().isEmpty() && form()->error() != "登录账号已被使用"; });
    EXPECT_EQ(form()->error(), "密码至少 12 位") << "the service decides on the password";
    // Two requests mean that the short password did reach the service and was not stopped in the
    // form.
    EXPECT_EQ(server().logged("POST", "/v1/members").size(), 2);
    click(find("create-member-cancel"));
    wait(flow);
}

TEST_F(MemberCreationTest, NamesStopAtSixtyCharactersAsTheyAreSeen)
{
    auto flow = start();
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"); // one character
    // 59 characters and the family make 60, so the "x" is the 61st and is cut off. The family has
    // to survive whole.
    form()->displayName().setText(QString(59, QChar(0x6797)) + family + "x");
    EXPECT_EQ(form()->displayName().text(), QString(59, QChar(0x6797)) + family);
    EXPECT_EQ(find<Label>("create-member-name-counter")->text(), "60/60");
    click(find("create-member-cancel"));
    wait(flow);
    EXPECT_TRUE(server().logged("POST", "/v1/members").isEmpty());
}

TEST_F(MemberCreationTest, LosingTheRightClosesTheFormEvenWhileItCreates)
{
    auto flow = start();
    fill("吴桐", "wutong");
    form()->password().setText(kPassword);
    server().faultRoute("POST", "/v1/members", standin::Fault::delayBy(std::chrono::seconds(1)));
    click(&form()->createButton());
    // The request must have arrived before the demotion, so that a creation really is in flight
    // when the right is lost.
    waitUntil([&] { return !server().logged("POST", "/v1/members").isEmpty(); });
    EXPECT_EQ(form()->createButton().label(), "正在创建…");
    EXPECT_FALSE(form()->isClosable()) << "a creation in flight keeps the form";
    demote(m_aliceId);
    // Losing the right closes the form even though it has just refused to be closable.
    EXPECT_EQ(form(), nullptr);
    // Lets the delayed reply through. The flow must end without opening the sign-in dialog over
    // whatever is on top now.
    m_clock.advance(std::chrono::seconds(1));
    wait(flow);
    EXPECT_EQ(qobject_cast<LoginInformationDialog *>(top()), nullptr) << "the late reply shows nothing";
}

} // namespace

} // namespace dravik::test
