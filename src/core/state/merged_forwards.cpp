/*
 * Turns a selection of messages into one combined forward that can be interrupted and repeated.
 * forwardMerged() sorts and checks the selection, derives its journal key and joins a forward
 * already running for it; run() then claims the journal, replaces expired images one after
 * another, posts the forward and closes the journal. An Attempt carries the session, the access
 * versions and the last journal text through these steps. Each journal write names the text it
 * expects to replace, so that text must be kept up to date, and check() follows the waits because
 * the session or a conversation may have changed.
 */
#include "core/state/merged_forwards.h"

#include "core/api/api.h"
#include "core/chat/message_forwarding.h"
#include "core/history/history_file_metadata.h"
#include "core/history/history_files.h"
#include "core/state/app_state.h"
#include "core/store/local_store.h"

#include "base/digest.h"
#include "base/errors.h"
#include "base/ids.h"
#include "base/json.h"

#include <QJsonArray>
#include <QSet>

namespace dravik {
namespace {

const QString kUploadProtocol = "upload_protocol";
const QString kUploadUncertain = "upload_uncertain";
constexpr int kCurrentUploadProtocol = 1;
constexpr int kNotFoundStatus = 404;

// The journal as stored: its id, the copies made so far and the upload whose outcome is not yet known.
struct Journal {
    QString id;
    QJsonObject copies;
    std::optional<QString> uncertain;
    std::optional<int> protocol;

    // Only the id and the copies are required. An uncertain entry that is not a string still
    // counts as present, as an empty id, and a protocol that is not a number becomes 0, so run()
    // refuses such a journal instead of overlooking the open upload.
    static Journal parse(const QString &text)
    {
        const QJsonObject object = json::parseObject(text.toUtf8());
        if (!object.value("id").isString() || !object.value("copies").isObject())
            throw StateError("合并转发记录无效，请联系管理员检查");
        Journal journal{object.value("id").toString(), object.value("copies").toObject(), std::nullopt, std::nullopt};
        if (object.contains(kUploadUncertain))
            journal.uncertain = object.value(kUploadUncertain).toString();
        if (object.contains(kUploadProtocol))
            journal.protocol = object.value(kUploadProtocol).toInt();
        return journal;
    }

    QString text() const
    {
        OrderedJson object{{"id", id}, {"copies", copies}};
        // Unset fields are left out, since parse() takes the mere presence of the uncertain key as
        // an open upload.
        object.setIfPresent(kUploadUncertain, uncertain);
        object.setIfPresent(kUploadProtocol, protocol);
        return object.text();
    }
};

void checkSelection(const QString &source, const QList<MessageRecord> &sorted)
{
    QSet<QString> ids;
    for (const auto &message : sorted) {
        // Refuses a repeated id as well as a message from another conversation or of a kind that
        // cannot be merged.
        if (ids.contains(message.id()) || message.conversationId() != source || !canMergeForward(message))
            throw StateError("请选择同一会话中的文字或图片");
        ids.insert(message.id());
    }
}

bool isNotFound(const std::exception_ptr &error)
{
    // An exception_ptr can be inspected only by throwing it again; errors other than an
    // ApiException count as not 404.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &refusal) {
        return refusal.status() == kNotFoundStatus;
    } catch (...) {
        return false;
    }
}

// The file that the receipt of a request id names, or nothing when the service holds no upload for it.
Task<std::optional<QJsonObject>> receiptFile(std::shared_ptr<Api> api, QString requestId)
{
    std::exception_ptr lookupFailure;
    QJsonObject receipt;
    try {
        receipt = co_await api->get(ApiPath("upload-receipts") / requestId);
    } catch (...) {
        lookupFailure = std::current_exception();
    }
    // A 404 means that the service does not know receipts at all; an upload it never received is
    // answered with status "missing". Treating the two alike would upload without any way to find
    // the result again.
    if (lookupFailure && isNotFound(lookupFailure))
        throw StateError("服务器尚未支持安全图片补传，请更新后重试");
    if (lookupFailure)
        std::rethrow_exception(lookupFailure);
    const QString status = receipt.value("status").toString();
    if (status == "committed" && receipt.value("file").isObject())
        co_return receipt.value("file").toObject();
    // Also reached by "committed" without a file object, which is refused so that the image is not
    // uploaded a second time.
    if (status != "missing")
        throw StateError("服务器图片补传回执无效");
    co_return std::nullopt;
}

// Writes the journal over the text last known and gives the text written.
Task<QString> writeJournal(std::shared_ptr<LocalStore> store, QString key, Journal journal, QString expected)
{
    const QString text = journal.text();
    co_await store->updateMergedJournal(key, journal.id, text, expected);
    co_return text;
}

// forwardMerged() is no coroutine, so it returns this task to deliver a refusal when awaited, as
// run() does. The unreachable co_return is what makes this function a coroutine.
Task<QJsonObject> refused(StateError refusal)
{
    throw refusal;
    co_return {};
}

} // namespace

MergedForwards::MergedForwards(AppState &state)
    : m_state(state)
{
}

QString MergedForwards::journalKey(const QString &sourceConversationId, const QString &targetConversationId,
                                   const QStringList &messageIds)
{
    // Hashing a JSON array keeps the boundaries between ids: "a" with "bc" and "ab" with "c" give
    // different keys. Order counts too, so the ids must be sorted first.
    const QJsonArray selection{sourceConversationId, targetConversationId, QJsonArray::fromStringList(messageIds)};
    return "merged_forward:" + sha256Hex(json::write(selection));
}

QString MergedForwards::uploadRequestId(const QString &journalId, const QString &messageId)
{
    // Depends on nothing but the two ids, so an attempt after a restart computes the same request
    // id and can find the earlier upload.
    return sha256Hex(json::write(QJsonArray{journalId, messageId}));
}

Task<QJsonObject> MergedForwards::forwardMerged(QString sourceConversationId, QString targetConversationId,
                                                QList<MessageRecord> messages)
{
    if (messages.isEmpty() || messages.size() > kLargestSelection)
        return refused(StateError("请选择 1 至 50 条消息"));
    // Sorting makes the key independent of the order of picking: messages with seq 7, 3, 5 and 3,
    // 5, 7 give the same journal.
    std::sort(messages.begin(), messages.end(),
              [](const MessageRecord &left, const MessageRecord &right) { return left.seq() < right.seq(); });
    QStringList ids;
    for (const auto &message : messages)
        ids.append(message.id());
    try {
        checkSelection(sourceConversationId, messages);
    } catch (const StateError &refusal) {
        return refused(refusal);
    }
    const QString key = journalKey(sourceConversationId, targetConversationId, ids);
    // The generation keeps a new session from joining a forward of the old one; the journal key
    // leaves it out, so the journal can be found again later. The lambda borrows locals and must
    // be called before this function returns, while run() takes its own copies.
    const QString requestKey = QString::number(m_state.sessionGeneration()) + ":" + key;
    return m_running.run(requestKey, [&] { return run(sourceConversationId, targetConversationId, messages, key); });
}

// One attempt at a forward: what it started with, and the journal as last written.
struct MergedForwards::Attempt {
    SessionGuard session;
    QString source;
    QString target;
    int sourceAccess = 0;
    int targetAccess = 0;
    QString key;
    Journal journal;
    // Must be replaced after every journal write, as the next write passes it as the text expected
    // in the store.
    QString lastText;
};

bool MergedForwards::usable(const QString &conversationId) const
{
    const auto &conversations = m_state.conversations();
    const bool listed = std::any_of(conversations.begin(), conversations.end(),
                                    [&](const auto &conversation) { return conversation.id() == conversationId; });
    return listed && !m_state.isConversationDeleted(conversationId) && !m_state.isConversationHidden(conversationId);
}

void MergedForwards::check(const Attempt &attempt) const
{
    // Comparing versions also catches access that was withdrawn and granted again during a wait,
    // when both conversations look usable.
    if (!attempt.session.current() || m_state.conversationAccessVersion(attempt.source) != attempt.sourceAccess ||
        m_state.conversationAccessVersion(attempt.target) != attempt.targetAccess || !usable(attempt.source) ||
        !usable(attempt.target))
        throw StateError("当前账号或会话已不可用");
}

Task<QJsonObject> MergedForwards::run(QString source, QString target, QList<MessageRecord> messages, QString key)
{
    const auto session = m_state.guard();
    if (!session.hasSession())
        throw StateError("当前未登录");
    // Shared with copyExpiredImage(), whose journal changes must be visible here when the request
    // is built.
    const auto attempt = std::make_shared<Attempt>(Attempt{session,
                                                           source,
                                                           target,
                                                           m_state.conversationAccessVersion(source),
                                                           m_state.conversationAccessVersion(target),
                                                           key,
                                                           {},
                                                           {}});
    // A copy of the pointer, so that reset() during a wait does not take the archive away from
    // this attempt.
    const auto archive = m_historyFiles;
    check(*attempt);

    const QString fresh = Journal{newUuid(), {}, std::nullopt, std::nullopt}.text();
    attempt->lastText = co_await session.store().claimMergedJournal(key, fresh);
    check(*attempt);
    // Parses what the store returned, not the fresh text, so a journal from an earlier attempt
    // keeps its id and copies.
    attempt->journal = Journal::parse(attempt->lastText);
    if (attempt->journal.uncertain && attempt->journal.protocol != kCurrentUploadProtocol)
        throw StateError("旧版图片补传结果未确认，请联系管理员核对");

    QStringList ids;
    QJsonObject sourceBodies;
    for (const auto &message : messages) {
        ids.append(message.id());
        const QJsonValue body = message.json().value("body");
        if (body.isObject())
            sourceBodies.insert(message.id(), body);
        // An image already in the copies is skipped: if m1 was copied before a restart and m2 was
        // not, only m2 is examined.
        if (message.kind() == "image" && body.isObject() && archive && !attempt->journal.copies.contains(message.id()))
            co_await copyExpiredImage(attempt, archive, message.id(), body.toObject());
    }

    OrderedJson body{{"client_message_id", attempt->journal.id}, {"message_ids", QJsonArray::fromStringList(ids)}};
    if (!sourceBodies.isEmpty())
        body.set("source_bodies", sourceBodies);
    if (!attempt->journal.copies.isEmpty())
        body.set("attachment_copies", attempt->journal.copies);
    const QJsonObject reply =
        co_await session.api().request("POST", ApiPath("conversations") / target / "forward-merged", body);
    // If this throws, or the answer is lost, the journal stays, and the next attempt posts with
    // the same client_message_id.
    check(*attempt);
    co_await session.store().updateMergedJournal(key, attempt->journal.id, std::nullopt, attempt->lastText);
    co_return reply;
}

Task<> MergedForwards::copyExpiredImage(std::shared_ptr<Attempt> attempt, std::shared_ptr<HistoryFiles> archive,
                                        QString messageId, QJsonObject body)
{
    const QJsonValue fileId = body.value("file_id");
    const qint64 version = body.value("file_version").toInteger(0);
    // A missing version reads as 0. Such an image is left as it is, with no copy recorded.
    if (!fileId.isString() || version < 1)
        co_return;
    const HistoryFileMetadata metadata = co_await archive->metadata(fileId.toString(), version, kOriginalVariant);
    check(*attempt);
    if (!metadata.expired())
        co_return;
    const auto original = archive->cached(fileId.toString(), version, kOriginalVariant);
    // Thrown before the journal is marked, so the forward can be tried again once the original is
    // in the archive.
    if (!original)
        throw StateError("服务器图片已过期，请先从其他设备同步原件");

    Journal &journal = attempt->journal;
    // The journal has room for one open upload. If it names m1 while m2 is being copied, going on
    // would overwrite the only trace of m1.
    if (journal.uncertain && *journal.uncertain != messageId)
        throw StateError("待恢复的图片补传记录无效");
    // Marked before the upload starts, so that an upload cut off by a crash is looked up, never repeated blindly.
    if (!journal.uncertain) {
        journal.uncertain = messageId;
        journal.protocol = kCurrentUploadProtocol;
        attempt->lastText =
            co_await writeJournal(attempt->session.storePointer(), attempt->key, journal, attempt->lastText);
        check(*attempt);
    }
    const QString requestId = uploadRequestId(journal.id, messageId);
    // Asked on a first upload too, where the answer is normally "missing"; after an interruption
    // it yields the file already stored.
    std::optional<QJsonObject> uploaded = co_await receiptFile(attempt->session.apiPointer(), requestId);
    check(*attempt);
    if (!uploaded) {
        const UploadFields fields{.mediaKind = "image", .uploadRequestId = requestId};
        uploaded = co_await attempt->session.api().upload(*original, attempt->target, fields);
        check(*attempt);
    }
    const QJsonValue copyId = uploaded->value("id");
    // Throws with the mark still set, so the next attempt asks for the receipt again.
    if (!copyId.isString() || copyId.toString().isEmpty())
        throw StateError("图片补传结果无效");

    // The copy is added and the mark removed in one write: uncertain m1 with no copies becomes m1
    // mapped to its new file id. Two writes could leave a journal that knows neither.
    journal.copies.insert(messageId, copyId);
    journal.uncertain.reset();
    journal.protocol.reset();
    attempt->lastText =
        co_await writeJournal(attempt->session.storePointer(), attempt->key, journal, attempt->lastText);
    check(*attempt);
}

void MergedForwards::reset()
{
    // A running attempt keeps its own archive and session guard, and stops at its next check()
    // once that session is no longer current.
    m_historyFiles.reset();
    m_running.clear();
}

} // namespace dravik
