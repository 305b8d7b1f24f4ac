// A thin owner of one SQLite connection and its prepared statements. It blocks, so only a store's own thread uses it;
// every failure is a FileError with SQLite's own text.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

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

private:
    sqlite3 *m_connection = nullptr;
};

} // namespace dravik
