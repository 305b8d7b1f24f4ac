// The media archive and the link to the user's other devices as a session starts, switches and ends, against the
// stand-in service.
#include "base/files.h"
#include "core/history/device_history.h"
#include "core/history/history_files.h"
#include "core/media/attachment_downloads.h"
#include "core/state/conversation_operations.h"
#include "core/store/local_store.h"
#include "session_fixture.h"
#include "support/pictures.h"

#include <QImage>
#include <QJsonDocument>

namespace dravik::test {
namespace {

using standin::Fault;

// Runs a whole application state with device history allowed in one organization, and checks when
// the archive (historyFiles) and the link (deviceHistory) exist, what they hold and when they
// stop. Both come up some time after the sign-in returns, so tests go through signInWithHistory()
// before they use them. Messages from Bob arrive through event sync, and the acknowledgement of
// Alice's newest event tells a test that the state has dealt with them. The request log then shows
// what was fetched, uploaded or left alone.
const QString kPreview = "preview";
const QByteArray kPreviewBytes = "\xFF\xD8\xFF preview";

class SessionHistoryTest : public SessionFixture {
protected:
    // Set before any test signs in, and only for the first organization. The switch test relies on
    // the other one having no such policy.
    SessionHistoryTest() { domain().directory().setHistoryPolicy(organizationId, 1); }

    // Signed in, with the archive and the link up.
    void signInWithHistory(AppState &state, const QString &username = "alice")
    {
        signIn(state, username);
        // deviceHistory() is null until the session has set it up, so the pointer is tested before
        // the connection.
        waitUntil([&] { return state.deviceHistory() && state.deviceHistory()->isConnected(); });
    }

    // Bob sends Alice a picture; it counts as had once its event is acknowledged.
    void sendPicture(const QString &fileId)
    {
        // The file has to be there before the message is posted, since the event makes the state
        // fetch the preview.
        service.history().addFile(fileId, 1, kPreview, kPreviewBytes);
        domain().conversations().post(directId, bobId, "image",
                                      {{"file_id", fileId}, {"file_version", 1}, {"name", fileId + ".jpg"}});
        waitUntil([&] { return domain().events().acknowledged(aliceId) == domain().events().head(aliceId); });
    }

    void sendText(const QString &text)
    {
        domain().conversations().post(directId, bobId, "text", {{"text", text}});
        waitUntil([&] { return domain().events().acknowledged(aliceId) == domain().events().head(aliceId); });
    }

    // Where in the request log the first request of the path is.
    qsizetype firstLogged(const QString &path)
    {
        const auto &log = server().log();
        const auto found = std::find_if(log.begin(), log.end(), [&](const auto &r) { return r.rawPath == path; });
        // A path that was never requested gives the size of the log, which is later than every
        // entry, so a missing preview request fails the comparison instead of passing as early.
        return found - log.begin();
    }
};

TEST_F(SessionHistoryTest, PreviewsAreArchivedBeforeTheirEventsAreAcknowledged)
{
    auto state = newState();
    signInWithHistory(*state);
    const auto enrolled = server().logged("POST", "/v1/history/device");
    ASSERT_EQ(enrolled.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(enrolled.first().body).object(),
              (QJsonObject{{"version", 1}, {"name", "Windows 电脑"}}));

    // An acknowledgement left from the sign-in could otherwise be found first and spoil the order.
    server().clearLog();
    sendPicture("f1");
    EXPECT_TRUE(state->historyFiles()->cached("f1", 1, kPreview));
    EXPECT_LT(firstLogged("/v1/files/f1/preview"), firstLogged("/v1/events/ack"));
}

TEST_F(SessionHistoryTest, OriginalsComeIntoTheArchiveAndDownloadsComeFromIt)
{
    const QByteArray bytes(300'000, 'a');
    service.history().addFile("f1", 2, "original", bytes);
    // The same file and version is offered for ordinary download too, so the zero requests at the
    // end show a choice of the archive and not a lack of anything to fetch.
    service.files().put("f1", 2, bytes, {{"name", "a.bin"}});
    auto state = newState();
    signInWithHistory(*state);

    const auto archived = wait(state->historyFiles()->obtain("f1", 2, "original"));
    EXPECT_EQ(readFile(archived), bytes);
    server().clearLog();
    const FileRecord record({{"id", "f1"}, {"name", "a.bin"}, {"version", 2}, {"size", 300'000}});
    EXPECT_EQ(readFile(wait(state->attachments().download(record))), bytes);
    EXPECT_EQ(requests("GET", "/files/f1/content"), 0);
}

TEST_F(SessionHistoryTest, AForwardOfAPictureWhoseOriginalExpiredUploadsTheArchivedCopy)
{
    const QByteArray bytes = encoded(QImage(8, 8, QImage::Format_RGB32), "JPEG");
    const auto groupId = domain().conversations().addGroup(aliceId, "项目组", {aliceId, bobId});
    auto state = newState();
    signInWithHistory(*state);
    sendPicture("kept");
    sendPicture("lost");
    service.history().addFile("kept", 1, "original", bytes);
    service.files().put("kept", 1, bytes, {{"name", "kept.jpg"}});
    // The order decides the two outcomes: "kept" is brought into the archive while the service
    // still has it, and only then do both originals expire. Of "lost" nothing but the preview was
    // ever fetched.
    wait(state->historyFiles()->obtain("kept", 1, "original"));
    service.history().addFile("kept", 1, "original", bytes, {{"expired", true}});
    service.history().addFile("lost", 1, "original", bytes, {{"expired", true}});
    // The service gave the messages their ids, so they are looked up in the local store by the
    // file each one names.
    const auto messages = wait(state->store()->messages(directId));
    const auto idOf = [&](const QString &fileId) {
        const auto found = std::ranges::find_if(
            messages, [&](const MessageRecord &message) { return message.body().json().value("file_id") == fileId; });
        return found->id();
    };

    const auto lost = failure<StateError>(state->conversationOperations().forwardMessage(groupId, idOf("lost")));
    EXPECT_EQ(lost.message(), "服务器原件已过期，请先从其他设备同步原件");
    // The refusal comes before anything is sent to the group.
    EXPECT_EQ(requests("POST", "/conversations/" + groupId.toUtf8() + "/forward"), 0);

    wait(state->conversationOperations().forwardMessage(groupId, idOf("kept")));
    const auto uploads = server().logged("POST", "/v1/files");
    // One upload in all: the refused forward of "lost" made none.
    ASSERT_EQ(uploads.size(), 1);
    const auto forwarded = server().logged("POST", "/v1/conversations/" + groupId.toUtf8() + "/forward");
    ASSERT_EQ(forwarded.size(), 1);
    const auto body = QJsonDocument::fromJson(forwarded.first().body).object();
    EXPECT_EQ(body.value("message_id").toString(), idOf("kept"));
    // The source body still names the expired file; the uploaded copy travels beside it in its own
    // field.
    EXPECT_EQ(body.value("source_body").toObject().value("file_id"), "kept");
    const QString copyId = body.value("attachment_file_id").toString();
    EXPECT_FALSE(copyId.isEmpty());
    // Three of the four keys are checked here by name; the count catches a field added or dropped.
    EXPECT_EQ(body.keys().size(), 4);
    // The forwarded message names the copy, which the group can read.
    const auto posted = domain().conversations().messages(groupId);
    ASSERT_FALSE(posted.isEmpty());
    EXPECT_EQ(posted.last().value("body").toObject().value("file_id"), copyId);
    EXPECT_EQ(service.files().bytes(copyId), bytes);
}

TEST_F(SessionHistoryTest, AFailedSwitchLeavesTheArchiveAndTheLinkWorking)
{
    auto state = newState();
    signInWithHistory(*state);
    const auto files = state->historyFiles();
    const auto link = state->deviceHistory();

    server().faultRoute("POST", "/v1/organizations/{id0}/switch", Fault::refuse());
    EXPECT_ANY_THROW(wait(state->switchOrganization(otherOrganizationId)));
    server().clearFaults();

    // The very same objects, not ones rebuilt after the failure.
    EXPECT_EQ(state->historyFiles(), files);
    EXPECT_EQ(state->deviceHistory(), link);
    EXPECT_NO_THROW(files->check());
    // This also needs event sync to be running still, as the helper waits for the acknowledgement.
    sendPicture("f2");
    EXPECT_TRUE(files->cached("f2", 1, kPreview));
    EXPECT_NO_THROW(wait(link->peers()));
}

TEST_F(SessionHistoryTest, ASwitchAndASignOutStopTheArchiveAndTheLinkOfTheSession)
{
    auto state = newState();
    signInWithHistory(*state);
    const auto files = state->historyFiles();
    const auto link = state->deviceHistory();

    // The other organization offers no device history: its session runs without.
    wait(state->switchOrganization(otherOrganizationId));
    EXPECT_TRUE(files->isStopped());
    EXPECT_FALSE(link->isConnected());
    // The log isn't cleared in this test: the first policy request belongs to the sign-in, the
    // second to the organization just entered. Only after that one does a missing archive mean
    // more than "not yet".
    waitForRequests("GET", "/history/policy", 2);
    EXPECT_FALSE(state->historyFiles());
    EXPECT_FALSE(state->deviceHistory());

    wait(state->switchOrganization(organizationId));
    waitUntil([&] { return state->deviceHistory() && state->deviceHistory()->isConnected(); });
    const auto again = state->historyFiles();
    // Coming back builds a new archive; the stopped one isn't revived.
    EXPECT_NE(again, files);
    wait(state->logout());
    EXPECT_TRUE(again->isStopped());
    EXPECT_FALSE(state->historyFiles());
    EXPECT_FALSE(state->deviceHistory());
}

TEST_F(SessionHistoryTest, AnAgentAccountIsNotEnrolled)
{
    // The organization does allow history, so only the kind of account can keep this one out.
    domain().directory().addMember(
        {.organizationId = organizationId, .kind = "agent", .username = "robot", .password = kPassword});
    auto state = newState();
    signIn(*state, "robot");
    // Signing out before the policy was asked for would make the checks below pass without proving
    // anything.
    waitForRequests("GET", "/history/policy");
    wait(state->logout());
    EXPECT_EQ(requests("POST", "/history/device"), 0);
    EXPECT_FALSE(platform.storage->values.contains("terminal_history_accounts_v1"));
}

TEST_F(SessionHistoryTest, AnotherDeviceOfTheUserImportsAConversationThroughTheLink)
{
    auto desktop = newState();
    signInWithHistory(*desktop);
    // Event sync keeps it in the desktop's store, from where the other device gets it.
    sendText("早上好");
    // Its own folders and secure storage make this a second device of the same account. It is
    // declared before the state that uses it, so it outlives that state.
    TestPlatform laptopPlatform;
    StatePointer laptop(new AppState(laptopPlatform.platform()), Quieting{this});
    signInWithHistory(*laptop);

    const auto peers = wait(laptop->deviceHistory()->peers());
    // Two devices are enrolled and one is listed: a device doesn't see itself among its peers.
    ASSERT_EQ(peers.size(), 1);
    EXPECT_EQ(peers.first().name(), "Windows 电脑");
    ASSERT_TRUE(peers.first().deviceId());
    int published = 0;
    // Destroyed before the counter and before the laptop's state, it cuts the connection in time:
    // a signal sent while that state shuts down can't reach a counter that is gone.
    const QObject listening;
    QObject::connect(laptop.get(), &AppState::changed, &listening, [&] { ++published; });
    EXPECT_EQ(wait(laptop->deviceHistory()->importConversation(*peers.first().deviceId(), directId)), 1);
    // The import's result is the number of messages taken in. The latest message is read only
    // after two signals, counted from before the import.
    waitUntil([&] { return published >= 2; });
    EXPECT_EQ(laptop->latestMessages().value(directId).body().text(), "早上好");
}

} // namespace
} // namespace dravik::test
