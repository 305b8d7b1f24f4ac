// A thin owner of one SQLite connection and its prepared statements. It blocks, so only a store's own thread uses it;
// every failure is a FileError with SQLite's own text.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace dravik {

class Database;

// One statement, its parameters bound by position from 1.
class Statement {
public:
    Statement(Database &database, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QString &text);
    Statement &bind(int index, const QByteArray &text);
    Statement &bind(int index, qint64 number);
    Statement &bind(int index, std::nullopt_t);
    Statement &bind(int index, const std::optional<QString> &text);

    // Moves to the next row; false when there is none.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    bool isNull(int column) const;
    QString text(int column) const;
    QByteArray bytes(int column) const;
    qint64 integer(int column) const;

private:
    void check(int result) const;

    Database &m_database;
    // Whether the statement is the database's kept one of its text, which goes back to it rather than away.
    bool m_kept = false;
    sqlite3_stmt *m_statement = nullptr;
};

class Database {
public:
    // Creates the file when it is absent. A connection that cannot be opened fails here.
    explicit Database(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool isOpen() const { return m_connection != nullptr; }
    void close();

    // Runs statements without parameters or results, such as a schema.
    void execute(const char *sql);
    // Runs the work in one transaction, rolled back when the work throws.
    void transaction(const std::function<void()> &work);

    sqlite3 *connection() const;
    [[noreturn]] void fail(int result) const;

    // The pages in the write-ahead log after the last commit. It may be read from any thread.
    int walPages() const { return m_walPages.load(); }
    // Copies what the log holds into the database without waiting for readers or writers. A failure leaves the log
    // as it was, which is no loss: it is tried again later.
    void checkpoint();

private:
    friend class Statement;

    // A prepared statement is kept for each text and lent to one Statement at a time, since preparing the same
    // few texts again for each of thousands of rows costs more than running them. One asked for while its text's
    // is lent is prepared for that Statement alone.
    struct Kept {
        sqlite3_stmt *statement = nullptr;
        bool lent = false;
    };
    static int onWalCommit(void *database, sqlite3 *connection, const char *name, int pages);
    sqlite3_stmt *borrow(const char *sql, bool &kept);
    void giveBack(sqlite3_stmt *statement, bool kept);

    sqlite3 *m_connection = nullptr;
    std::atomic<int> m_walPages = 0;
    // By text; a node-based map, so that an entry stays where it is while others are added.
    std::unordered_map<std::string, Kept> m_kept;
};

} // namespace dravik
