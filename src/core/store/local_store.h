// The persistent copy of one account: one SQLite database for one service address and user. It keeps the stored
// messages of every conversation, the applied service events, the outbox and small keyed records (marks, the event
// cursor, the organization snapshot). Every operation runs on the store's own thread and happens wholly or not at all.
#pragma once

#include "base/background.h"
#include "base/clock.h"
#include "core/records/conversation_record.h"
#include "core/records/event_record.h"
#include "core/records/member_record.h"
#include "core/records/message_record.h"

#include <QHash>
#include <QSet>

#include <atomic>
#include <memory>
#include <optional>
#include <type_traits>

namespace dravik {

class Database;

// A message waiting to be sent. The payload is the text that was queued, byte for byte, so it is re-sent unchanged.
struct OutboxRow {
    QString id; // the message's client message id
    QString conversationId;
    QByteArray payload;
    // The service's refusal of the last attempt; none while the row is pending.
    std::optional<QString> error;

    friend bool operator==(const OutboxRow &, const OutboxRow &) = default;
};

// One applied service event as it was stored, with its position in the events table.
struct StoredEvent {
    qint64 id = 0;
    QByteArray payload;
};

// The organization's lists as last loaded, so that they show at once after a restart.
struct OrganizationSnapshot {
    QString organizationId;
    QString ownerId;
    QList<ConversationRecord> conversations;
    QList<MemberRecord> members;
};

class LocalStore : public QObject {
public:
    // The database file of a store name in the databases folder.
    static QString databasePath(const QString &databasesFolder, const QString &name);
    // Opens the file, creating it with its schema when it is new. The file is readable by its owner only.
    static Task<std::shared_ptr<LocalStore>> open(QString path);
    // Deletes a database file together with the side files of its journal. A file that isn't there is no failure.
    static Task<> deleteDatabase(QString path);

    ~LocalStore() override;

    const QString &path() const { return m_path; }
    // Afterwards every operation fails with a StateError.
    Task<> close();

    // Messages, in ascending seq where there are several.
    Task<std::optional<MessageRecord>> message(QString id);
    Task<std::optional<MessageRecord>> latestMessage(QString conversationId);
    Task<QList<MessageRecord>> messages(QString conversationId);
    // The newest `count`, in ascending seq.
    Task<QList<MessageRecord>> messagesPage(QString conversationId, int count);
    // The newest message of every conversation, in no particular order.
    Task<QList<MessageRecord>> latestConversationMessages();
    // The newest message of each of the conversations that has one, found by the index, in no particular order.
    Task<QList<MessageRecord>> latestMessages(QStringList conversationIds);
    // Stores each message and drops the outbox row of its client message id, even when the message isn't kept.
    Task<> saveMessages(QList<MessageRecord> messages);
    // The next messages after `afterSeq` for another device; none for a deleted or hidden conversation.
    Task<QList<MessageRecord>> exportHistory(QString conversationId, qint64 afterSeq);

    // Conversation marks. Hiding and clearing drop what is stored of the conversation.
    Task<> hideConversation(QString conversationId);
    Task<> unhideConversation(QString conversationId);
    Task<> clearConversation(QString conversationId);
    Task<QSet<QString>> hiddenConversations();
    Task<QSet<QString>> deletedConversations();

    // Read marks only ever rise, and a deleted conversation gets none.
    Task<> markRead(QString conversationId, qint64 seq);
    // The marks of many conversations in one transaction.
    Task<> markRead(QHash<QString, qint64> sequences);
    Task<qint64> readSequence(QString conversationId);
    Task<QHash<QString, qint64>> readSequences();

    // The outbox, in the order in which rows were queued. The payload must hold the client message id.
    Task<> enqueue(QString conversationId, QByteArray payload);
    Task<QList<OutboxRow>> pending();
    // None clears the error, so that the row is sent again.
    Task<> markError(QString id, std::optional<QString> error);

    // Keyed records.
    Task<std::optional<QString>> metadata(QString key);
    Task<> setMetadata(QString key, QString value);
    // Every keyed record whose key starts with the prefix, by its whole key.
    Task<QHash<QString, QString>> metadataWithPrefix(QString prefix);
    // The event cursor; 0 before the first page.
    Task<qint64> cursor();
    Task<QHash<QString, QString>> conversationPeers();
    Task<> saveConversationPeers(QHash<QString, QString> peers);

    // A snapshot of another organization or owner, or a damaged one, reads as none.
    Task<std::optional<OrganizationSnapshot>> organizationSnapshot(QString organizationId, QString ownerId);
    // Writes nothing when a removal has raised the revision past `expectedRevision` (by default: the current one).
    Task<> saveOrganizationSnapshot(QString organizationId, QString ownerId, QList<ConversationRecord> conversations,
                                    QList<MemberRecord> members, std::optional<quint64> expectedRevision = {});

    // Keeps the first value given for the key and returns it.
    Task<QString> claimMergedJournal(QString key, QString value);
    // Replaces or (with none) removes this id's entry, when it still holds `expected`.
    Task<> updateMergedJournal(QString key, QString id, std::optional<QString> value, QString expected);

    // At most `limit` stored events after the id, in ascending id.
    Task<QList<StoredEvent>> eventsAfter(qint64 afterId, int limit);

    // Applies one page of service events in one transaction and raises the cursor to `nextCursor`.
    Task<> persistPage(QList<EventRecord> events, qint64 nextCursor);

    // Counts removals since the store was opened. It rises before the removal is carried out.
    quint64 revision() const { return *m_revision; }
    void raiseRevision() { ++*m_revision; }

private:
    LocalStore(QString path, std::shared_ptr<Database> database);

    template <class Work>
    auto run(Work work) -> Task<std::invoke_result_t<Work &, Database &>>;
    // After the store has been left alone for a moment, what its log holds goes into the database, so that no
    // commit a user waits for has to do it.
    void checkpointWhenQuiet();
    Task<> checkpoint();

    QString m_path;
    std::shared_ptr<Database> m_database;
    // Shared with the store's thread, which reads it when a snapshot is about to be written.
    std::shared_ptr<std::atomic<quint64>> m_revision = std::make_shared<std::atomic<quint64>>(0);
    Worker m_worker;
    Timer m_quiet;
};

} // namespace dravik
