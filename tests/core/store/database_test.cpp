// The connection keeps its prepared statements and lends each to one user at a time.
#include "core/store/database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

constexpr auto kAbove = "SELECT n FROM t WHERE n>? ORDER BY n";

QList<qint64> rowsAbove(Database &database, qint64 floor)
{
    Statement query(database, kAbove);
    query.bind(1, floor);
    QList<qint64> rows;
    while (query.step())
        rows.append(query.integer(0));
    return rows;
}

TEST(DatabaseTest, AStatementOfATextInUseIsItsOwnAndOneGivenBackStartsAfresh)
{
    QTemporaryDir folder;
    Database database(folder.filePath("numbers.sqlite"));
    database.execute("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1),(2),(3)");

    // The same text run within a walk of its rows walks its own.
    {
        QList<std::pair<qint64, qint64>> pairs;
        Statement outer(database, kAbove);
        outer.bind(1, qint64(0));
        while (outer.step()) {
            for (const auto above : rowsAbove(database, outer.integer(0)))
                pairs.append({outer.integer(0), above});
        }
        EXPECT_EQ(pairs, (QList<std::pair<qint64, qint64>>{{1, 2}, {1, 3}, {2, 3}}));
    }

    // One left in the middle of its rows comes back from its first row, with nothing bound.
    {
        Statement first(database, kAbove);
        first.bind(1, qint64(0));
        ASSERT_TRUE(first.step());
    }
    Statement again(database, kAbove);
    EXPECT_FALSE(again.step());
    EXPECT_EQ(rowsAbove(database, 2), QList<qint64>{3});

    // Closing with a statement still in use leaves nothing for it to give back.
    database.close();
}

} // namespace
} // namespace dravik::test
