#include "core/store/database.h"

#include "base/errors.h"

#include <sqlite3.h>

#include <QScopeGuard>

namespace dravik {

namespace {

// How long a statement waits for a lock that another connection of the same file holds.
constexpr int kBusyTimeoutMs = 5000;
// A log this long is copied into the database by the commit that reached it, whoever else waits. Its owner is
// expected to do it earlier, at a quiet moment (about 64 MiB at SQLite's page size).
constexpr int kLongestWalPages = 16'384;

} // namespace

Statement::Statement(Database &database, const char *sql)
    : m_database(database)
{
    m_statement = database.borrow(sql, m_kept);
}

Statement::~Statement()
{
    m_database.giveBack(m_statement, m_kept);
}

Statement &Statement::bind(int index, const QString &text)
{
    return bind(index, text.toUtf8());
}

Statement &Statement::bind(int index, const QByteArray &text)
{
    check(sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bind(int index, qint64 number)
{
    check(sqlite3_bind_int64(m_statement, index, number));
    return *this;
}

Statement &Statement::bind(int index, std::nullopt_t)
{
    check(sqlite3_bind_null(m_statement, index));
    return *this;
}

Statement &Statement::bind(int index, const std::optional<QString> &text)
{
    return text ? bind(index, *text) : bind(index, std::nullopt);
}

bool Statement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    m_database.fail(result);
}

void Statement::run()
{
    while (step()) {
    }
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString Statement::text(int column) const
{
    return QString::fromUtf8(bytes(column));
}

QByteArray Statement::bytes(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

void Statement::check(int result) const
{
    if (result != SQLITE_OK)
        m_database.fail(result);
}

Database::Database(const QString &path)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int result = sqlite3_open_v2(path.toUtf8().constData(), &m_connection, flags, nullptr);
    if (result != SQLITE_OK) {
        const auto closeAnyway = qScopeGuard([this] { close(); });
        fail(result);
    }
    sqlite3_extended_result_codes(m_connection, 1);
    sqlite3_busy_timeout(m_connection, kBusyTimeoutMs);
    // In place of SQLite's own checkpoint after every thousandth page, which would hold up the commit that happens
    // to reach it.
    sqlite3_wal_hook(m_connection, &Database::onWalCommit, this);
}

int Database::onWalCommit(void *database, sqlite3 *connection, const char *name, int pages)
{
    static_cast<Database *>(database)->m_walPages = pages;
    if (pages >= kLongestWalPages)
        sqlite3_wal_checkpoint_v2(connection, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

void Database::checkpoint()
{
    if (m_connection &&
        sqlite3_wal_checkpoint_v2(m_connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK)
        m_walPages = 0;
}

Database::~Database()
{
    close();
}

void Database::close()
{
    for (auto &[sql, kept] : m_kept)
        sqlite3_finalize(kept.statement);
    m_kept.clear();
    sqlite3_close_v2(m_connection);
    m_connection = nullptr;
}

sqlite3_stmt *Database::borrow(const char *sql, bool &kept)
{
    const auto found = m_kept.find(sql);
    if (found != m_kept.end() && !found->second.lent) {
        found->second.lent = true;
        kept = true;
        return found->second.statement;
    }
    sqlite3_stmt *statement = nullptr;
    if (const int result = sqlite3_prepare_v2(connection(), sql, -1, &statement, nullptr); result != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(result);
    }
    kept = found == m_kept.end();
    if (kept)
        m_kept.emplace(sql, Kept{.statement = statement, .lent = true});
    return statement;
}

// A kept statement is reset, which also ends the reading it may hold open. One that close() has finalized since is
// no longer among them.
void Database::giveBack(sqlite3_stmt *statement, bool kept)
{
    if (!kept) {
        sqlite3_finalize(statement);
        return;
    }
    for (auto &[sql, entry] : m_kept) {
        if (entry.statement == statement) {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
            entry.lent = false;
            return;
        }
    }
}

void Database::execute(const char *sql)
{
    const int result = sqlite3_exec(connection(), sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        fail(result);
}

void Database::transaction(const std::function<void()> &work)
{
    execute("BEGIN IMMEDIATE");
    try {
        work();
        execute("COMMIT");
    } catch (...) {
        // A failed COMMIT may have ended the transaction already; then there is nothing to roll back.
        if (!sqlite3_get_autocommit(m_connection))
            sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

sqlite3 *Database::connection() const
{
    if (!m_connection)
        throw StateError("本地存储已关闭");
    return m_connection;
}

void Database::fail(int result) const
{
    const char *message = m_connection ? sqlite3_errmsg(m_connection) : sqlite3_errstr(result);
    throw FileError(QString::fromUtf8(message));
}

} // namespace dravik
