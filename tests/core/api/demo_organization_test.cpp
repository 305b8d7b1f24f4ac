// The demo organization as a client meets it over the stand-in's TLS: its accounts sign in, both organizations are
// listed, the history is there, and every agent answers a moment after it is written to.
#include "base/time.h"
#include "support/manual_clock.h"
#include "support/service/demo_organization.h"
#include "support/service/stand_in_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

namespace dravik::test {
namespace {

using namespace standin;

// Compact text of a record, added to failed checks inside loops to show which record broke the
// rule.
std::string shown(const QJsonObject &record)
{
    return QJsonDocument(record).toJson(QJsonDocument::Compact).toStdString();
}

// The status stays 0 when no HTTP answer arrived, so a failed connection cannot pass for a
// success.
struct Reply {
    int status = 0;
    QJsonObject body;
};

class DemoOrganizationTest : public ::testing::Test {
protected:
    // Sends one request with Qt's own network client rather than through Api, and runs until it
    // has finished. An empty body object is sent as no bytes at all, and an empty token leaves the
    // Authorization header out.
    Reply call(const QByteArray &method, const QString &path, const QJsonObject &body = {}, const QString &token = {})
    {
        QNetworkRequest request(QUrl(service.address() + "/v1" + path));
        auto configuration = QSslConfiguration::defaultConfiguration();
        // The service's certificate comes from its own authority, which the system does not know.
        // It is added to this request's configuration only, so the process-wide default stays as
        // it was.
        configuration.addCaCertificate(service.server().caCertificate());
        request.setSslConfiguration(configuration);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        const auto bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        auto *reply = client.sendCustomRequest(request, method, bytes);
        waitUntil([reply] { return reply->isFinished(); });
        // Deletion waits for the event loop, so the reply can still be read in the return
        // statement below.
        reply->deleteLater();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QJsonDocument::fromJson(reply->readAll()).object()};
    }

    Reply signIn(const QString &slug, const QString &username, const QString &password)
    {
        return call("POST", "/auth/login",
                    {{"org_slug", slug}, {"username", username}, {"password", password}, {"device_id", "d"}});
    }

    // Fetches a list as the given token's owner. A wrong status is recorded as a failure but does
    // not stop the test, which goes on with whatever items the body held, often none.
    QList<QJsonObject> items(const QString &path, const QString &token)
    {
        const auto reply = call("GET", path, {}, token);
        EXPECT_EQ(reply.status, 200) << path.toStdString();
        QList<QJsonObject> found;
        for (const auto &item : reply.body.value("items").toArray())
            found.append(item.toObject());
        return found;
    }

    // The messages that reached the member's event log since the cursor.
    QList<QJsonObject> messagesSince(const QString &memberId, qint64 cursor)
    {
        QList<QJsonObject> messages;
        // Reads a single page, so the count is right as long as no more than kLargestPage events
        // follow the cursor. Other kinds of event are passed over.
        for (const auto &event : domain.events().page(memberId, cursor, EventLog::kLargestPage).items) {
            if (event.value("type").toString() == "message.created")
                messages.append(event.value("data").toObject());
        }
        return messages;
    }

    // Posts straight into the domain, without HTTP or a token, and returns the new message's id.
    QString send(const QString &conversationId, const QString &senderId, const QString &text)
    {
        return domain.conversations().post(conversationId, senderId, "text", {{"text", text}}).value("id").toString();
    }

    // Members are built in this order and the later ones depend on the earlier: domain refers into
    // service, and demo is seeded through domain. They are destroyed in reverse, so the client
    // goes before the service it talks to.
    ManualClock clock;
    StandInService service;
    ServiceDomain &domain = service.domain();
    DemoOrganization demo = seedDemoOrganization(domain);
    QNetworkAccessManager client;
};

// Signs in with every seeded account, then follows the admin's session into the second
// organization.
TEST_F(DemoOrganizationTest, ItsAccountsSignInToBothOrganizationsWithFreshPasswords)
{
    // The accounts are read with first() below, so an empty list has to stop the test here.
    ASSERT_GE(demo.accounts.size(), 2);
    const auto &admin = demo.accounts.first();
    EXPECT_EQ(admin.role, "admin");
    for (const auto &account : demo.accounts) {
        EXPECT_GE(account.password.size(), 12);
        EXPECT_EQ(signIn(account.slug, account.username, account.password).status, 200)
            << account.username.toStdString() << " of " << account.slug.toStdString();
    }

    const auto session = signIn(admin.slug, admin.username, admin.password);
    const auto token = session.body.value("token").toString();
    EXPECT_EQ(session.body.value("user").toObject().value("id"), demo.userId);
    EXPECT_EQ(session.body.value("user").toObject().value("kind"), "human");
    QStringList organizations;
    for (const auto &organization : items("/organizations", token))
        organizations.append(organization.value("id").toString());
    // The order counts as well: the home organization comes first, then the other one.
    EXPECT_EQ(organizations, QStringList({demo.organizationId, demo.otherOrganizationId}));

    // The switch answers with a token of its own, and the conversations of the second organization
    // are read with that one.
    const auto switched =
        call("POST", "/organizations/" + demo.otherOrganizationId + "/switch", {{"device_id", "d"}}, token);
    ASSERT_EQ(switched.status, 200);
    EXPECT_FALSE(items("/conversations", switched.body.value("token").toString()).isEmpty());

    // Nobody has a password to guess: one given none cannot sign in with an empty one, and another start makes new
    // passwords.
    domain.directory().addMember({.organizationId = demo.organizationId, .username = "guest"});
    EXPECT_EQ(signIn(admin.slug, "guest", "").status, 401);
    EXPECT_EQ(signIn(admin.slug, "zhou.mingyuan", "").status, 401);
    // Seeding a second, separate domain stands for another start of the service; the same admin
    // must then have a different password.
    ServiceDomain other;
    EXPECT_NE(seedDemoOrganization(other).accounts.first().password, admin.password);
}

// Walks the seeded data as the demo user sees it and checks that every reference resolves and that
// the history is in order.
TEST_F(DemoOrganizationTest, ItsPeopleDepartmentsAndHistoryHangTogether)
{
    // The token is issued directly, since signing in is tested elsewhere and is not needed here.
    const auto token = domain.directory().issueToken(demo.userId);
    const auto members = items("/members", token);
    QHash<QString, QJsonObject> byId;
    int humans = 0;
    int agents = 0;
    for (const auto &member : members) {
        byId.insert(member.value("id").toString(), member);
        if (member.value("kind") == "agent")
            ++agents;
        else
            ++humans;
    }
    EXPECT_GE(humans, 12);
    EXPECT_GE(agents, 3);

    QHash<QString, QJsonValue> parents;
    for (const auto &department : items("/departments", token))
        parents.insert(department.value("id").toString(), department.value("parent_id"));
    int deepest = 0;
    // Measures each department's depth by climbing its parents. A root has no string as parent_id
    // and counts 1, its child 2, so a deepest value of at least 2 means there is real nesting. An
    // id missing from the hash gives a null value and ends the climb too.
    for (auto department = parents.begin(); department != parents.end(); ++department) {
        int depth = 1;
        for (auto parent = department.value(); parent.isString(); parent = parents.value(parent.toString()))
            ++depth;
        deepest = std::max(deepest, depth);
    }
    EXPECT_GE(deepest, 2);
    for (const auto &member : members) {
        EXPECT_TRUE(parents.contains(member.value("department_id").toString())) << shown(member);
        const auto manager = member.value("manager_id");
        // The top of the hierarchy has no manager, so only members that name one are checked. An
        // unknown id would give an empty record, whose kind is not "human", and so fails here as
        // well.
        if (manager.isString())
            EXPECT_EQ(byId.value(manager.toString()).value("kind"), "human") << shown(member);
    }
    // The demo user needs a manager who is in the member list.
    EXPECT_TRUE(byId.contains(byId.value(demo.userId).value("manager_id").toString()));

    const auto conversations = items("/conversations", token);
    QSet<QString> kinds;
    int unread = 0;
    QSet<QDate> days;
    for (const auto &conversation : conversations) {
        kinds.insert(conversation.value("kind").toString());
        const auto seq = conversation.value("seq").toInteger();
        ASSERT_GT(seq, 0) << shown(conversation);
        // A conversation is unread when its latest number lies past the user's read mark: seq 7
        // with read_seq 5 counts once, not twice.
        unread += seq > conversation.value("read_seq").toInteger() ? 1 : 0;
        const auto messages =
            items("/conversations/" + conversation.value("id").toString() + "/messages?limit=100", token);
        // Numbers run from 1 without gaps, so a conversation at seq 7 has exactly seven messages.
        // The request asks for at most 100, so a longer seeded history would fail here.
        ASSERT_EQ(messages.size(), seq) << shown(conversation);
        // A conversation began before its history.
        std::optional<QDateTime> previous = parseTime(conversation.value("created_at").toString());
        ASSERT_TRUE(previous) << shown(conversation);
        for (const auto &message : messages) {
            const auto sent = parseTime(message.value("created_at").toString());
            // The first half guards the second: a time that cannot be parsed stops the test before
            // it is dereferenced. No message may lie in the future.
            ASSERT_TRUE(sent && *sent < now()) << shown(message);
            // Equal times are allowed; only going backwards is an error.
            EXPECT_LE(*previous, *sent) << shown(message);
            previous = sent;
            days.insert(sent->date());
        }
    }
    EXPECT_EQ(kinds, QSet<QString>({"direct", "group"}));
    // Some conversations must be unread and some read, so that a client has both states to show.
    EXPECT_GE(unread, 1);
    EXPECT_LT(unread, conversations.size());
    EXPECT_GE(days.size(), 4);
    EXPECT_FALSE(items("/tasks", token).isEmpty());
}

TEST_F(DemoOrganizationTest, EveryAgentAnswersAMomentLaterWithVariedReplies)
{
    ASSERT_GE(demo.agentIds.size(), 4);
    for (const auto &agentId : demo.agentIds) {
        const auto agent = domain.directory().member(agentId);
        // The person who writes to each agent is its manager, taken from the agent's own record.
        const auto personId = agent.value("manager_id").toString();
        const auto direct =
            domain.conversations().open(personId, "direct", {agentId}, std::nullopt, false).value("id").toString();
        // Taken after the conversation is opened and before the first message, so that only what
        // follows is counted.
        const auto cursor = domain.events().head(personId);

        send(direct, personId, "下周的安排发我一下");
        clock.advance(AgentReplies::kThinkingTime - 1ms);
        settle();
        // One millisecond before the thinking time is over, only the person's own question has
        // arrived.
        EXPECT_EQ(messagesSince(personId, cursor).size(), 1) << shown(agent);
        clock.advance(1ms);
        settle();
        send(direct, personId, "再确认一下");
        clock.advance(AgentReplies::kThinkingTime);
        settle();

        const auto messages = messagesSince(personId, cursor);
        // Question, answer, question, answer: the agent's messages are at positions 1 and 3.
        ASSERT_EQ(messages.size(), 4) << shown(agent);
        for (const auto index : {1, 3}) {
            EXPECT_EQ(messages[index].value("sender_id"), agentId);
            EXPECT_EQ(messages[index].value("conversation_id"), direct);
            EXPECT_FALSE(messages[index].value("body").toObject().value("text").toString().isEmpty());
        }
        // Two answers in a row must differ, or the conversation would look canned.
        EXPECT_NE(messages[1].value("body"), messages[3].value("body")) << shown(agent);
    }
}

// Asks every agent often enough to go through all its answers, including any that quote the
// question.
TEST_F(DemoOrganizationTest, AnAgentThatQuotesTheQuestionNeverRepeatsASecret)
{
    // More than any agent has answers, so that each of them gives every answer it has.
    constexpr int kQuestions = 6;
    const QString secret = "口令 Z9-hunter-42";
    for (const auto &agentId : demo.agentIds) {
        const auto personId = domain.directory().member(agentId).value("manager_id").toString();
        const auto direct =
            domain.conversations().open(personId, "direct", {agentId}, std::nullopt, false).value("id").toString();
        const auto cursor = domain.events().head(personId);
        for (int question = 0; question < kQuestions; ++question) {
            // Posted with the kind "secret", which send() cannot do because it always posts
            // "text".
            domain.conversations().post(direct, personId, "secret", {{"text", secret}});
            clock.advance(AgentReplies::kThinkingTime);
            settle();
        }
        const auto messages = messagesSince(personId, cursor);
        // Each of the six questions must have been answered, twelve messages in all. Without this
        // an agent that stayed silent would pass the check below.
        ASSERT_EQ(messages.size(), 2 * kQuestions);
        for (const auto &message : messages) {
            // The person's own messages do contain the secret and are left out. Searching for a
            // fragment also catches an answer that quotes only part of it.
            if (message.value("sender_id") == agentId)
                EXPECT_FALSE(message.value("body").toObject().value("text").toString().contains("hunter"));
        }
    }
}

TEST_F(DemoOrganizationTest, InAGroupAnAgentAnswersOnlyWhenNamed)
{
    QString groupId;
    QString agentId;
    // Finds a group of the demo user's that has an agent in it. The check for an empty groupId
    // keeps the first match, so group and agent belong together although the loops run on.
    for (const auto &conversation : domain.conversations().listFor(demo.userId)) {
        if (conversation.value("kind") != "group")
            continue;
        for (const auto &memberId : domain.conversations().memberIds(conversation.value("id").toString())) {
            if (demo.agentIds.contains(memberId) && groupId.isEmpty()) {
                groupId = conversation.value("id").toString();
                agentId = memberId;
            }
        }
    }
    ASSERT_FALSE(groupId.isEmpty());
    const auto name = domain.directory().member(agentId).value("display_name").toString();
    const auto cursor = domain.events().head(demo.userId);

    send(groupId, demo.userId, "大家辛苦了");
    clock.advance(AgentReplies::kThinkingTime);
    settle();
    // Just the user's own message: the full thinking time has passed and the agent has not
    // answered.
    EXPECT_EQ(messagesSince(demo.userId, cursor).size(), 1);

    // An agent is addressed by @ and its display name within the text.
    send(groupId, demo.userId, "@" + name + " 帮我总结一下今天的讨论");
    clock.advance(AgentReplies::kThinkingTime);
    settle();
    const auto messages = messagesSince(demo.userId, cursor);
    // The unnamed message, the one that names the agent, and its answer make three.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages.last().value("sender_id"), agentId);

    // An agent that has left the group by the time it would answer stays silent.
    send(groupId, demo.userId, "@" + name + " 还在吗");
    // The agent leaves after being asked and before the clock moves, so its answer is still due
    // when it is no longer a member.
    domain.conversations().leave(groupId, agentId);
    clock.advance(AgentReplies::kThinkingTime);
    settle();
    // The three from before and the last question make four; an answer from the departed agent
    // would make five.
    EXPECT_EQ(messagesSince(demo.userId, cursor).size(), 4);
}

} // namespace
} // namespace dravik::test
