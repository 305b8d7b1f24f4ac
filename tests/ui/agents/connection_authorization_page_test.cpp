#include "core/agents/connection_desk.h"
#include "oversight_fixture.h"
#include "support/input.h"
#include "ui/agents/connection_authorization_page.h"
#include "ui/kit/dialog.h"
#include "ui/kit/label.h"
#include "ui/kit/tabs.h"
#include "ui/kit/text_field.h"

#include <QPlainTextEdit>

namespace dravik::test {
namespace {

class ConnectionPageTest : public OversightFixture {
protected:
    // The records are seeded before the page is shown, so the first load already finds them.
    void open()
    {
        signIn();
        oversight().seedConnectionRecords(m_aliceId, m_organizationId);
        m_page = new ConnectionAuthorizationPage(state());
        showInWindow(m_page);
        waitUntil([this] { return !m_page->desk().busy(); });
    }

    // A bad index is recorded as a failure and the page itself is returned, so the reference stays
    // valid. Index 2 with two cards, for example, fails the check and gives the page.
    QWidget &card(ConnectionTab tab, int index)
    {
        const auto cards = m_page->cards(tab);
        EXPECT_GT(cards.size(), index);
        return *cards.value(index, m_page);
    }

    QStringList titles(ConnectionTab tab)
    {
        QStringList found;
        for (QWidget *shown : m_page->cards(tab))
            found.append(shown->findChild<Label *>("connection-record-title")->text());
        return found;
    }

    // For buttons that write directly. Those that open a dialog use press() alone, as the write
    // starts only when the dialog is confirmed.
    void pressAndSettle(ConnectionTab tab, int index, const QString &label)
    {
        press(card(tab, index), label);
        settled();
    }

    // A write's message is set once the reload after it has ended.
    void settled()
    {
        waitUntil([this] { return !m_page->desk().busy(); });
        settle();
    }

    QString error() const { return m_page->desk().error(); }
    bool retryShown() const { return m_page->findChild<Button *>("connections-retry")->isVisibleTo(m_page); }

    QPointer<ConnectionAuthorizationPage> m_page;
};

TEST_F(ConnectionPageTest, ReadsTheNineListsInOrderAndShowsTheirRecordsLiterally)
{
    open();
    const QStringList paths = {
        "credential-connections", "credential-contacts",  "mail-jobs",           "mail-rules",      "mail-runs",
        "authorization-sessions", "authorization-grants", "authorization-audit", "credential-hosts"};
    QStringList read;
    for (const auto &request : server().log()) {
        // Cuts off the four characters of "/v1/", so "/v1/mail-jobs" becomes "mail-jobs".
        // Comparing the whole list checks the order and also that no list is read twice.
        const QString path = QString::fromUtf8(request.rawPath).mid(4);
        if (request.method == "GET" && paths.contains(path))
            read.append(path);
    }
    EXPECT_EQ(read, paths);
    EXPECT_EQ(titles(ConnectionTab::Connections), (QStringList{"工作邮箱 <b>x</b>", "邮箱连接"}));
    EXPECT_EQ(titles(ConnectionTab::MailJobs), (QStringList{"定时发信", "定时收件"}));
    EXPECT_EQ(titles(ConnectionTab::Audit), (QStringList{"开始任务授权会话", "允许操作"}));
    EXPECT_EQ(m_page->tabs().count(), 9);
    EXPECT_NE(m_page->findChild<QWidget *>("connections-pair"), nullptr) << "alice is a human administrator";

    // The mailbox offers automation; the web login that needs re-authentication does not.
    EXPECT_TRUE(hasButton(card(ConnectionTab::Connections, 0), "开启定时收件"));
    EXPECT_FALSE(hasButton(card(ConnectionTab::Connections, 1), "开启定时收件"));
    // The first contact still waits for approval and the second has it, so only the second can be
    // added to the chat list.
    EXPECT_TRUE(hasButton(card(ConnectionTab::Contacts, 0), "批准联系此员工（30 天）"));
    EXPECT_FALSE(hasButton(card(ConnectionTab::Contacts, 0), "添加到聊天列表"));
    EXPECT_TRUE(hasButton(card(ConnectionTab::Contacts, 1), "添加到聊天列表"));
    // The first job is running and can be paused; the second is paused and can be resumed.
    EXPECT_TRUE(hasButton(card(ConnectionTab::MailJobs, 0), "暂停"));
    EXPECT_TRUE(hasButton(card(ConnectionTab::MailJobs, 1), "恢复未来周期"));
}

TEST_F(ConnectionPageTest, AnUnconfirmedWriteBlocksOthersUntilTheSameBytesAreSentAgain)
{
    open();
    // A 502 does not tell whether the write took effect, so the desk keeps it for a retry. A stale
    // revision, in the next test, is a clear refusal and is dropped.
    m_service.refuseNext("POST", "/credential-contacts/{contact}/approve",
                         standin::DomainRefusal(502, "upstream", "网关错误"));
    pressAndSettle(ConnectionTab::Contacts, 0, "批准联系此员工（30 天）");
    EXPECT_EQ(error(), ConnectionDesk::kUnconfirmed);
    EXPECT_TRUE(retryShown());

    // Another write, and the same one pressed again a moment later with a new expiry, send nothing.
    m_clock.advance(1s);
    pressAndSettle(ConnectionTab::Grants, 0, "撤销后续使用");
    pressAndSettle(ConnectionTab::Contacts, 0, "批准联系此员工（30 天）");
    EXPECT_EQ(error(), ConnectionDesk::kWritePending);
    EXPECT_EQ(requestCount("POST", "/authorization-grants/grant-read/revoke"), 0);
    // The attempt that got the 502 is in the log as well, so a count of one means that the second
    // press sent nothing.
    EXPECT_EQ(requestCount("POST", "/credential-contacts/contact-waiting/approve"), 1);

    click(m_page->findChild<Button *>("connections-retry"));
    settled();
    const auto sent = rawBodies("POST", "/credential-contacts/contact-waiting/approve");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(error(), "");
    EXPECT_FALSE(retryShown());
    EXPECT_EQ(oversight().record("credential-contacts", "contact-waiting")->value("state"), "active");

    // With the pending write confirmed, the revocation that was blocked before goes through.
    pressAndSettle(ConnectionTab::Grants, 0, "撤销后续使用");
    EXPECT_TRUE(oversight().record("authorization-grants", "grant-read")->value("revoked").toBool());
}

TEST_F(ConnectionPageTest, ARefusalDropsTheWriteAndAFailedLoadKeepsWhatWasRead)
{
    open();
    // The job moved on elsewhere: the revision the card saw is stale.
    auto job = *oversight().record("mail-jobs", "job-send");
    // The change is made after the page has loaded, so the card still sends the revision it read
    // earlier.
    job.insert("revision", 3);
    oversight().replaceRecord("mail-jobs", job);
    pressAndSettle(ConnectionTab::MailJobs, 0, "暂停");
    EXPECT_EQ(error(), ConnectionDesk::kRefused);
    EXPECT_FALSE(retryShown());

    // Reading the second list fails: the first shows fresh records, the rest keep theirs.
    oversight().addRecord("credential-connections", {{"alias", "新连接"}, {"state", "pending"}});
    // mail-runs is the fifth list, after the one that fails, so this record must not show up.
    oversight().addRecord("mail-runs", {{"result_code", "unknown"}});
    m_service.refuseNext("GET", "/credential-contacts", standin::DomainRefusal(500, "broken", "坏了"), 2);
    click(m_page->findChild<QAbstractButton *>("connections-refresh"));
    settled();
    EXPECT_EQ(error(), ConnectionDesk::kLoadFailed);
    // The two seeded connections and the new one: the first list was read before the failure and
    // its result is kept.
    EXPECT_EQ(titles(ConnectionTab::Connections).size(), 3);
    EXPECT_EQ(titles(ConnectionTab::MailRuns).size(), 2);
}

// Does without open(), because the delay has to be in place before the page is shown and starts to
// read.
TEST_F(ConnectionPageTest, SigningOutWhileLoadingStopsTheReadsSilently)
{
    signIn();
    m_page = new ConnectionAuthorizationPage(state());
    server().faultRoute("GET", "/v1/credential-contacts", standin::Fault::delayBy(5s));
    showInWindow(m_page);
    // Signing out has to happen while the second list is still on its way, hence the wait for its
    // request in the log.
    waitUntil([this] { return !server().logged("GET", "/v1/credential-contacts").isEmpty(); });
    signOut();
    m_clock.advance(5s);
    settle();
    // mail-jobs comes third, so no request for it means that the sequence stopped at the second
    // list.
    EXPECT_EQ(requestCount("GET", "/mail-jobs"), 0);
    // The load is abandoned rather than ended: the desk stays busy and reports no error to a user
    // who has left.
    EXPECT_TRUE(m_page->desk().busy());
    EXPECT_EQ(error(), "");
}

TEST_F(ConnectionPageTest, ARuleAndASendJobAreMadeThroughTheirDialogs)
{
    open();
    press(card(ConnectionTab::Connections, 0), "设置自动发信规则");
    ASSERT_EQ(top()->objectName(), "mail-automation-dialog");
    // A full-width comma separates the two addresses, and the body checked below must hold them as
    // two recipients.
    typeInto(top()->findChild<TextField *>("mail-field-to")->input(), "a@weilan.example，b@weilan.example");
    typeInto(top()->findChild<TextField *>("mail-field-subject")->input(), "日报");
    typeInto(top()->findChild<TextArea *>("mail-field-body")->input(), "今日无异常");
    auto *days = top()->findChild<TextField *>("mail-field-days")->input();
    // The text is selected first so that typing replaces the preset number instead of adding to
    // it.
    days->selectAll();
    typeInto(days, "91");
    press(*top(), "批准此规则");
    // 91 is just outside the range of 1 to 90. The dialog stays open with its message, so the same
    // field can be corrected.
    EXPECT_EQ(static_cast<Dialog *>(top())->error(), "请输入 1—90 天");
    days->selectAll();
    typeInto(days, "30");
    press(*top(), "批准此规则");
    // The desk could also be idle before the write has begun, so the logged request is awaited
    // too. The count of one shows that the attempt with 91 days sent nothing.
    waitUntil([this] { return !m_page->desk().busy() && requestCount("POST", "/mail-rules") == 1; });
    const auto rule = bodies("POST", "/mail-rules").value(0);
    EXPECT_EQ(rule.value("template").toObject().value("to").toArray().size(), 2);
    EXPECT_EQ(error(), "");
    // The new rule is listed last, under its subject.
    EXPECT_EQ(titles(ConnectionTab::MailRules), (QStringList{"每周进度", "日报"}));

    press(card(ConnectionTab::MailRules, 1), "按此规则开启定时发信");
    EXPECT_TRUE(hasButton(*top(), "确认启动"));
    press(*top(), "确认启动");
    waitUntil([this] { return !m_page->desk().busy() && requestCount("POST", "/mail-jobs") == 1; });
    const auto job = bodies("POST", "/mail-jobs").value(0);
    // The rule's id was part of the request that created it, so the page had chosen it before
    // sending, and the job has to name the same one.
    EXPECT_EQ(job.value("rule_id"), rule.value("id"));
    // 86400 seconds is one day.
    EXPECT_EQ(job.value("interval_seconds").toInteger(), 86400);
    EXPECT_EQ(error(), "");
    EXPECT_EQ(titles(ConnectionTab::MailJobs).size(), 3);
}

TEST_F(ConnectionPageTest, EveryCardActionReachesTheServiceThroughTheScreen)
{
    open();
    press(card(ConnectionTab::Connections, 0), "开启定时收件");
    EXPECT_TRUE(hasButton(*top(), "确认启动"));
    typeInto(top()->findChild<TextField *>("mail-field-from")->input(), "boss@weilan.example");
    press(*top(), "确认启动");
    settled();
    EXPECT_EQ(bodies("POST", "/mail-jobs").value(0).value("action"), "mail.search");
    // Two seeded jobs and the new one. The seeded pair keeps indexes 0 and 1, which the table
    // below relies on.
    ASSERT_EQ(titles(ConnectionTab::MailJobs).size(), 3);

    // Tab and index find the card to press, while recordTab and id find the stored record whose
    // state is compared afterwards.
    struct Action {
        ConnectionTab tab;
        int index;
        QString label;
        QString recordTab;
        QString id;
        QString state;
    };
    // The rows run in sequence on one page, so later ones build on earlier ones: job-send is
    // paused and then cancelled, and conn-mail is marked for re-authentication before it is
    // disconnected. Changed records stay in their lists, so the indexes remain valid.
    const QList<Action> actions = {
        {ConnectionTab::MailJobs, 1, "恢复未来周期", "mail-jobs", "job-search", "active"},
        {ConnectionTab::MailJobs, 0, "暂停", "mail-jobs", "job-send", "paused"},
        {ConnectionTab::MailJobs, 0, "取消任务", "mail-jobs", "job-send", "cancelled"},
        {ConnectionTab::MailRules, 0, "撤销规则", "mail-rules", "rule-weekly", "revoked"},
        {ConnectionTab::Sessions, 0, "结束任务授权会话", "authorization-sessions", "session-report", "closed"},
        {ConnectionTab::Contacts, 1, "撤销联系人许可", "credential-contacts", "contact-approved", "revoked"},
        {ConnectionTab::Hosts, 0, "解绑设备", "credential-hosts", "0123456789abcdef0123456789abcdef", "revoked"},
        {ConnectionTab::Connections, 0, "要求重新认证", "credential-connections", "conn-mail", "reauth_required"},
        {ConnectionTab::Connections, 0, "停用并申请清理凭据", "credential-connections", "conn-mail", "disconnected"},
    };
    for (const Action &action : actions) {
        // Names the action in a failure message, as the checks in the loop are the same for each
        // row.
        SCOPED_TRACE(action.label.toStdString());
        pressAndSettle(action.tab, action.index, action.label);
        EXPECT_EQ(error(), "");
        EXPECT_EQ(oversight().record(action.recordTab, action.id)->value("state"), action.state);
    }
    EXPECT_FALSE(hasButton(card(ConnectionTab::MailJobs, 0), "取消任务")) << "a cancelled job offers nothing";
    EXPECT_FALSE(hasButton(card(ConnectionTab::Hosts, 0), "解绑设备"));
}

TEST_F(ConnectionPageTest, PairingSendsOnlyAWellFormedDescription)
{
    open();
    // Opens the pairing dialog afresh for each description and waits until the desk is idle.
    auto pairWith = [this](const QString &description) {
        click(m_page->findChild<QAbstractButton *>("connections-pair"));
        auto *field = top()->findChild<TextArea *>("pairing-field");
        field->setText(description);
        press(*top(), "已独立核对指纹，配对");
        settled();
    };
    // Each value brings its own JSON quotes, so that 7 can go in as a bare number. The first id
    // has upper-case letters and the second is 31 characters long.
    for (const QString &badId : {"\"0123456789ABCDEF0123456789abcdef\"", "\"0123456789abcdef0123456789abcde\"", "7"}) {
        pairWith(R"({"id":)" + badId + R"(,"name":"前台电脑"})");
        EXPECT_EQ(error(), ConnectionDesk::kPairingFailed) << badId.toStdString();
    }
    // Pairing is sent as a PUT, so a log without one shows that none of these descriptions left
    // the page.
    for (const auto &request : server().log())
        EXPECT_NE(request.method, "PUT") << request.rawPath.toStdString();

    pairWith(R"({"id":"fedcba9876543210fedcba9876543210","name":"前台电脑","fingerprint":"ab","public_key":"k",)"
             R"("key_version":1})");
    waitUntil([this] { return m_page->cards(ConnectionTab::Hosts).size() == 2; });
    const auto sent = bodies("PUT", "/credential-hosts/fedcba9876543210fedcba9876543210");
    ASSERT_EQ(sent.size(), 1);
    // The id is in the path and must not be repeated in the body.
    EXPECT_FALSE(sent[0].contains("id"));
    EXPECT_EQ(error(), "");
    EXPECT_EQ(titles(ConnectionTab::Hosts), (QStringList{"财务部电脑", "前台电脑"}));
}

TEST_F(ConnectionPageTest, ContactsAreAskedForAndAddedToTheChatList)
{
    open();
    click(m_page->findChild<QAbstractButton *>("connections-request-contact"));
    press(*top(), "提交申请");
    settled();
    // An empty id is sent as it is, and it is the service that refuses it.
    EXPECT_EQ(bodies("POST", "/credential-contacts").value(0), (QJsonObject{{"agent_id", ""}}));
    EXPECT_EQ(error(), ConnectionDesk::kRefused);
    // Enter in the field asks too, for the trimmed id.
    click(m_page->findChild<QAbstractButton *>("connections-request-contact"));
    typeIntoFocus(" agent-far ");
    pressOnFocus(Qt::Key_Return);
    settled();
    // The refused request with the empty id is entry 0, so this one is entry 1. The spaces around
    // the typed id are gone.
    EXPECT_EQ(bodies("POST", "/credential-contacts").value(1), (QJsonObject{{"agent_id", "agent-far"}}));

    // The member is created before the button is pressed. The request for the chat must then name
    // this agent alone; alice is not listed in member_ids.
    const auto agent = domain().directory().addMember(
        {.organizationId = m_organizationId, .kind = "agent", .displayName = "近水助手", .id = "agent-near"});
    press(card(ConnectionTab::Contacts, 1), "添加到聊天列表");
    settled();
    EXPECT_EQ(bodies("POST", "/conversations").value(0),
              (QJsonObject{{"kind", "direct"}, {"member_ids", QJsonArray{agent}}}));
    EXPECT_EQ(noticeText(), ConnectionDesk::kChatAdded);
}

} // namespace
} // namespace dravik::test
