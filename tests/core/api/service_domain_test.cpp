// The stand-in service's contract where a fault would mislead every other test: refusals, idempotent sending,
// event cursors and message pages.
#include "support/service/stand_in_service.h"
#include "support/wait.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

namespace dravik::test {
namespace {

using namespace standin;

// What a test sees of an exchange. The status stays 0 when no HTTP answer arrived, and the body is
// an empty object when the answer held no JSON object.
struct Reply {
    int status = 0;
    QJsonObject body;
};

// Runs the service with a small cast: Alice and Bob share one organization and a direct
// conversation, and a second "alice" lives in another organization. Tests act over HTTPS through
// the helpers, or on the domain directly to set up state and look at what a request left behind.
class ServiceDomainTest : public ::testing::Test {
protected:
    ServiceDomainTest()
    {
        auto &directory = domain.directory();
        organizationId = directory.addOrganization("维岚科技", "weilan");
        otherOrganizationId = directory.addOrganization("北辰", "beichen");
        aliceId = directory.addMember({.organizationId = organizationId,
                                       .username = "alice",
                                       .password = "correct horse battery",
                                       .displayName = "林晓",
                                       .role = "admin"});
        bobId =
            directory.addMember({.organizationId = organizationId, .username = "bob", .password = "bob password 1"});
        // The same username in the other organization: it lets Alice switch there, and it gives an
        // outsider to the direct conversation.
        aliceElsewhereId = directory.addMember({.organizationId = otherOrganizationId, .username = "alice"});
        directId = domain.conversations().addDirect(aliceId, bobId);
        // Issued without a login, so the other tests don't depend on the sign-in route. It is the
        // token that call falls back on.
        aliceToken = directory.issueToken(aliceId);
    }

    // A request to the path below "/v1" that trusts the service's authority.
    QNetworkRequest trusted(const QByteArray &path, const QByteArray &query = {})
    {
        auto address = service.address().toUtf8() + "/v1" + path;
        if (!query.isEmpty())
            address += "?" + query;
        // The address is taken as already encoded, so "%2F" in a path stays an escaped slash and
        // isn't encoded a second time.
        QNetworkRequest request(QUrl::fromEncoded(address));
        auto configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(service.server().caCertificate());
        request.setSslConfiguration(configuration);
        return request;
    }

    // One exchange over the service's TLS. An empty token sends no "Authorization" header.
    Reply call(const QByteArray &method, const QByteArray &path, const QJsonObject &body = {},
               std::optional<QString> token = std::nullopt, const QByteArray &query = {})
    {
        // An empty object is sent as no bytes at all, not as "{}".
        const auto bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        // No token argument means Alice's token, while an empty string is passed on as it is; the
        // two must stay distinct for the "no token" cases.
        return send(method, path, bytes, token.value_or(aliceToken), query);
    }

    // Takes the body as raw bytes, so that a test can also send JSON that doesn't parse. It blocks
    // until the reply has finished, whether it succeeded or not; failures show in the status and
    // the error body.
    Reply send(const QByteArray &method, const QByteArray &path, const QByteArray &body, const QString &token,
               const QByteArray &query = {})
    {
        auto request = trusted(path, query);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        // Takes the method as text, so verbs without a call of their own in Qt's client, such as
        // PATCH, go the same way as GET.
        auto *reply = client.sendCustomRequest(request, method, body);
        waitUntil([reply] { return reply->isFinished(); });
        // Deletion waits for the event loop, so the reply can still be read in the next statement.
        reply->deleteLater();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QJsonDocument::fromJson(reply->readAll()).object()};
    }

    // Uploads the bytes as the "file" part of a multipart POST.
    Reply upload(const QByteArray &path, const QByteArray &bytes)
    {
        auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="file"; filename="a.png")");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        file.setBody(bytes);
        parts->append(file);
        auto request = trusted(path);
        request.setRawHeader("Authorization", "Bearer " + aliceToken.toUtf8());
        auto *reply = client.post(request, parts);
        // The parts are read while the request is being sent, so they must live as long as the
        // reply. As its child they are freed along with it.
        parts->setParent(reply);
        waitUntil([reply] { return reply->isFinished(); });
        reply->deleteLater();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QJsonDocument::fromJson(reply->readAll()).object()};
    }

    // Gives an empty string when the body has no error object, so a successful answer can't match
    // an expected code.
    static QString errorCode(const Reply &reply)
    {
        return reply.body.value("error").toObject().value("code").toString();
    }

    StandInService service;
    // A reference into the service, so it must be declared after it. The client follows too and is
    // therefore destroyed first, while the server it talks to still exists.
    ServiceDomain &domain = service.domain();
    QNetworkAccessManager client;
    QString organizationId;
    QString otherOrganizationId;
    QString aliceId;
    QString bobId;
    QString aliceElsewhereId;
    QString directId;
    QString aliceToken;
};

TEST_F(ServiceDomainTest, RefusesWhatItCannotTrust)
{
    // Each reply is fetched while the table is being built, in the order of its rows; the loop
    // below only compares. A row reports a missing conversation and one of another organization
    // alike, as 404, so an outsider doesn't learn that the id exists.
    struct Case {
        const char *what;
        Reply reply;
        int status;
        const char *code;
    };
    const Case cases[] = {
        {"no token", call("GET", "/me", {}, ""), 401, "unauthorized"},
        {"unknown token", call("GET", "/me", {}, "forged"), 401, "unauthorized"},
        {"wrong password",
         call("POST", "/auth/login",
              {{"org_slug", "weilan"}, {"username", "alice"}, {"password", "wrong"}, {"device_id", "d"}}, ""),
         401, "invalid_credentials"},
        {"password of another organization's slug",
         call("POST", "/auth/login",
              {{"org_slug", "beichen"}, {"username", "bob"}, {"password", "bob password 1"}, {"device_id", "d"}}, ""),
         401, "invalid_credentials"},
        {"unknown path", call("GET", "/nothing"), 404, "not_found"},
        {"wrong method", call("PUT", "/me"), 405, "method_not_allowed"},
        {"malformed body", send("POST", "/events/ack", "{\"cursor\":", aliceToken), 400, "invalid_json"},
        {"wrong type", call("POST", "/conversations/" + directId.toUtf8() + "/read", {{"seq", "3"}}), 400,
         "invalid_request"},
        {"other organization's conversation",
         call("GET", "/conversations/" + directId.toUtf8() + "/messages", {},
              domain.directory().issueToken(aliceElsewhereId)),
         404, "not_found"},
    };
    for (const auto &[what, reply, status, code] : cases) {
        EXPECT_EQ(reply.status, status) << what;
        EXPECT_EQ(errorCode(reply), code) << what;
        // The text is free to change, but a refusal must carry one.
        EXPECT_FALSE(reply.body.value("error").toObject().value("message").toString().isEmpty()) << what;
    }
}

TEST_F(ServiceDomainTest, SignsInSwitchesAndSignsOut)
{
    const auto login = call(
        "POST", "/auth/login",
        {{"org_slug", "weilan"}, {"username", "alice"}, {"password", "correct horse battery"}, {"device_id", "d"}}, "");
    ASSERT_EQ(login.status, 200);
    const auto token = login.body.value("token").toString();
    EXPECT_EQ(login.body.value("user").toObject().value("id"), aliceId);
    EXPECT_EQ(login.body.value("org").toObject().value("slug"), "weilan");

    const auto organizations = call("GET", "/organizations", {}, token).body.value("items").toArray();
    // Both memberships are listed, and the loop-free lookup below relies on the count: the other
    // organization comes second, with the id Alice has there rather than the one she signed in
    // with.
    ASSERT_EQ(organizations.size(), 2);
    EXPECT_EQ(organizations.at(1).toObject().value("user_id"), aliceElsewhereId);

    const auto switched =
        call("POST", "/organizations/" + otherOrganizationId.toUtf8() + "/switch", {{"device_id", "d"}}, token);
    ASSERT_EQ(switched.status, 200);
    const auto otherToken = switched.body.value("token").toString();
    // Switching issues a further token for the other membership; it doesn't turn the first one
    // into it.
    EXPECT_NE(otherToken, token);
    EXPECT_EQ(call("GET", "/me", {}, otherToken).body.value("user").toObject().value("id"), aliceElsewhereId);

    // Bob has no membership in the other organization, so a valid token alone doesn't let him
    // switch.
    const auto bobToken = domain.directory().issueToken(bobId);
    EXPECT_EQ(call("POST", "/organizations/" + otherOrganizationId.toUtf8() + "/switch", {{"device_id", "d"}}, bobToken)
                  .status,
              403);

    // Signing out ends just the token that was presented. The one gained by switching still works
    // afterwards.
    EXPECT_EQ(call("POST", "/auth/logout", {}, token).status, 200);
    EXPECT_EQ(call("GET", "/me", {}, token).status, 401);
    EXPECT_EQ(call("GET", "/me", {}, otherToken).status, 200);
}

TEST_F(ServiceDomainTest, RepeatedClientMessageIdGivesTheFirstResult)
{
    const auto path = "/conversations/" + directId.toUtf8() + "/messages";
    const QJsonObject message{{"client_message_id", "c0ffee"}, {"kind", "text"}, {"body", QJsonObject{{"text", "一"}}}};
    const auto first = call("POST", path, message);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body.value("seq"), 1);
    EXPECT_EQ(first.body.value("sender_name"), "林晓");

    // A repeat is recognised by its id and not by its content: the new text is dropped and the
    // stored message comes back unchanged.
    auto changed = message;
    changed.insert("body", QJsonObject{{"text", "二"}});
    EXPECT_EQ(call("POST", path, changed).body, first.body);
    // The conversation isn't part of the key either. Sent to the group, the id still gives the
    // message from the direct conversation, and the group stays empty.
    const auto groupId = domain.conversations().addGroup(aliceId, "群", {bobId});
    EXPECT_EQ(call("POST", "/conversations/" + groupId.toUtf8() + "/messages", message).body, first.body);

    EXPECT_EQ(domain.conversations().messages(directId).size(), 1);
    EXPECT_TRUE(domain.conversations().messages(groupId).isEmpty());
    // One event for three sends, so the repeats notified nobody. Adding a group through the domain
    // leaves no event here either.
    EXPECT_EQ(domain.events().head(bobId), 1);
    // A refusal on demand changes nothing, and the same id goes through afterwards.
    service.refuseNext("POST", "/conversations/{conversation}/messages", {403, "blocked", "对方已拒收"});
    auto other = message;
    other.insert("client_message_id", "refused once");
    const auto refused = call("POST", path, other);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(errorCode(refused), "blocked");
    EXPECT_EQ(domain.conversations().messages(directId).size(), 1);
    // The refused attempt used up no sequence number: the first message has 1, and this one gets
    // 2.
    EXPECT_EQ(call("POST", path, other).body.value("seq"), 2);

    // The same client id from another sender is another message.
    const auto bobs = call("POST", path, message, domain.directory().issueToken(bobId));
    // Bob reuses "c0ffee" and still gets a new number, as ids are remembered separately for each
    // sender.
    EXPECT_EQ(bobs.body.value("seq"), 3);
}

TEST_F(ServiceDomainTest, PagesTheEventLogFromCursors)
{
    // Event ids start at 1 in a member's own log, so these become 1 to 250 and the index is one
    // less than the id.
    for (int index = 0; index < 250; ++index)
        domain.events().append(aliceId, "test.event", {{"index", index}});
    // For an empty page firstId is a mere filler and isn't compared.
    struct Case {
        QByteArray query;
        qsizetype count;
        qint64 firstId;
        qint64 nextCursor;
    };
    // A cursor names the last event already seen, so the page starts one after it. A limit of 500
    // is cut to 100: from cursor 10 come ids 11 to 110. When nothing follows, the cursor is handed
    // back as it came, even 900, far past the end at 250.
    const Case cases[] = {
        {"cursor=0&limit=100", 100, 1, 100},    {"cursor=100&limit=100", 100, 101, 200},
        {"cursor=200&limit=100", 50, 201, 250}, {"cursor=250&limit=100", 0, 0, 250},
        {"cursor=10&limit=500", 100, 11, 110},  {"cursor=900&limit=100", 0, 0, 900},
    };
    for (const auto &[query, count, firstId, nextCursor] : cases) {
        const auto page = call("GET", "/events", {}, std::nullopt, query);
        const auto items = page.body.value("items").toArray();
        EXPECT_EQ(items.size(), count) << query.toStdString();
        // An empty array has no first item to look at.
        if (count > 0)
            EXPECT_EQ(items.first().toObject().value("id"), firstId) << query.toStdString();
        EXPECT_EQ(page.body.value("next_cursor"), nextCursor) << query.toStdString();
    }
    EXPECT_EQ(call("GET", "/events", {}, std::nullopt, "cursor=-1").status, 400);

    // Acknowledging only moves forward. After 200, a late 100 is accepted but changes nothing, and
    // 251 is refused because the log ends at 250.
    EXPECT_EQ(call("POST", "/events/ack", {{"cursor", 200}}).status, 200);
    EXPECT_EQ(call("POST", "/events/ack", {{"cursor", 100}}).status, 200);
    EXPECT_EQ(call("POST", "/events/ack", {{"cursor", 251}}).status, 400);
    EXPECT_EQ(domain.events().acknowledged(aliceId), 200);
    // Logs are kept per member: Alice's 250 events leave Bob's at 0.
    EXPECT_EQ(domain.events().head(bobId), 0);
}

TEST_F(ServiceDomainTest, MessagesReachMembersAsEventsAndPages)
{
    // Odd numbers come from Alice and even ones from Bob. In a fresh conversation the sequence
    // number equals the index, which the page bounds below rely on.
    for (int index = 1; index <= 25; ++index)
        domain.conversations().post(directId, index % 2 ? aliceId : bobId, "text", {{"text", QString::number(index)}});
    const auto bobEvents = domain.events().events(bobId);
    // All 25 and not just Alice's 13: senders receive events for their own messages too.
    ASSERT_EQ(bobEvents.size(), 25);
    EXPECT_EQ(bobEvents.last().value("type"), "message.created");
    EXPECT_EQ(bobEvents.last().value("conversation_id"), directId);
    EXPECT_EQ(bobEvents.last().value("data").toObject().value("seq"), 25);

    const auto path = "/conversations/" + directId.toUtf8() + "/messages";
    struct Case {
        QByteArray query;
        qint64 firstSeq;
        qint64 lastSeq;
        bool hasMore;
    };
    // Both bounds are exclusive and items run from old to new. Backwards from the end, 20 of 25
    // leaves 6 to 25. After 3 the page holds 4 to 23, and has_more is true because 24 and 25
    // remain. Between 3 and 8 just 4 to 7 fit, so nothing is left within the range.
    const Case cases[] = {
        {"limit=20&backwards=true", 6, 25, true},
        {"limit=20&before_seq=6", 1, 5, false},
        {"limit=20&after_seq=3", 4, 23, true},
        {"limit=20&after_seq=3&before_seq=8", 4, 7, false},
    };
    for (const auto &[query, firstSeq, lastSeq, hasMore] : cases) {
        const auto page = call("GET", path, {}, std::nullopt, query).body;
        const auto items = page.value("items").toArray();
        // Stops here on an empty page, since the first and last items are read next.
        ASSERT_FALSE(items.isEmpty()) << query.toStdString();
        EXPECT_EQ(items.first().toObject().value("seq"), firstSeq) << query.toStdString();
        EXPECT_EQ(items.last().toObject().value("seq"), lastSeq) << query.toStdString();
        EXPECT_EQ(page.value("has_more"), hasMore) << query.toStdString();
    }

    // The read mark is capped at the newest message, so 40 becomes 25, and it never goes back: the
    // later 3 leaves it at 25.
    const auto read = call("POST", "/conversations/" + directId.toUtf8() + "/read", {{"seq", 40}});
    EXPECT_EQ(read.body.value("read_seq"), 25);
    EXPECT_EQ(call("POST", "/conversations/" + directId.toUtf8() + "/read", {{"seq", 3}}).body.value("read_seq"), 25);
    EXPECT_EQ(call("GET", "/conversations").body.value("items").toArray().first().toObject().value("read_seq"), 25);
}

TEST_F(ServiceDomainTest, TellsEachChangeToWhomItConcerns)
{
    const auto agentId = domain.directory().addMember({.organizationId = organizationId, .kind = "agent"});
    // Looks at the end of a member's log, so each check has to come before the next change that
    // reaches the same member. The log must not be empty, because last() needs an element.
    const auto newest = [&](const QString &memberId) { return domain.events().events(memberId).last(); };

    const auto opened =
        call("POST", "/conversations", {{"kind", "group"}, {"member_ids", QJsonArray{bobId}}, {"title", "周会"}});
    ASSERT_EQ(opened.status, 200);
    const auto groupId = opened.body.value("id").toString();
    EXPECT_EQ(newest(bobId).value("type"), "conversation.updated");
    EXPECT_EQ(newest(bobId).value("data").toObject().value("title"), "周会");

    // Two members have one standing direct conversation, and asking again returns it. Only
    // new_session opens another beside it.
    const auto direct = call("POST", "/conversations", {{"kind", "direct"}, {"member_ids", QJsonArray{bobId}}});
    EXPECT_EQ(direct.body.value("id"), directId);
    EXPECT_EQ(direct.body.value("peer_id"), bobId);
    const auto session =
        call("POST", "/conversations", {{"kind", "direct"}, {"member_ids", QJsonArray{bobId}}, {"new_session", true}});
    EXPECT_NE(session.body.value("id"), directId);
    // The peer is told from the receiver's side: Alice's answer names Bob, while Bob's event names
    // Alice.
    EXPECT_EQ(newest(bobId).value("data").toObject().value("peer_id"), aliceId);

    // Bob removes himself, hence his own token. His last event for the group marks it as removed,
    // and reading it afterwards gives 403, unlike the 404 an outsider from another organization
    // gets.
    const auto bobToken = domain.directory().issueToken(bobId);
    EXPECT_EQ(call("DELETE", "/conversations/" + groupId.toUtf8() + "/members/" + bobId.toUtf8(), {}, bobToken).status,
              200);
    EXPECT_TRUE(newest(bobId).value("data").toObject().value("removed").toBool());
    EXPECT_EQ(call("GET", "/conversations/" + groupId.toUtf8() + "/messages", {}, bobToken).status, 403);

    EXPECT_EQ(call("PATCH", "/members/" + bobId.toUtf8() + "/role", {{"role", "admin"}})
                  .body.value("user")
                  .toObject()
                  .value("role"),
              "admin");
    // The agent had no part in the role change but is told of it, as a member of the same
    // organization.
    EXPECT_EQ(newest(agentId).value("type"), "member.updated");
    // Bob has just become an admin, and Alice, an admin herself, can't remove him. The agent can
    // be removed, which leaves the two of them in the list.
    EXPECT_EQ(call("DELETE", "/members/" + bobId.toUtf8()).status, 403);
    EXPECT_EQ(call("DELETE", "/members/" + agentId.toUtf8()).status, 200);
    EXPECT_EQ(newest(bobId).value("type"), "member.deleted");
    EXPECT_EQ(call("GET", "/members").body.value("items").toArray().size(), 2);

    const auto callId = domain.activity().ring(directId, bobId, aliceId);
    EXPECT_EQ(newest(aliceId).value("type"), "call.updated");
    // Alice is the one being called: she can't cancel the call, only answer it. The 409 leaves it
    // ringing, or the accept that follows would not go through.
    EXPECT_EQ(call("POST", "/calls/" + callId.toUtf8() + "/actions", {{"action", "cancel"}}).status, 409);
    const auto accepted = call("POST", "/calls/" + callId.toUtf8() + "/actions", {{"action", "accept"}});
    EXPECT_EQ(accepted.body.value("state"), "accepted");
    EXPECT_EQ(newest(bobId).value("data").toObject().value("state"), "accepted");
}

TEST_F(ServiceDomainTest, ForwardsCopiesAndHoldsBackForTheSenderOnly)
{
    // Posted by Bob but forwarded by Alice, so the copy can show that it names the original sender
    // and not the one who forwards.
    const auto source = domain.conversations().post(directId, bobId, "file", {{"name", "报告.pdf"}});
    const auto groupId = domain.conversations().addGroup(aliceId, "群", {bobId});
    const auto forwarded = call("POST", "/conversations/" + groupId.toUtf8() + "/forward",
                                {{"message_id", source.value("id")}, {"client_message_id", "f1"}});
    ASSERT_EQ(forwarded.status, 200);
    EXPECT_EQ(forwarded.body.value("kind"), "file");
    EXPECT_EQ(forwarded.body.value("body"), source.value("body"));
    EXPECT_EQ(forwarded.body.value("forwarded_from").toObject().value("sender_name"), source.value("sender_name"));
    EXPECT_EQ(call("POST", "/conversations/" + groupId.toUtf8() + "/forward",
                   {{"message_id", "missing"}, {"client_message_id", "f2"}})
                  .status,
              404);

    domain.conversations().setKeptForSenderOnly(groupId, true);
    // Taken after the forward, which sent Bob an event, so that the later comparison covers the
    // held message alone.
    const auto bobEvents = domain.events().head(bobId);
    const auto held = call("POST", "/conversations/" + groupId.toUtf8() + "/messages",
                           {{"client_message_id", "h1"}, {"kind", "text"}, {"body", QJsonObject{{"text", "仅自己"}}}});
    // The sender is told that the message was held back, and the answer leaves its body out.
    EXPECT_TRUE(held.body.value("local_only").toBool());
    EXPECT_FALSE(held.body.contains("body"));
    EXPECT_EQ(domain.events().head(bobId), bobEvents);
    const auto bobToken = domain.directory().issueToken(bobId);
    const auto bobPage =
        call("GET", "/conversations/" + groupId.toUtf8() + "/messages", {}, bobToken, "backwards=true");
    EXPECT_EQ(bobPage.body.value("items").toArray().size(), 1);
    // The record depends on who looks. The forward is 1 and the held message 2; Bob's view stops
    // at 1 while Alice's reaches 2.
    EXPECT_EQ(domain.conversations().record(groupId, bobId).value("seq"), 1);
    EXPECT_EQ(domain.conversations().record(groupId, aliceId).value("seq"), 2);
}

TEST_F(ServiceDomainTest, KeepsTheAvatarThatWasUploaded)
{
    // Plain text follows the eight-byte signature, so the upload is accepted without being an
    // image that could be decoded.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + "rest of the image";
    // The upload helper gives the same file name and content type both times, so it is the bytes
    // that decide: this one is refused although it is called "a.png".
    EXPECT_EQ(upload("/me/avatar", "GIF89a").status, 400);
    const auto uploaded = upload("/me/avatar", png);
    ASSERT_EQ(uploaded.status, 200);
    const auto avatarId = uploaded.body.value("user").toObject().value("avatar_id").toString();
    EXPECT_FALSE(avatarId.isEmpty());
    EXPECT_EQ(domain.events().events(bobId).last().value("data").toObject().value("avatar_id"), avatarId);

    const auto avatarPath = "/members/" + aliceId.toUtf8() + "/avatar";
    // Fetched without the call helper, which would parse the answer as JSON and lose both its
    // bytes and its content type.
    auto request = trusted(avatarPath, "v=" + avatarId.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + aliceToken.toUtf8());
    auto *image = client.get(request);
    waitUntil([image] { return image->isFinished(); });
    image->deleteLater();
    // The type comes from the stored image; the upload itself declared application/octet-stream.
    EXPECT_EQ(image->header(QNetworkRequest::ContentTypeHeader).toString(), "image/png");
    EXPECT_EQ(image->readAll(), png);

    // The field must be present as null. A missing one would read as undefined, and isNull would
    // be false.
    EXPECT_TRUE(call("DELETE", "/me/avatar").body.value("user").toObject().value("avatar_id").isNull());
    EXPECT_EQ(call("GET", avatarPath).status, 404);
}

TEST_F(ServiceDomainTest, FindsIdsThatNeedEncoding)
{
    // The last argument sets the id, here with a slash and a space that a path can't carry as they
    // are.
    const auto oddId = domain.conversations().addGroup(aliceId, "群", {bobId}, "a/b c");
    const auto members = call("GET", "/conversations/a%2Fb%20c/members");
    ASSERT_EQ(members.status, 200);
    EXPECT_EQ(members.body.value("items").toArray().size(), 2);
    // An unescaped slash splits the id into two segments, and no route has that shape.
    EXPECT_EQ(call("GET", "/conversations/a/b c/members").status, 404);
    EXPECT_EQ(oddId, "a/b c");
}

} // namespace
} // namespace dravik::test
