// Merged forwards against the stand-in: the selection's checks, one forward for repeated requests, and a forward
// cut off after its upload that resumes after a restart with one upload and one message in all.

#include "core/state/merged_forwards.h"

#include "base/files.h"
#include "base/json.h"
#include "core/history/history_files.h"
#include "core/state/conversation_operations.h"
#include "core/store/local_store.h"
#include "signed_in_state.h"
#include "support/pictures.h"

#include <QImage>
#include <QJsonArray>

namespace dravik::test {
namespace {

using standin::DomainRefusal;
using standin::Fault;

const QString kForwardRoute = "/v1/conversations/{conversation}/forward-merged";

QByteArray pngPicture()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return encoded(image);
}

class MergedForwardTest : public SignedInStateTest {
protected:
    MergedForwardTest()
    {
        groupId = domain().conversations().addGroup(aliceId, "项目组", {aliceId, bobId});
        signIn();
    }

    ConversationOperations &operations() { return state().conversationOperations(); }

    MessageRecord post(const QString &kind, const QJsonObject &body, const QString &conversationId = {})
    {
        const QString id = conversationId.isEmpty() ? directId : conversationId;
        return MessageRecord(domain().conversations().post(id, bobId, kind, body));
    }

    Task<QJsonObject> forward(const QList<MessageRecord> &messages)
    {
        return operations().forwardMerged(directId, groupId, messages);
    }

    // The group's merged cards as the service holds them.
    QList<QJsonObject> cards()
    {
        QList<QJsonObject> found;
        for (const auto &message : domain().conversations().messages(groupId)) {
            if (message.value("kind") == "card")
                found.append(message);
        }
        return found;
    }

    // The session's archive, holding the original of an image that has since expired on the service.
    std::shared_ptr<HistoryFiles> archiveWithExpiredOriginal(const QByteArray &original)
    {
        auto files = std::make_shared<HistoryFiles>(state().api(), state().store(), [] { return true; });
        wait(files->initialize());
        if (!files->cached("img-1", 1, kOriginalVariant)) {
            service.history().addFile("img-1", 1, kOriginalVariant, original);
            const auto metadata = wait(files->metadata("img-1", 1, kOriginalVariant));
            const QString incoming = platform.root.filePath("incoming.png");
            writeFile(incoming, original);
            wait(files->install(metadata, incoming));
            service.history().addFile("img-1", 1, kOriginalVariant, original, {{"expired", true}});
        }
        operations().mergedForwards().setHistoryFiles(files);
        return files;
    }

    // The id of the journal that a selection left in the store.
    QString journalIdOf(const QList<MessageRecord> &messages)
    {
        QStringList ids;
        for (const auto &message : messages)
            ids.append(message.id());
        const QString text = wait(store().claimMergedJournal(MergedForwards::journalKey(directId, groupId, ids), "{}"));
        return json::parseObject(text.toUtf8()).value("id").toString();
    }

    QString groupId;
};

TEST_F(MergedForwardTest, RefusesASelectionItCantForwardBeforeAnyRequest)
{
    const auto text = post("text", {{"text", "你好"}});
    const auto voice = post("voice", {{"file_id", "v1"}, {"file_version", 1}});
    const auto elsewhere = post("text", {{"text", "别处"}}, groupId);
    const QList<MessageRecord> fifty(50, text);
    const QList<MessageRecord> fiftyOne(51, text);
    const struct {
        QList<MessageRecord> messages;
        QString refusal;
    } cases[] = {
        {{}, "请选择 1 至 50 条消息"},
        {fiftyOne, "请选择 1 至 50 条消息"},
        {{text, voice}, "请选择同一会话中的文字或图片"},
        {{text, elsewhere}, "请选择同一会话中的文字或图片"},
        // Fifty passes the count, and is refused only for repeating one message.
        {fifty, "请选择同一会话中的文字或图片"},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(failure<StateError>(forward(entry.messages)).message(), entry.refusal);
    EXPECT_EQ(requests("POST", "/conversations/" + groupId.toUtf8() + "/forward-merged"), 0);
}

TEST_F(MergedForwardTest, RepeatedRequestsMakeOneForwardWhateverTheClickOrder)
{
    const auto first = post("text", {{"text", "一"}});
    const auto second = post("markdown", {{"text", "**二**"}});
    const auto third = post("image", {{"file_id", "img-9"}, {"file_version", 2}});
    const QString key = MergedForwards::journalKey(directId, groupId, {first.id(), second.id(), third.id()});

    server().faultRoute("POST", kForwardRoute, Fault::stall());
    const Task<QJsonObject> running = forward({third, first, second});
    const Task<QJsonObject> again = forward({second, third, first});
    waitForRequests("POST", "/conversations/" + groupId.toUtf8() + "/forward-merged");
    server().clearFaults();
    clock.advance(Api::kStandardLimit);
    failure<Error>(running);
    failure<Error>(again);
    EXPECT_EQ(requests("POST", "/conversations/" + groupId.toUtf8() + "/forward-merged"), 1);

    // The journal stayed, so the retry sends the same client id; the service composes one card.
    server().clearFaults();
    const QJsonObject reply = wait(forward({first, second, third}));
    const auto sent = logged("POST", "/v1/conversations/" + groupId.toUtf8() + "/forward-merged");
    ASSERT_EQ(sent.size(), 2);
    const QJsonObject body = sent[1].json().value();
    EXPECT_EQ(body.value("client_message_id"), sent[0].json().value().value("client_message_id"));
    EXPECT_EQ(body.value("message_ids"), QJsonArray({first.id(), second.id(), third.id()}));
    EXPECT_EQ(body.value("source_bodies").toObject().size(), 3);
    EXPECT_FALSE(body.contains("attachment_copies"));
    EXPECT_EQ(reply.value("kind"), "card");
    EXPECT_EQ(cards().size(), 1);
    // Done, the journal is gone: a new claim is the one that counts.
    EXPECT_EQ(wait(store().claimMergedJournal(key, "{}")), "{}");
}

TEST_F(MergedForwardTest, AnExpiredImageNeedsItsOriginalAndASafeUpload)
{
    archiveWithExpiredOriginal(pngPicture());
    // A chat that opened and closed leaves the session's archive to the forwards that follow.
    const QObject chat;
    operations().setActiveConversation(directId, &chat);
    operations().clearActiveConversation(&chat);
    const auto image = post("image", {{"file_id", "img-1"}, {"file_version", 1}});
    service.refuseNext("GET", "/upload-receipts/{request}", DomainRefusal(404, "not_found", "未找到"));
    EXPECT_EQ(failure<StateError>(forward({image})).message(), "服务器尚未支持安全图片补传，请更新后重试");

    service.history().addFile("img-2", 1, kOriginalVariant, "never archived", {{"expired", true}});
    const auto missing = post("image", {{"file_id", "img-2"}, {"file_version", 1}});
    EXPECT_EQ(failure<StateError>(forward({missing})).message(), "服务器图片已过期，请先从其他设备同步原件");

    // Hiding the target on this device while the forward runs drops it.
    server().faultRoute("GET", "/v1/upload-receipts/{request}", Fault::delayBy(1s));
    const Task<QJsonObject> hidden = forward({image});
    waitUntil([&] {
        return server()
                   .logged("GET", "/v1/upload-receipts/" +
                                      MergedForwards::uploadRequestId(journalIdOf({image}), image.id()).toUtf8())
                   .size() >= 2;
    });
    state().markConversationHidden(groupId, "项目组");
    clock.advance(1s);
    EXPECT_EQ(failure<StateError>(hidden).message(), "当前账号或会话已不可用");
    EXPECT_EQ(service.uploads().uploadCount(), 0);
    EXPECT_TRUE(cards().isEmpty());
}

TEST_F(MergedForwardTest, AForwardCutOffAfterItsUploadResumesAfterARestart)
{
    const QByteArray original = pngPicture();
    archiveWithExpiredOriginal(original);
    const auto words = post("text", {{"text", "看这张"}});
    const auto image = post("image", {{"file_id", "img-1"}, {"file_version", 1}, {"name", "a.png"}});

    // The upload is stored, but its answer never arrives.
    server().faultRoute("POST", "/v1/files", Fault::commitThenDrop());
    failure<Error>(forward({words, image}));
    EXPECT_EQ(service.uploads().uploadCount(), 1);
    EXPECT_TRUE(cards().isEmpty());

    stop();
    server().clearFaults();
    start();
    ASSERT_TRUE(state().signedIn());
    archiveWithExpiredOriginal(original);
    // This time the forward is stored but its answer is lost, and the next attempt repeats it.
    server().faultRoute("POST", kForwardRoute, Fault::commitThenDrop());
    failure<Error>(forward({image, words}));
    server().clearFaults();
    const QJsonObject reply = wait(forward({words, image}));

    EXPECT_EQ(requests("POST", "/files"), 1);
    EXPECT_EQ(service.uploads().uploadCount(), 1);
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(reply.value("id"), cards()[0].value("id"));
    const QJsonObject merged = cards()[0].value("body").toObject().value("merged_forward").toObject();
    const QJsonArray entries = merged.value("entries").toArray();
    ASSERT_EQ(entries.size(), 2);
    const QString copyId = entries[1].toObject().value("body").toObject().value("file_id").toString();
    EXPECT_NE(copyId, "img-1");
    EXPECT_EQ(service.files().bytes(copyId), original);
}

} // namespace
} // namespace dravik::test
