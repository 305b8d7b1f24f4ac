#include "core/state/merged_forwards.h"

#include "core/api/api.h"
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
        object.setIfPresent(kUploadUncertain, uncertain);
        object.setIfPresent(kUploadProtocol, protocol);
        return object.text();
    }
};

void checkSelection(const QString &source, const QList<MessageRecord> &sorted)
{
    QSet<QString> ids;
    for (const auto &message : sorted) {
        const bool allowedKind = message.kind() == "text" || message.kind() == "markdown" || message.kind() == "image";
        if (ids.contains(message.id()) || message.conversationId() != source || !allowedKind)
            throw StateError("请选择同一会话中的文字或图片");
        ids.insert(message.id());
    }
}

bool isNotFound(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &refusal) {
        return refusal.status() == kNotFoundStatus;
    } catch (...) {
        return false;
    }
}

// The file uploaded for a request id: the one its receipt names, or, when the service has none, a new upload.
Task<QJsonObject> settledUpload(std::shared_ptr<Api> api, QString requestId, QString original, QString target)
{
    std::exception_ptr lookupFailure;
    QJsonObject receipt;
    try {
        receipt = co_await api->get(ApiPath("upload-receipts") / requestId);
    } catch (...) {
        lookupFailure = std::current_exception();
    }
    if (lookupFailure && isNotFound(lookupFailure))
        throw StateError("服务器尚未支持安全图片补传，请更新后重试");
    if (lookupFailure)
        std::rethrow_exception(lookupFailure);
    const QString status = receipt.value("status").toString();
    if (status == "committed" && receipt.value("file").isObject())
        co_return receipt.value("file").toObject();
    if (status != "missing")
        throw StateError("服务器图片补传回执无效");
    co_return co_await api->upload(original, target, {.mediaKind = "image", .uploadRequestId = requestId});
}

// Writes the journal over the text last known and gives the text written.
Task<QString> writeJournal(std::shared_ptr<LocalStore> store, QString key, Journal journal, QString expected)
{
    const QString text = journal.text();
    co_await store->updateMergedJournal(key, journal.id, text, expected);
    co_return text;
}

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
    const QJsonArray selection{sourceConversationId, targetConversationId, QJsonArray::fromStringList(messageIds)};
    return "merged_forward:" + sha256Hex(json::write(selection));
}

QString MergedForwards::uploadRequestId(const QString &journalId, const QString &messageId)
{
    return sha256Hex(json::write(QJsonArray{journalId, messageId}));
}

Task<QJsonObject> MergedForwards::forwardMerged(QString sourceConversationId, QString targetConversationId,
                                                QList<MessageRecord> messages)
{
    if (messages.isEmpty() || messages.size() > kLargestSelection)
        return refused(StateError("请选择 1 至 50 条消息"));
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
    const QString requestKey = QString::number(m_state.sessionGeneration()) + ":" + key;
    return m_running.run(requestKey, [&] { return run(sourceConversationId, targetConversationId, messages, key); });
}

Task<QJsonObject> MergedForwards::run(QString source, QString target, QList<MessageRecord> messages, QString key)
{
    const auto session = m_state.guard();
    if (!session.hasSession())
        throw StateError("当前未登录");
    const int sourceAccess = m_state.conversationAccessVersion(source);
    const int targetAccess = m_state.conversationAccessVersion(target);
    const auto archive = m_historyFiles;
    const auto usable = [&](const QString &id) {
        const bool listed = std::any_of(m_state.conversations().begin(), m_state.conversations().end(),
                                        [&](const auto &conversation) { return conversation.id() == id; });
        return listed && !m_state.isConversationDeleted(id) && !m_state.isConversationHidden(id);
    };
    const auto check = [&] {
        if (!session.current() || m_state.conversationAccessVersion(source) != sourceAccess ||
            m_state.conversationAccessVersion(target) != targetAccess || !usable(source) || !usable(target))
            throw StateError("当前账号或会话已不可用");
    };
    check();

    const QString fresh = Journal{newUuid(), {}, std::nullopt, std::nullopt}.text();
    QString lastText = co_await session.store().claimMergedJournal(key, fresh);
    check();
    Journal journal = Journal::parse(lastText);
    if (journal.uncertain && journal.protocol != kCurrentUploadProtocol)
        throw StateError("旧版图片补传结果未确认，请联系管理员核对");

    QJsonObject sourceBodies;
    for (const auto &message : messages) {
        const QJsonValue body = message.json().value("body");
        if (body.isObject())
            sourceBodies.insert(message.id(), body);
        if (message.kind() != "image" || !body.isObject() || !archive || journal.copies.contains(message.id()))
            continue;
        const QJsonObject media = body.toObject();
        const QJsonValue fileId = media.value("file_id");
        const qint64 version = media.value("file_version").toInteger(0);
        if (!fileId.isString() || version < 1)
            continue;
        const HistoryFileMetadata metadata = co_await archive->metadata(fileId.toString(), version, kOriginalVariant);
        check();
        if (!metadata.expired())
            continue;
        const auto original = archive->cached(fileId.toString(), version, kOriginalVariant);
        if (!original)
            throw StateError("服务器图片已过期，请先从其他设备同步原件");
        const QString requestId = uploadRequestId(journal.id, message.id());
        if (journal.uncertain && *journal.uncertain != message.id())
            throw StateError("待恢复的图片补传记录无效");
        if (!journal.uncertain) {
            journal.uncertain = message.id();
            journal.protocol = kCurrentUploadProtocol;
            lastText = co_await writeJournal(session.storePointer(), key, journal, lastText);
            check();
        }
        const QJsonObject uploaded = co_await settledUpload(session.apiPointer(), requestId, *original, target);
        check();
        const QJsonValue copyId = uploaded.value("id");
        if (!copyId.isString() || copyId.toString().isEmpty())
            throw StateError("图片补传结果无效");
        journal.copies.insert(message.id(), copyId);
        journal.uncertain.reset();
        journal.protocol.reset();
        lastText = co_await writeJournal(session.storePointer(), key, journal, lastText);
        check();
    }

    QStringList ids;
    for (const auto &message : messages)
        ids.append(message.id());
    OrderedJson body{{"client_message_id", journal.id}, {"message_ids", QJsonArray::fromStringList(ids)}};
    if (!sourceBodies.isEmpty())
        body.set("source_bodies", sourceBodies);
    if (!journal.copies.isEmpty())
        body.set("attachment_copies", journal.copies);
    const QJsonObject reply =
        co_await session.api().request("POST", ApiPath("conversations") / target / "forward-merged", body);
    check();
    co_await session.store().updateMergedJournal(key, journal.id, std::nullopt, lastText);
    co_return reply;
}

void MergedForwards::reset()
{
    m_historyFiles.reset();
    m_running.clear();
}

} // namespace dravik
