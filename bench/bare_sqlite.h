// The baselines' SQLite: the store's table of messages and its cursor, written straight through SQLite's own
// interface in the same way of journaling and syncing as the store, with nothing of the program around it.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace dravik::test {

class BareSqlite {
public:
    explicit BareSqlite(const QString &path);
    ~BareSqlite();
    BareSqlite(const BareSqlite &) = delete;
    BareSqlite &operator=(const BareSqlite &) = delete;

    // One message in a transaction of its own.
    void commitMessage(const QJsonObject &message);
    // The messages and the cursor after them in one transaction.
    void commitPage(const QList<QJsonObject> &messages, qint64 cursor);

private:
    void execute(const char *sql);
    void insert(const QJsonObject &message);

    sqlite3 *m_database = nullptr;
    sqlite3_stmt *m_insertMessage = nullptr;
    sqlite3_stmt *m_setCursor = nullptr;
};

} // namespace dravik::test
