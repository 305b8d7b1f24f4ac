// Two devices of one user pass a conversation and its media through the stand-in's relay, over real TLS, each with
// its own store and archive on disk. A scripted device stands in for a peer that answers wrongly or not at all.

#include "history_fixture.h"

#include "base/files.h"
#include "base/text.h"
#include "core/history/device_history.h"
#include "core/history/history_sync_error.h"

#include <QFileInfo>

namespace dravik::test {
namespace {

// A device on the relay that answers each request as the test says, or not at all.
class ScriptedDevice {
public:
    using Answer = std::function<std::optional<QJsonObject>(const QJsonObject &request)>;

    // Returns only after the socket has opened, so a test can send frames or expect requests right
    // away. The handlers capture this, and the socket they hang on is a member, so the object must
    // stay where it was built.
    ScriptedDevice(const Api &api, const QString &token)
    {
        QObject::connect(m_socket.get(), &WebSocket::opened, [this] { m_open = true; });
        QObject::connect(m_socket.get(), &WebSocket::textReceived, [this](const QString &text) {
            const auto request = json::tryParseObject(text.toUtf8());
            if (!request)
                return;
            // The frame is recorded before the answer is worked out, and also when none is given.
            // Tests rely on this: they leave answer unset and wait for requests to grow, which
            // tells them that a request is under way and still open. Text that is no JSON object
            // is neither recorded nor answered.
            requests.append(*request);
            if (const auto reply = answer ? answer(*request) : std::nullopt)
                m_socket->sendText(QString::fromUtf8(json::write(*reply)));
        });
        m_socket->open({.url = api.socketUri(ApiPath("history/ws")),
                        .headers = {{"Authorization", "Bearer " + token.toUtf8()}},
                        .tls = api.tls()});
        waitUntil([this] { return m_open; });
    }

    void send(const QJsonObject &frame) { m_socket->sendText(QString::fromUtf8(json::write(frame))); }

    Answer answer;
    // Every frame that came, requests and answers alike.
    QList<QJsonObject> requests;

private:
    std::unique_ptr<WebSocket> m_socket = systemWebSocket();
    bool m_open = false;
};

// Builds links between the fixture's devices. All links made through connect() report to the one
// imported list, so a test that reads it sees the pages of every link together.
class DeviceHistoryLink : public HistoryFixture {
protected:
    // The links use the devices, stores and sockets of the fixture. They are stopped here because
    // the base class, which owns those, is destroyed only after this body and the links
    // themselves.
    ~DeviceHistoryLink() override
    {
        for (auto &link : links)
            link->stop();
    }

    // The link is held by a unique_ptr, so the returned reference stays valid when a later call
    // makes the vector grow: the pointers move, the links don't. The device has to be connected
    // before another one imports from it, or the relay answers in its place with an error.
    DeviceHistory &connect(Device &device)
    {
        links.push_back(std::make_unique<DeviceHistory>(device.api, device.store, device.files, systemWebSocket,
                                                        [this](const QString &id) { imported.append(id); }));
        wait(links.back()->start());
        EXPECT_TRUE(links.back()->isConnected());
        return *links.back();
    }

    QString idOf(const Device &device) { return service.history().deviceOf(device.token); }

    // Saves messages with seq 1 to count, all in one conversation, without going through the
    // relay.
    void store(Device &device, int count, const QString &conversationId = "c1")
    {
        QList<MessageRecord> messages;
        for (int seq = 1; seq <= count; ++seq)
            messages.append(MessageRecord(message(seq, "text", {{"text", "你好"}}, conversationId)));
        wait(device.store->saveMessages(messages));
    }

    // Imports c1 from the device, with the running totals it reported.
    std::pair<Task<qint64>, std::shared_ptr<QList<qint64>>> pull(DeviceHistory &link, const QString &deviceId)
    {
        // The callback shares ownership of the list, so a total reported after the caller has let
        // go of its copy still has somewhere to go.
        auto totals = std::make_shared<QList<qint64>>();
        return {link.importConversation(deviceId, "c1", [totals](qint64 total) { totals->append(total); }), totals};
    }

    // Bytes that give away a chunk written to the wrong place. The values repeat only every 251
    // positions, and 512 KiB is no multiple of that: 524288 = 2088 * 251 + 200. Content shifted by
    // one chunk therefore differs from the original at once, which a constant fill would hide.
    static QByteArray pattern(qint64 size, char seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char(seed + i * 7 % 251);
        return bytes;
    }

    std::vector<std::unique_ptr<DeviceHistory>> links;
    QStringList imported;
};

TEST_F(DeviceHistoryLink, PullsAConversationPageByPage)
{
    auto &phone = addDevice();
    auto &desktop = addDevice();
    store(phone, 120);
    connect(phone);
    auto &link = connect(desktop);

    auto [import, totals] = pull(link, idOf(phone));

    EXPECT_EQ(wait(import), 120);
    // The 120 messages come in pages of 50, 50 and 20. The callback gets the sum so far and not
    // the size of the page, and the conversation is reported as imported once for each page.
    EXPECT_EQ(*totals, QList<qint64>({50, 100, 120}));
    EXPECT_EQ(imported, QStringList({"c1", "c1", "c1"}));
    EXPECT_EQ(wait(desktop.store->messages("c1")), wait(phone.store->messages("c1")));
}

TEST_F(DeviceHistoryLink, CutsAPageAtOneMebibyteOfMessages)
{
    auto &phone = addDevice();
    auto &desktop = addDevice();
    QList<MessageRecord> large;
    for (int seq = 1; seq <= 50; ++seq) {
        // Each message is brought to exactly 30000 bytes of JSON: it is first written with an
        // empty text to learn the size of the rest, then padded by the difference. The padding is
        // ASCII and needs no escaping, so one character adds one byte.
        auto json = message(seq, "text", {{"text", ""}});
        const auto bare = json::write(json).size();
        json["body"] = QJsonObject{{"text", QString(30000 - bare, 'x')}};
        ASSERT_EQ(json::write(json).size(), 30000);
        large.append(MessageRecord(json));
    }
    wait(phone.store->saveMessages(large));
    connect(phone);

    auto [import, totals] = pull(connect(desktop), idOf(phone));

    EXPECT_EQ(wait(import), 50);
    // One mebibyte is 1048576 bytes. 34 messages take 1020000, a 35th would make 1050000, so the
    // first page stops at 34 and the second brings the other 16. By number alone all 50 would have
    // fitted into one page.
    EXPECT_EQ(*totals, QList<qint64>({34, 50}));
}

TEST_F(DeviceHistoryLink, AHiddenConversationComesAsOneEmptyPage)
{
    auto &phone = addDevice();
    auto &desktop = addDevice();
    store(phone, 5);
    // Hiding comes after saving, so there are five messages that could have been sent.
    wait(phone.store->hideConversation("c1"));
    connect(phone);

    auto [import, totals] = pull(connect(desktop), idOf(phone));

    EXPECT_EQ(wait(import), 0);
    // An empty page is still a page: it reports the total 0 and counts as one import, which a
    // caller waiting for the first report can rely on.
    EXPECT_EQ(*totals, QList<qint64>({0}));
    EXPECT_EQ(imported, QStringList({"c1"}));
}

// The originals come in chunks of 512 KiB, byte for byte; a preview the other device never kept is passed over.
TEST_F(DeviceHistoryLink, BringsTheMediaOfEachPageAndKeepsThemPastTheirExpiry)
{
    auto &phone = addDevice();
    auto &desktop = addDevice();
    // The photo is one byte longer than a chunk and needs two, the second with a single byte. The
    // document fills one chunk exactly and must not cause an empty second one.
    const QByteArray photo = pattern(524289, 'p');
    const QByteArray document = pattern(524288, 'd');
    auto &relay = service.history();
    relay.addFile("photo", 1, kPreviewVariant, "preview");
    relay.addFile("photo", 1, kOriginalVariant, photo);
    relay.addFile("doc", 2, kOriginalVariant, document);
    // Only originals go into the phone's archive. The photo's preview exists at the service alone,
    // so the phone has to refuse it.
    archive(phone, "photo", 1, kOriginalVariant, photo);
    archive(phone, "doc", 2, kOriginalVariant, document);
    wait(phone.store->saveMessages({MessageRecord(message(1, "image", media("photo"))),
                                    MessageRecord(message(2, "file", media("doc", 2))),
                                    MessageRecord(message(3, "image", media("photo")))}));
    connect(phone);

    auto [import, totals] = pull(connect(desktop), idOf(phone));

    EXPECT_EQ(wait(import), 3);
    EXPECT_EQ(readAll(desktop.files->cached("photo", 1, kOriginalVariant).value()), photo);
    EXPECT_EQ(readAll(desktop.files->cached("doc", 2, kOriginalVariant).value()), document);
    EXPECT_FALSE(desktop.files->contains("photo", 1, kPreviewVariant));
    // Two chunks for the photo and one for the document. The third message names the photo again,
    // yet no chunk is sent twice.
    EXPECT_EQ(relay.forwarded("file_chunk"), 3);
    // The answer to the request for the photo's preview; it doesn't end the import.
    EXPECT_EQ(relay.forwarded("error"), 1);

    // The service's copy is gone now; the archived one still opens.
    relay.addFile("photo", 1, kOriginalVariant, photo, {{"expired", true}});
    EXPECT_EQ(readAll(wait(desktop.files->obtain("photo", 1, kOriginalVariant))), photo);
}

TEST_F(DeviceHistoryLink, ResumesAnInterruptedTransferAndDropsAPartialTooLong)
{
    auto &phone = addDevice();
    auto &desktop = addDevice();
    const QByteArray first = pattern(524289, 'a');
    const QByteArray second = pattern(524289, 'b');
    service.history().addFile("first", 1, kOriginalVariant, first);
    service.history().addFile("second", 1, kOriginalVariant, second);
    archive(phone, "first", 1, kOriginalVariant, first);
    archive(phone, "second", 1, kOriginalVariant, second);
    wait(phone.store->saveMessages(
        {MessageRecord(message(1, "file", media("first"))), MessageRecord(message(2, "file", media("second")))}));
    // QFile creates the file but no missing folder, and nothing has been archived on this device
    // yet.
    makeFolder(desktop.files->folder());
    QFile resumed(desktop.files->fileFor("first", 1, kOriginalVariant) + ".part");
    ASSERT_TRUE(resumed.open(QIODevice::WriteOnly));
    // All but the last byte is already there, so the transfer has to go on at offset 524288.
    resumed.write(first.first(524288));
    resumed.close();
    QFile tooLong(desktop.files->fileFor("second", 1, kOriginalVariant) + ".part");
    ASSERT_TRUE(tooLong.open(QIODevice::WriteOnly));
    // One byte more than the file's 524289. No offset inside the file can continue this, so the
    // transfer must start over from 0.
    tooLong.write(pattern(524290, 'z'));
    tooLong.close();
    connect(phone);

    EXPECT_EQ(wait(pull(connect(desktop), idOf(phone)).first), 2);

    EXPECT_EQ(readAll(desktop.files->cached("first", 1, kOriginalVariant).value()), first);
    EXPECT_EQ(readAll(desktop.files->cached("second", 1, kOriginalVariant).value()), second);
    // The first file needs one chunk for its last byte, the second needs two for the whole. A
    // resume that began at 0 would make it four.
    EXPECT_EQ(service.history().forwarded("file_chunk"), 1 + 2);
    EXPECT_FALSE(QFileInfo::exists(resumed.fileName()));
}

TEST_F(DeviceHistoryLink, AFileThatFailsItsCheckEndsTheImportAndLosesItsPartial)
{
    auto &phone = addDevice();
    auto &desktop = addDevice();
    service.history().addFile("f1", 1, kOriginalVariant, "what the service has");
    // Both texts are 20 bytes long, so the size agrees and only a check of the content can tell
    // them apart.
    archive(phone, "f1", 1, kOriginalVariant, "what the phone has!!");
    wait(phone.store->saveMessages({MessageRecord(message(1, "voice", media("f1")))}));
    connect(phone);

    auto [import, totals] = pull(connect(desktop), idOf(phone));

    EXPECT_EQ(failure<FormatError>(import).message(), HistoryFiles::kCheckFailedText);
    EXPECT_FALSE(QFileInfo::exists(desktop.files->fileFor("f1", 1, kOriginalVariant) + ".part"));
    EXPECT_FALSE(desktop.files->contains("f1", 1, kOriginalVariant));
    // The page itself was stored before its media.
    EXPECT_EQ(wait(desktop.store->messages("c1")).size(), 1);
    // A total is reported only when the page's media are in as well, so the failed page gives none
    // although its message is stored.
    EXPECT_TRUE(totals->isEmpty());
}

TEST_F(DeviceHistoryLink, RefusesAnswersThatDontFitTheRequest)
{
    auto &desktop = addDevice();
    auto &peer = addDevice();
    ScriptedDevice scripted(*peer.api, peer.token);
    auto &link = connect(desktop);
    const QString peerId = idOf(peer);

    // Each case takes a page that would be accepted and damages one thing in it, so the error can
    // come from nothing else. The source is checked by device and conversation; the items need
    // rising seq values and the conversation asked for.
    struct Case {
        const char *name;
        std::function<void(QJsonObject &page)> change;
        QString error;
    };
    const Case cases[] = {
        {"another conversation", [](QJsonObject &page) { page["conversation_id"] = "c2"; }, "设备同步来源不匹配"},
        {"another device", [](QJsonObject &page) { page["device_id"] = "someone"; }, "设备同步来源不匹配"},
        {"out of order", [](QJsonObject &page) { page["items"] = QJsonArray{message(2), message(1)}; },
         "设备历史顺序无效"},
        {"repeated seq", [](QJsonObject &page) { page["items"] = QJsonArray{message(1), message(1)}; },
         "设备历史顺序无效"},
        {"item of another conversation",
         [](QJsonObject &page) { page["items"] = QJsonArray{message(1, "text", {}, "c2")}; }, "设备历史顺序无效"},
        {"item without seq",
         [](QJsonObject &page) {
             auto item = message(1);
             item.remove("seq");
             page["items"] = QJsonArray{item};
         },
         "设备历史顺序无效"},
        {"item that is no object", [](QJsonObject &page) { page["items"] = QJsonArray{1}; }, "设备历史顺序无效"},
    };
    for (const auto &[name, change, error] : cases) {
        SCOPED_TRACE(name);
        // The page repeats the request's own id, device and conversation, which the link compares
        // with what it asked. The change is copied into the lambda, since the scripted device
        // keeps the answer beyond this round of the loop.
        scripted.answer = [change](const QJsonObject &request) -> std::optional<QJsonObject> {
            QJsonObject page{{"type", "page"},
                             {"request_id", request["request_id"]},
                             {"device_id", request["device_id"]},
                             {"conversation_id", request["conversation_id"]},
                             {"items", QJsonArray{message(1)}},
                             {"has_more", false}};
            change(page);
            return page;
        };
        EXPECT_EQ(failure<FormatError>(link.importConversation(peerId, "c1")).message(), error);
    }
    // Some refused pages begin with an item that is fine by itself, such as the first of two with
    // seq 1. Nothing of them may be stored, so a page has to be checked as a whole before any of
    // it is saved.
    EXPECT_TRUE(wait(desktop.store->messages("c1")).isEmpty());

    // An error frame carries its code, or the relay's default.
    scripted.answer = [](const QJsonObject &request) -> std::optional<QJsonObject> {
        return QJsonObject{{"type", "error"}, {"request_id", request["request_id"]}};
    };
    const auto refused = failure<HistorySyncError>(link.importConversation(peerId, "c1"));
    EXPECT_EQ(refused.code(), "peer_unavailable");
    EXPECT_EQ(refused.text(), "设备暂不可用，请保持两端在线后重试（peer_unavailable）");
    // Taking the last element of an empty list is not allowed, so the test ends here if no request
    // came.
    ASSERT_FALSE(scripted.requests.isEmpty());
    EXPECT_TRUE(
        QRegularExpression("\\A[0-9]+-[0-9]+\\z").match(scripted.requests.last()["request_id"].toString()).hasMatch());
}

TEST_F(DeviceHistoryLink, ARequestFailsWithoutAnAnswerOrWhenTheConnectionGoes)
{
    auto &desktop = addDevice();
    auto &peer = addDevice();
    // It has no answer set, so it takes requests and leaves them open until the test ends them by
    // timeout, by a lost connection or by stop().
    ScriptedDevice silent(*peer.api, peer.token);
    DeviceHistory link(desktop.api, desktop.store, desktop.files, systemWebSocket, {});
    // Before start() an import fails at once and is not kept for later.
    EXPECT_EQ(failure<StateError>(link.importConversation(idOf(peer), "c1")).message(), DeviceHistory::kNotReadyText);
    wait(link.start());

    // The relay answers for a device that isn't there.
    EXPECT_EQ(failure<HistorySyncError>(link.importConversation("nobody", "c1")).code(), "peer_unavailable");

    // Nor does a device of someone else that answers in the asked one's place: the request goes unanswered.
    const auto strangerId = service.domain().directory().addMember(
        {.organizationId = service.domain().directory().organizationOf(memberId), .username = "chen"});
    ScriptedDevice stranger(*peer.api, service.domain().directory().issueToken(strangerId));
    const auto unanswered = link.importConversation(idOf(peer), "c1");
    waitUntil([&] { return silent.requests.size() == 1; });
    // The stranger copies the request's id, device and conversation, so its page looks right in
    // every field. What differs is the user it is signed in as.
    const QJsonObject request = silent.requests.first();
    stranger.send({{"type", "page"},
                   {"request_id", request["request_id"]},
                   {"device_id", request["device_id"]},
                   {"conversation_id", "c1"},
                   {"items", QJsonArray{message(1)}},
                   {"has_more", false}});
    // The relay must have the stranger's page before the clock moves. Otherwise the timeout could
    // come first and the test would pass without the page having been judged at all.
    waitUntil([&] { return service.history().received("page") == 1; });
    clock.advance(DeviceHistory::kAnswerTimeout);
    failure<TimeoutError>(unanswered);
    EXPECT_TRUE(wait(desktop.store->messages("c1")).isEmpty());

    const auto cut = link.importConversation(idOf(peer), "c1");
    // The request has reached the other device, so the sockets are dropped while it is really
    // waiting for an answer.
    waitUntil([&] { return silent.requests.size() == 2; });
    service.server().dropSockets(standin::HistoryRelay::kSocketPath);
    EXPECT_EQ(failure<StateError>(cut).message(), DeviceHistory::kConnectionLostText);
    EXPECT_FALSE(link.isConnected());

    // Five seconds later, without back-off, it is back.
    clock.advance(DeviceHistory::kReconnectDelay);
    // The delay passes on the test's clock, but the new connection is a real one and takes a
    // moment, hence the polling.
    waitUntil([&] { return link.isConnected(); });

    // The drop took the silent device's socket too.
    ScriptedDevice back(*peer.api, peer.token);
    const auto stopped = link.importConversation(idOf(peer), "c1");
    waitUntil([&] { return back.requests.size() == 1; });
    // An import that is waiting and one asked for later fail with different texts: the first was
    // cut off by the switch, the second finds the link already stopped.
    link.stop();
    EXPECT_EQ(failure<StateError>(stopped).message(), DeviceHistory::kSwitchedText);
    EXPECT_EQ(failure<StateError>(link.importConversation(idOf(peer), "c1")).message(), DeviceHistory::kStoppedText);
}

TEST_F(DeviceHistoryLink, KeepsItsSocketAliveAndOpensItAgainFiveSecondsAfterEachLoss)
{
    auto &desktop = addDevice();
    auto &peer = addDevice();
    DeviceHistory link(desktop.api, desktop.store, desktop.files, systemWebSocket, {});
    const auto &relay = service.history();

    // An upgrade that is never answered gives up after ten seconds.
    service.server().faultNext(standin::Fault::stall());
    const auto attempt = link.start();
    // The upgrade must have reached the server before the clock moves, so that the time runs out
    // on an open attempt.
    waitUntil([&] { return !service.server().log().isEmpty(); });
    clock.advance(DeviceHistory::kOpenTimeout);
    // The task of start() ends without an error although the attempt failed. Callers learn the
    // state from isConnected(), and the link goes on trying by itself.
    wait(attempt);
    EXPECT_FALSE(link.isConnected());
    clock.advance(DeviceHistory::kReconnectDelay);
    waitUntil([&] { return link.isConnected(); });

    clock.advance(DeviceHistory::kPingInterval);
    waitUntil([&] { return relay.received("ping") == 1; });

    // A frame that is no JSON object counts as a lost connection.
    ScriptedDevice silent(*peer.api, peer.token);
    const auto waiting = link.importConversation(idOf(peer), "c1");
    waitUntil([&] { return silent.requests.size() == 1; });
    // Still open before the bad frame is pushed, so it is that frame that ends the import.
    EXPECT_FALSE(waiting.done());
    service.server().pushText(standin::HistoryRelay::kSocketPath, "not json");
    EXPECT_EQ(failure<StateError>(waiting).message(), DeviceHistory::kConnectionLostText);
    EXPECT_FALSE(link.isConnected());
    // The second loss is followed by the same delay as the first: one millisecond short of it the
    // link is still down.
    clock.advance(DeviceHistory::kReconnectDelay - 1ms);
    EXPECT_FALSE(link.isConnected());
    clock.advance(1ms);
    waitUntil([&] { return link.isConnected(); });
    link.stop();
}

// Only archived files are served, in chunks from a valid offset; a request it can't serve gets an error frame with
// the request's own keys, and a malformed one no answer at all.
TEST_F(DeviceHistoryLink, ServesArchivedFilesFromTheOffsetAsked)
{
    auto &phone = addDevice();
    auto &asking = addDevice();
    const QByteArray bytes = pattern(1000, 'f');
    archive(phone, "f1", 1, kOriginalVariant, bytes);
    connect(phone);
    ScriptedDevice scripted(*asking.api, asking.token);
    const QJsonObject base{
        {"type", "file_request"}, {"device_id", idOf(phone)}, {"conversation_id", "c1"}, {"file_id", "f1"},
        {"version", 1},           {"variant", "original"}};
    // Lays the changes over a valid request, so a field named in them replaces the one in base.
    // Without a change the request has no offset.
    auto ask = [&](const QString &id, const QJsonObject &change) {
        QJsonObject frame = base;
        frame["request_id"] = id;
        for (auto field = change.begin(); field != change.end(); ++field)
            frame[field.key()] = field.value();
        scripted.send(frame);
    };

    // For 1000 bytes, offset 600 gives the last 400, and 1000 is still valid and gives an empty
    // chunk. 1001 lies beyond the end and is refused, as is the preview, which was never archived.
    // The version as a string makes request 5 malformed. Without an offset, request 6 gets the
    // file from its start.
    ask("1", {{"offset", 600}});
    ask("2", {{"offset", 1000}});
    ask("3", {{"offset", 1001}});
    ask("4", {{"variant", "preview"}});
    ask("5", {{"version", "1"}});
    ask("6", {});
    // Six requests, five answers: number 5 gets none, so waiting for six would never end.
    waitUntil([&] { return scripted.requests.size() == 5; });

    QHash<QString, QJsonObject> answers;
    for (const auto &answer : scripted.requests)
        answers.insert(answer["request_id"].toString(), answer);
    EXPECT_FALSE(answers.contains("5"));
    EXPECT_EQ(answers["1"]["type"], "file_chunk");
    EXPECT_EQ(decodeBase64(answers["1"]["bytes"].toString()), bytes.sliced(600));
    EXPECT_EQ(answers["1"]["size"], 1000);
    EXPECT_EQ(answers["1"]["offset"], 600);
    EXPECT_EQ(answers["2"]["bytes"], "");
    EXPECT_EQ(decodeBase64(answers["6"]["bytes"].toString()), bytes);
    for (const char *refused : {"3", "4"}) {
        QJsonObject expected = base;
        expected["request_id"] = refused;
        expected["type"] = "error";
        expected["code"] = "file_not_cached";
        expected.remove("variant");
        // The two refused requests differ in variant and offset. With both fields taken out, one
        // expected frame fits either of them, and the comparison still covers all other keys,
        // including any that shouldn't be there.
        QJsonObject answer = answers[refused];
        answer.remove("variant");
        answer.remove("offset");
        EXPECT_EQ(answer, expected) << refused;
    }
}

TEST_F(DeviceHistoryLink, ListsTheUsersOtherOnlineDevices)
{
    auto &desktop = addDevice();
    auto &phone = addDevice();
    wait(phone.api->request("POST", ApiPath("history/device"), OrderedJson{{"version", 1}, {"name", "手机"}}));
    auto &link = connect(desktop);
    // The phone has given its name but isn't connected yet, so it isn't listed, and neither is the
    // asking device itself.
    EXPECT_TRUE(wait(link.peers()).isEmpty());

    auto &laptop = addDevice();
    // The laptop connects before the phone, so the order checked below can't come from the order
    // of connecting.
    connect(laptop);
    connect(phone);
    const auto peers = wait(link.peers());
    // Ends the test if the number is wrong, since the lines below index the list.
    ASSERT_EQ(peers.size(), 2);
    // In the order the devices became known; one that never named itself has no name.
    EXPECT_EQ(peers[0].deviceId(), idOf(phone));
    EXPECT_EQ(peers[0].name(), "手机");
    EXPECT_EQ(peers[1].deviceId(), idOf(laptop));
    EXPECT_EQ(peers[1].name(), std::nullopt);
}

} // namespace
} // namespace dravik::test
