/*
 * Checks how a flat list of departments becomes an indented tree, a path of names or the set of a
 * branch. The records refer to their parents by id, so the lists here hold what such references
 * allow: parents that don't exist, loops, chains deeper than the tree shows, and children listed
 * ahead of their parents. Tree and path demand a text id and name from every record, while the
 * branch passes over a record without an id.
 */
#include "base/errors.h"
#include "core/text/departments.h"

namespace dravik::test {
namespace {

// A null parent, the default, puts the department at the top.
DepartmentRecord department(const QString &id, const QString &name, const QJsonValue &parent = QJsonValue::Null)
{
    return DepartmentRecord(QJsonObject{{"id", id}, {"name", name}, {"parent_id", parent}});
}

// Each entry as "name@depth", in order.
QStringList layout(const QList<DepartmentRecord> &departments)
{
    QStringList shown;
    for (const auto &entry : departmentTree(departments))
        shown.append(entry.department.name() + "@" + QString::number(entry.depth));
    return shown;
}

TEST(DepartmentTree, OrdersByNameThenIdUnderEachParent)
{
    // Both null and "" count as no parent, so "Zeta" z stands at the top beside y. Their names are
    // equal, so the id decides and y comes first. C is listed ahead of its parent B and still ends
    // up below it.
    const QList<DepartmentRecord> departments{
        department("c", "C", "b"), department("z", "Zeta", ""), department("b", "B", "a"),
        department("a", "A"),      department("y", "Zeta"),
    };
    EXPECT_EQ(layout(departments), (QStringList{"A@0", "B@1", "C@2", "Zeta@0", "Zeta@0"}));
    EXPECT_EQ(departmentTree(departments).at(3).department.id(), "y");

    // By UTF-16 code units, an emoji's surrogates come before the last characters of the basic plane.
    const QList<DepartmentRecord> planes{department("p", QString::fromUtf16(u"\uFF5E")), department("e", "😀")};
    // The emoji is U+1F600, stored as D83D DE00. D83D is less than FF5E, so it sorts first; by
    // whole code points it would come last.
    EXPECT_EQ(departmentTree(planes).first().department.id(), "e");
}

TEST(DepartmentTree, ListsCyclesOrphansAndDeepBranchesOnce)
{
    QList<DepartmentRecord> chain;
    for (int level = 0; level < 25; ++level) {
        // Padded to two digits, so that the names sort in the order of the levels: "nd02" comes
        // before "nd10".
        const auto id = QString("d%1").arg(level, 2, 10, QChar('0'));
        const auto parent = level == 0 ? QJsonValue() : QJsonValue(QString("d%1").arg(level - 1, 2, 10, QChar('0')));
        chain.append(department(id, "n" + id, parent));
    }
    QStringList expected;
    // A branch goes down to depth 19, which makes 20 levels.
    for (int level = 0; level < 20; ++level)
        expected.append(QString("nd%1@%2").arg(level, 2, 10, QChar('0')).arg(level));
    for (int level = 20; level < 25; ++level)
        expected.append(QString("nd%1@%2").arg(level, 2, 10, QChar('0')).arg(level - 20));
    // d20 starts again at the top, with the rest of the chain below it; each is listed once.
    EXPECT_EQ(layout(chain), expected);

    // X and Y are each other's parent, so neither is at the top by itself. X comes first by name
    // and is taken as the start, with Y below it; the link from Y back to X isn't followed again.
    // The orphan's parent isn't in the list, so it counts as a top entry.
    const QList<DepartmentRecord> cycle{department("x", "X", "y"), department("y", "Y", "x"),
                                        department("o", "Orphan", "gone")};
    EXPECT_EQ(layout(cycle), (QStringList{"Orphan@0", "X@0", "Y@1"}));
}

TEST(DepartmentName, WalksUpToTheTopAndStopsAtARepeat)
{
    const QList<DepartmentRecord> departments{
        department("a", "A"),      department("b", "B", "a"), department("c", "C", "b"),
        department("x", "X", "y"), department("y", "Y", "x"), department("o", "Orphan", "gone"),
    };
    struct Case {
        std::optional<QString> id;
        QString name;
    };
    // For "x" the walk goes to y, whose parent is x again, and stops there: "Y / X". An orphan
    // shows only its own name. An unknown, an empty and a null id share one placeholder.
    const Case cases[] = {
        {"c", "A / B / C"},        {"x", "Y / X"},     {"o", "Orphan"},
        {"missing", "未分配部门"}, {"", "未分配部门"}, {std::nullopt, "未分配部门"},
    };
    for (const auto &[id, name] : cases)
        EXPECT_EQ(departmentName(departments, id), name) << id.value_or("null").toStdString();
}

TEST(DepartmentTree, RefusesDepartmentsWithoutTextIdOrName)
{
    const QList<DepartmentRecord> malformed{department("a", "A"),
                                            DepartmentRecord(QJsonObject{{"id", 7}, {"name", "N"}})};
    EXPECT_THROW(departmentTree(malformed), FormatError);
    // Department "a" is well formed, yet the call throws: the whole list is checked, not just the
    // records on the path.
    EXPECT_THROW(departmentName(malformed, "a"), FormatError);
}

TEST(DepartmentBranch, CollectsEverythingBelow)
{
    // "c" stands before its parent "b", so a single pass in list order would miss it. The last
    // record lies below "a" but has no id; it is left out without an error.
    const QList<DepartmentRecord> departments{
        department("a", "A"),
        department("c", "C", "b"),
        department("b", "B", "a"),
        department("e", "E"),
        DepartmentRecord(QJsonObject{{"parent_id", "a"}}),
    };
    EXPECT_EQ(departmentBranch(departments, "a"), (QSet<QString>{"a", "b", "c"}));
    EXPECT_EQ(departmentBranch(departments, "c"), QSet<QString>{"c"});
    // The starting id is part of the result even if no department has it.
    EXPECT_EQ(departmentBranch(departments, "missing"), QSet<QString>{"missing"});
}

} // namespace
} // namespace dravik::test
