/*
 * Writes messages and a cursor to an SQLite file through two statements that the constructor
 * prepares once and the commits bind anew. The commits open and close the transaction, while
 * insert only adds a row inside it. Result codes passed to check become exceptions carrying
 * SQLite's own message.
 */
#include "bare_sqlite.h"

#include "base/json.h"

#include <sqlite3.h>

#include <stdexcept>

namespace dravik::test {

namespace {

void check(sqlite3 *database, int code)
{
    // A step ends in SQLITE_DONE or SQLITE_ROW, so both count as success beside SQLITE_OK.
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(database));
}

} // namespace

BareSqlite::BareSqlite(const QString &path)
{
    check(m_database, sqlite3_open(path.toUtf8().constData(), &m_database));
    execute("PRAGMA journal_mode=WAL");
    // In WAL mode NORMAL syncs at checkpoints rather than at each commit.
    execute("PRAGMA synchronous=NORMAL");
    execute("CREATE TABLE IF NOT EXISTS messages (id TEXT PRIMARY KEY,conversation_id TEXT NOT NULL,"
            "seq INTEGER NOT NULL,payload TEXT NOT NULL)");
    execute("CREATE UNIQUE INDEX IF NOT EXISTS message_sequence ON messages(conversation_id,seq)");
    execute("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY,value TEXT NOT NULL)");
    // Preparing compiles against the schema, so the tables must exist by now.
    check(m_database, sqlite3_prepare_v2(m_database, "INSERT OR REPLACE INTO messages VALUES (?,?,?,?)", -1,
                                         &m_insertMessage, nullptr));
    check(m_database,
          sqlite3_prepare_v2(m_database, "INSERT OR REPLACE INTO meta VALUES ('cursor',?)", -1, &m_setCursor, nullptr));
}

BareSqlite::~BareSqlite()
{
    // sqlite3_close refuses with SQLITE_BUSY while a statement is unfinalized, so the statements
    // go first.
    sqlite3_finalize(m_insertMessage);
    sqlite3_finalize(m_setCursor);
    sqlite3_close(m_database);
}

void BareSqlite::commitMessage(const QJsonObject &message)
{
    execute("BEGIN");
    insert(message);
    execute("COMMIT");
}

void BareSqlite::commitPage(const QList<QJsonObject> &messages, qint64 cursor)
{
    execute("BEGIN");
    for (const auto &message : messages)
        insert(message);
    const QByteArray text = QByteArray::number(cursor);
    sqlite3_bind_text(m_setCursor, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    check(m_database, sqlite3_step(m_setCursor));
    sqlite3_reset(m_setCursor);
    execute("COMMIT");
}

void BareSqlite::execute(const char *sql)
{
    check(m_database, sqlite3_exec(m_database, sql, nullptr, nullptr, nullptr));
}

// An equal id, or an equal pair of conversation_id and seq, replaces the stored row instead of
// failing.
void BareSqlite::insert(const QJsonObject &message)
{
    const QByteArray id = message.value("id").toString().toUtf8();
    const QByteArray conversation = message.value("conversation_id").toString().toUtf8();
    const QByteArray payload = json::write(QJsonValue(message));
    sqlite3_bind_text(m_insertMessage, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(m_insertMessage, 2, conversation.constData(), int(conversation.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_insertMessage, 3, message.value("seq").toInteger());
    sqlite3_bind_text(m_insertMessage, 4, payload.constData(), int(payload.size()), SQLITE_TRANSIENT);
    check(m_database, sqlite3_step(m_insertMessage));
    // A stepped statement must be reset before the next message can be bound to it.
    sqlite3_reset(m_insertMessage);
}

} // namespace dravik::test
