/*
 * Keeps messages, events, unsent messages and small key-value records in one SQLite file. A method
 * copies its arguments into a piece of work, run() passes that to the worker together with the
 * shared Database, and the result comes back through the task. Writes that belong together share a
 * transaction. Calls that clear or remove content raise a shared revision before their work is
 * queued, which lets a snapshot save notice that its data has become stale. Finished work also
 * sets off the copying of the write-ahead log once the store is quiet.
 */
#include "core/store/local_store.h"

#include "base/files.h"
#include "core/store/database.h"
#include "core/store/store_steps.h"

#include <QFile>
#include <QFileInfo>

namespace dravik {

using namespace store;

namespace {

// Messages handed to another device in one answer.
constexpr qint64 kExportPage = 50;
// A shorter log is left for later; the wait is how long the store must have been left alone.
constexpr int kQuietCheckpointPages = 64;
constexpr Duration kQuietCheckpointWait = 1s;

// The unique index serves the reads by conversation and sequence, and allows one message for each
// sequence number in a conversation. The outbox has a text key and so keeps SQLite's own rowid,
// which pending() sorts by.
const char *const kSchema[] = {
    "CREATE TABLE meta (key TEXT PRIMARY KEY,value TEXT NOT NULL)",
    "CREATE TABLE events (id INTEGER PRIMARY KEY,payload TEXT NOT NULL)",
    ("CREATE TABLE messages (id TEXT PRIMARY KEY,conversation_id TEXT NOT NULL,seq INTEGER NOT NULL,"
     "payload TEXT NOT NULL)"),
    "CREATE UNIQUE INDEX message_sequence ON messages(conversation_id,seq)",
    "CREATE TABLE outbox (id TEXT PRIMARY KEY,conversation_id TEXT NOT NULL,payload TEXT NOT NULL,error TEXT)",
};

constexpr auto kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Made with the owner's rights alone before SQLite writes a byte; its journal files take the same rights.
void createPrivateFile(const QString &path)
{
    makeFolder(QFileInfo(path).absolutePath());
    QFile file(path);
    // NewOnly fails when someone else creates the file after the first test. The second exists()
    // accepts that case, and any other failure is reported.
    if (!file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) && !file.exists())
        throw fileError(file);
    file.close();
    // The file may have existed before with wider rights, so they are set in either case.
    if (!QFile::setPermissions(path, kOwnerOnly))
        throw fileError(file);
}

std::shared_ptr<Database> openDatabase(const QString &path)
{
    // Must come before the connection is opened, since SQLite would otherwise create the file
    // itself with its default rights.
    createPrivateFile(path);
    auto database = std::make_shared<Database>(path);
    // The journal mode is stored in the file, while synchronous holds only for this connection and
    // must be set at each opening. In WAL mode NORMAL may lose the last commits in a power
    // failure, but it doesn't damage the database.
    database->execute("PRAGMA journal_mode=WAL");
    database->execute("PRAGMA synchronous=NORMAL");
    // The meta table stands for the whole schema. All tables are created in one transaction, so an
    // interrupted first opening leaves none of them and the next one starts again.
    Statement existing(*database, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='meta'");
    if (!existing.step()) {
        database->transaction([&] {
            for (const char *statement : kSchema)
                database->execute(statement);
        });
    }
    return database;
}

QList<MessageRecord> readMessages(Statement &query)
{
    QList<MessageRecord> messages;
    while (query.step())
        messages.append(MessageRecord(json::parseObject(query.bytes(0))));
    return messages;
}

// Reads every row before it takes the first, so the query should be one that yields at most one
// row.
std::optional<MessageRecord> firstMessage(Statement &query)
{
    const auto messages = readMessages(query);
    if (messages.isEmpty())
        return std::nullopt;
    return messages.first();
}

QSet<QString> conversationsMarked(Database &database, const QString &prefix)
{
    Statement query(database, "SELECT key FROM meta WHERE key LIKE ?");
    query.bind(1, prefix + "%");
    QSet<QString> ids;
    // What follows the prefix in the key is the conversation id.
    while (query.step())
        ids.insert(query.text(0).mid(prefix.size()));
    return ids;
}

bool hasTextId(const QJsonValue &item)
{
    return item.isObject() && item.toObject().value(QLatin1StringView("id")).isString();
}

// Gives either a complete snapshot or none. The ids inside it are compared with the requested ones
// because the store holds a single snapshot, which may belong to another organization or owner.
std::optional<OrganizationSnapshot> decodeSnapshot(const QString &text, const QString &organizationId,
                                                   const QString &ownerId)
{
    const auto snapshot = json::tryParseObject(text.toUtf8());
    if (!snapshot)
        return std::nullopt;
    const auto conversations = snapshot->value(QLatin1StringView("conversations"));
    const auto members = snapshot->value(QLatin1StringView("members"));
    if (snapshot->value(QLatin1StringView("organization_id")) != organizationId ||
        snapshot->value(QLatin1StringView("owner_id")) != ownerId || !conversations.isArray() || !members.isArray())
        return std::nullopt;
    const auto conversationItems = conversations.toArray();
    const auto memberItems = members.toArray();
    // One item without a text id rejects the whole snapshot, so a caller never takes a partial
    // list for the full one.
    if (!std::ranges::all_of(conversationItems, hasTextId) || !std::ranges::all_of(memberItems, hasTextId))
        return std::nullopt;
    OrganizationSnapshot decoded{organizationId, ownerId, {}, {}};
    for (const auto &item : conversationItems)
        decoded.conversations.append(ConversationRecord(item.toObject()));
    for (const auto &item : memberItems)
        decoded.members.append(MemberRecord(item.toObject()));
    return decoded;
}

} // namespace

QString LocalStore::databasePath(const QString &databasesFolder, const QString &name)
{
    return databasesFolder + "/" + name + ".db";
}

Task<std::shared_ptr<LocalStore>> LocalStore::open(QString path)
{
    // The store and its worker don't exist yet, so the opening runs in the background pool. When
    // it fails, no store is made.
    auto database = co_await runInBackground([path] { return openDatabase(path); });
    co_return std::shared_ptr<LocalStore>(new LocalStore(path, std::move(database)));
}

Task<> LocalStore::deleteDatabase(QString path)
{
    return runInBackground([path] {
        // SQLite's side files carry the database's name with a suffix. Absent ones are passed
        // over, so deleting twice is no error, but the first file that can't be removed ends the
        // loop.
        for (const auto &suffix : {"", "-wal", "-shm", "-journal"}) {
            QFile file(path + suffix);
            if (file.exists() && !file.remove())
                throw fileError(file);
        }
    });
}

LocalStore::LocalStore(QString path, std::shared_ptr<Database> database)
    : m_path(std::move(path))
    , m_database(std::move(database))
{
}

LocalStore::~LocalStore() = default;

template <class Work>
auto LocalStore::run(Work work) -> Task<std::invoke_result_t<Work &, Database &>>
{
    // The work holds its own reference to the database, so the connection lives until the work is
    // done even if the store is released earlier.
    auto task = m_worker.run([database = m_database, work = std::move(work)]() mutable { return work(*database); });
    // A void result can't be kept in a variable, hence the two branches. In both, work that throws
    // skips the checkpoint and passes its error to the caller.
    if constexpr (std::is_void_v<std::invoke_result_t<Work &, Database &>>) {
        co_await task;
        checkpointWhenQuiet();
    } else {
        auto result = co_await task;
        checkpointWhenQuiet();
        co_return result;
    }
}

// Every operation that ends with enough pages in the log starts the wait anew, so the copying
// falls into a pause. At SQLite's usual page size of 4 KiB the threshold of 64 pages is 256 KiB.
void LocalStore::checkpointWhenQuiet()
{
    if (m_database->walPages() < kQuietCheckpointPages)
        return;
    m_quiet.start(kQuietCheckpointWait, [this] { checkpoint(); });
}

Task<> LocalStore::checkpoint()
{
    try {
        // Goes to the worker directly. Through run() it would call checkpointWhenQuiet() again,
        // and a log that couldn't be copied would restart the wait by itself without end.
        co_await m_worker.run([database = m_database] {
            // The store may have been closed while the wait was running.
            if (database->isOpen())
                database->checkpoint();
        });
    } catch (const Error &) {
        // Left for the next quiet moment: the log keeps everything meanwhile.
    }
}

// Closing happens on the worker, where the connection is used. Work that runs afterwards fails
// with the StateError of Database::connection().
Task<> LocalStore::close()
{
    return run([](Database &database) { database.close(); });
}

Task<std::optional<MessageRecord>> LocalStore::message(QString id)
{
    return run([id](Database &database) {
        Statement query(database, "SELECT payload FROM messages WHERE id=?");
        query.bind(1, id);
        return firstMessage(query);
    });
}

Task<std::optional<MessageRecord>> LocalStore::latestMessage(QString conversationId)
{
    return run([conversationId](Database &database) {
        Statement query(database, "SELECT payload FROM messages WHERE conversation_id=? ORDER BY seq DESC LIMIT 1");
        query.bind(1, conversationId);
        return firstMessage(query);
    });
}

Task<QList<MessageRecord>> LocalStore::latestMessages(QStringList conversationIds)
{
    return run([conversationIds](Database &database) {
        QList<MessageRecord> latest;
        for (const auto &id : conversationIds) {
            // The statement goes back to the database at the end of each round, so the same text
            // is prepared once and reused for every id.
            Statement query(database, "SELECT payload FROM messages WHERE conversation_id=? ORDER BY seq DESC LIMIT 1");
            query.bind(1, id);
            // A conversation without messages adds nothing. The result can be shorter than the ids
            // and must not be matched to them by position.
            if (auto message = firstMessage(query))
                latest.append(std::move(*message));
        }
        return latest;
    });
}

Task<QList<MessageRecord>> LocalStore::messages(QString conversationId)
{
    return run([conversationId](Database &database) {
        Statement query(database, "SELECT payload FROM messages WHERE conversation_id=? ORDER BY seq ASC");
        query.bind(1, conversationId);
        return readMessages(query);
    });
}

Task<QList<MessageRecord>> LocalStore::messagesPage(QString conversationId, int count)
{
    return run([conversationId, count](Database &database) {
        // Descending order makes the limit pick the newest messages, and the reversal restores
        // reading order. Of the sequences 1 to 5, a count of 2 reads 5, 4 and returns 4, 5. SQLite
        // takes a negative count as no limit.
        Statement query(database, "SELECT payload FROM messages WHERE conversation_id=? ORDER BY seq DESC LIMIT ?");
        query.bind(1, conversationId).bind(2, qint64(count));
        auto page = readMessages(query);
        std::ranges::reverse(page);
        return page;
    });
}

Task<QList<MessageRecord>> LocalStore::latestConversationMessages()
{
    return run([](Database &database) {
        // The unique index on conversation and sequence makes the join give exactly one row for
        // each conversation. The order of the rows is not defined.
        Statement query(database,
                        "SELECT m.payload FROM messages m JOIN (SELECT conversation_id,MAX(seq) AS seq FROM "
                        "messages GROUP BY conversation_id) latest ON m.conversation_id=latest.conversation_id "
                        "AND m.seq=latest.seq");
        return readMessages(query);
    });
}

Task<> LocalStore::saveMessages(QList<MessageRecord> messages)
{
    return run([messages](Database &database) {
        // Saving a message and removing its waiting outbox row succeed or fail together. Otherwise
        // an interruption could leave a message both stored and still waiting to be sent.
        database.transaction([&] {
            for (const auto &message : messages) {
                saveMessage(database, message.json());
                removeOutboxRow(database, message.json().value(QLatin1StringView("client_message_id")));
            }
        });
    });
}

Task<QList<MessageRecord>> LocalStore::exportHistory(QString conversationId, qint64 afterSeq)
{
    return run([conversationId, afterSeq](Database &database) {
        // A hidden or deleted conversation answers like one with no further messages, so its
        // history isn't handed on.
        if (isHiddenOrDeleted(database, conversationId))
            return QList<MessageRecord>();
        Statement query(database,
                        "SELECT payload FROM messages WHERE conversation_id=? AND seq>? ORDER BY seq ASC LIMIT ?");
        // The caller continues from the last sequence it received, which the strict comparison
        // leaves out. With 120 messages after the starting point, the answers hold 50, 50 and 20.
        query.bind(1, conversationId).bind(2, afterSeq).bind(3, kExportPage);
        return readMessages(query);
    });
}

Task<> LocalStore::hideConversation(QString conversationId)
{
    // Raised at the call, before the work is queued, so that a snapshot save already waiting on
    // the worker is dropped too.
    raiseRevision();
    return run([conversationId](Database &database) {
        database.transaction([&] {
            // The namespace is needed because the member function of the same name hides the free
            // one here.
            store::clearConversation(database, conversationId, false);
            setMeta(database, kHiddenPrefix + conversationId, "1");
        });
    });
}

Task<> LocalStore::unhideConversation(QString conversationId)
{
    // Only the mark goes; the messages cleared by hiding don't come back.
    return run([conversationId](Database &database) { removeMeta(database, kHiddenPrefix + conversationId); });
}

Task<> LocalStore::clearConversation(QString conversationId)
{
    raiseRevision();
    return run([conversationId](Database &database) {
        database.transaction([&] { store::clearConversation(database, conversationId, false); });
    });
}

Task<QSet<QString>> LocalStore::hiddenConversations()
{
    return run([](Database &database) { return conversationsMarked(database, kHiddenPrefix); });
}

Task<QSet<QString>> LocalStore::deletedConversations()
{
    return run([](Database &database) { return conversationsMarked(database, kDeletedPrefix); });
}

Task<> LocalStore::markRead(QString conversationId, qint64 seq)
{
    return markRead(QHash<QString, qint64>{{conversationId, seq}});
}

Task<> LocalStore::markRead(QHash<QString, qint64> sequences)
{
    return run([sequences](Database &database) {
        database.transaction([&] {
            for (auto read = sequences.cbegin(); read != sequences.cend(); ++read) {
                // Skipped so that a late report doesn't write a read position for a deleted
                // conversation.
                if (isDeleted(database, read.key()))
                    continue;
                const auto key = kReadPrefix + read.key();
                // A read position only moves forward. With 12 stored, a late 9 changes nothing and
                // 15 replaces it.
                if (storedNumber(database, key) < read.value())
                    setMeta(database, key, QString::number(read.value()));
            }
        });
    });
}

Task<qint64> LocalStore::readSequence(QString conversationId)
{
    return run([conversationId](Database &database) { return storedNumber(database, kReadPrefix + conversationId); });
}

Task<QHash<QString, qint64>> LocalStore::readSequences()
{
    return run([](Database &database) {
        const QString prefix = kReadPrefix;
        Statement query(database, "SELECT key,value FROM meta WHERE key LIKE ?");
        query.bind(1, prefix + "%");
        QHash<QString, qint64> reads;
        while (query.step())
            reads.insert(query.text(0).mid(prefix.size()), query.text(1).toLongLong());
        return reads;
    });
}

Task<> LocalStore::enqueue(QString conversationId, QByteArray payload)
{
    return run([conversationId, payload](Database &database) {
        const auto id = json::parseObject(payload).value(QLatin1StringView("client_message_id"));
        if (!id.isString())
            throw FormatError("待发消息缺少客户端消息编号");
        database.transaction([&] {
            // Tested inside the transaction, which holds the write lock from its start, so no
            // other connection can delete the conversation between the test and the insertion.
            if (isDeleted(database, conversationId))
                throw StateError("会话已删除");
            // The id is the primary key, so queueing the same client message twice fails and rolls
            // back instead of making a second row.
            Statement(database, "INSERT INTO outbox (id,conversation_id,payload) VALUES (?,?,?)")
                .bind(1, id.toString())
                .bind(2, conversationId)
                .bind(3, payload)
                .run();
        });
    });
}

Task<QList<OutboxRow>> LocalStore::pending()
{
    return run([](Database &database) {
        // A new row gets a rowid above all present ones, so this is the order of queueing. The
        // text ids would not give it.
        Statement query(database, "SELECT id,conversation_id,payload,error FROM outbox ORDER BY rowid");
        QList<OutboxRow> rows;
        while (query.step()) {
            OutboxRow row{query.text(0), query.text(1), query.bytes(2), std::nullopt};
            // A null column means no error was recorded. Read as text it would look like an empty
            // error.
            if (!query.isNull(3))
                row.error = query.text(3);
            rows.append(std::move(row));
        }
        return rows;
    });
}

Task<> LocalStore::markError(QString id, std::optional<QString> error)
{
    return run([id, error](Database &database) {
        // No error binds null and so clears an earlier one. An id that has left the outbox matches
        // no row and changes nothing.
        Statement(database, "UPDATE outbox SET error=? WHERE id=?").bind(1, error).bind(2, id).run();
    });
}

Task<std::optional<QString>> LocalStore::metadata(QString key)
{
    return run([key](Database &database) { return metaValue(database, key); });
}

Task<> LocalStore::setMetadata(QString key, QString value)
{
    return run([key, value](Database &database) { setMeta(database, key, value); });
}

Task<QHash<QString, QString>> LocalStore::metadataWithPrefix(QString prefix)
{
    return run([prefix](Database &database) {
        // Compared exactly: LIKE would ignore case and read "%" and "_" in the prefix as wildcards.
        Statement query(database, "SELECT key,value FROM meta WHERE substr(key,1,?)=?");
        query.bind(1, qint64(prefix.size())).bind(2, prefix);
        QHash<QString, QString> found;
        while (query.step())
            found.insert(query.text(0), query.text(1));
        return found;
    });
}

Task<qint64> LocalStore::cursor()
{
    return run([](Database &database) { return storedNumber(database, kCursorKey); });
}

Task<QHash<QString, QString>> LocalStore::conversationPeers()
{
    return run([](Database &database) {
        // A damaged record reads as no peers; the next refresh writes it again.
        const auto stored = json::tryParseObject(metaValue(database, kPeersKey).value_or("{}").toUtf8());
        const auto object = stored.value_or(QJsonObject());
        QHash<QString, QString> peers;
        for (auto peer = object.begin(); peer != object.end(); ++peer) {
            if (peer->isString())
                peers.insert(peer.key(), peer->toString());
        }
        return peers;
    });
}

Task<> LocalStore::saveConversationPeers(QHash<QString, QString> peers)
{
    // The whole record is replaced, so the caller has to pass every peer and not just the changed
    // ones.
    QJsonObject object;
    for (auto peer = peers.cbegin(); peer != peers.cend(); ++peer)
        object.insert(peer.key(), peer.value());
    const auto text = QString::fromUtf8(json::write(object));
    return run([text](Database &database) { setMeta(database, kPeersKey, text); });
}

Task<std::optional<OrganizationSnapshot>> LocalStore::organizationSnapshot(QString organizationId, QString ownerId)
{
    return run([organizationId, ownerId](Database &database) -> std::optional<OrganizationSnapshot> {
        const auto stored = metaValue(database, kSnapshotKey);
        if (!stored)
            return std::nullopt;
        return decodeSnapshot(*stored, organizationId, ownerId);
    });
}

Task<> LocalStore::saveOrganizationSnapshot(QString organizationId, QString ownerId,
                                            QList<ConversationRecord> conversations, QList<MemberRecord> members,
                                            std::optional<quint64> expectedRevision)
{
    const auto text = OrderedJson{
        {"organization_id", organizationId},
        {"owner_id", ownerId},
        {"conversations", conversations},
        {"members",
         members}}.text();
    // A caller that fetched the lists first should pass the revision it read before fetching.
    // Without one, only changes made after this call count.
    const auto expected = expectedRevision.value_or(revision());
    return run([text, expected, revision = m_revision](Database &database) {
        database.transaction([&] {
            // Compared on the worker, right before writing. If the lists were fetched at revision
            // 4 and a conversation was cleared since, the revision is 5 and the stale snapshot is
            // dropped without an error.
            if (*revision == expected)
                setMeta(database, kSnapshotKey, text);
        });
    });
}

Task<QString> LocalStore::claimMergedJournal(QString key, QString value)
{
    return run([key, value](Database &database) {
        QString held;
        database.transaction([&] {
            // The first claim wins and later ones leave it untouched. If one caller claims with A
            // and another then with B, both get A back, and the second sees from it that the key
            // is taken.
            Statement(database, "INSERT OR IGNORE INTO meta (key,value) VALUES (?,?)")
                .bind(1, key)
                .bind(2, value)
                .run();
            held = metaValue(database, key).value_or(QString());
        });
        return held;
    });
}

Task<> LocalStore::updateMergedJournal(QString key, QString id, std::optional<QString> value, QString expected)
{
    return run([key, id, value, expected](Database &database) {
        database.transaction([&] {
            const auto stored = metaValue(database, key);
            const auto entry = json::tryParseObject(stored.value_or(QString()).toUtf8());
            const bool ours = entry && entry->value(QLatin1StringView("id")) == id;
            // The entry is gone, unreadable or belongs to another id. An update must not overwrite
            // it and fails, while a removal has nothing of its own left to remove.
            if (!ours) {
                if (value)
                    throw StateError("合并转发记录已改变，请重新检查");
                return;
            }
            // The entry is ours, so a stored text exists. It must still be exactly what the caller
            // last saw; the transaction keeps this comparison and the write below together, so two
            // writers can't overwrite each other's step.
            if (*stored != expected)
                throw StateError("合并转发正在其他窗口处理");
            if (value)
                Statement(database, "UPDATE meta SET value=? WHERE key=?").bind(1, *value).bind(2, key).run();
            else
                removeMeta(database, key);
        });
    });
}

Task<QList<StoredEvent>> LocalStore::eventsAfter(qint64 afterId, int limit)
{
    return run([afterId, limit](Database &database) {
        // The given id itself is excluded, so passing the last id received continues without
        // repeating an event.
        Statement query(database, "SELECT id,payload FROM events WHERE id>? ORDER BY id LIMIT ?");
        query.bind(1, afterId).bind(2, qint64(limit));
        QList<StoredEvent> events;
        while (query.step())
            events.append({query.integer(0), query.bytes(1)});
        return events;
    });
}

Task<> LocalStore::persistPage(QList<EventRecord> events, qint64 nextCursor)
{
    QList<QJsonObject> objects;
    for (const auto &event : events)
        objects.append(event.json());
    // One removal event in the page is enough to make earlier snapshots stale. The revision rises
    // before the page is queued, as it does for hiding and clearing.
    if (std::ranges::any_of(objects, isRemovalEvent))
        raiseRevision();
    return run([objects, nextCursor](Database &database) { applyEventPage(database, objects, nextCursor); });
}

} // namespace dravik
