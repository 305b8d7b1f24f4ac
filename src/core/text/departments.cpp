/*
 * Turns the flat department list, linked by parent ids, into a tree order, a path name or a
 * branch. The links may be broken or circular, so each walk remembers the ids it has met and ends
 * even then. The list is searched linearly at every step, without an index.
 */
#include "core/text/departments.h"

#include "base/errors.h"

#include <algorithm>

namespace dravik {

namespace {

// Deeper departments are listed again from the top level, so that an indent stays readable.
constexpr int kDeepestLevel = 19;

const QString kUnassigned = "未分配部门";
const QString kPathSeparator = " / ";

void requireWellFormed(const QList<DepartmentRecord> &departments)
{
    for (const auto &department : departments) {
        if (!department.isWellFormed())
            throw FormatError("部门数据无效");
    }
}

// Walks depth first over the sorted list, so siblings come out in its order. m_seen is shared by
// both passes of build() and keeps each id to one entry.
class TreeBuilder {
public:
    explicit TreeBuilder(QList<DepartmentRecord> sorted)
        : m_sorted(std::move(sorted))
    {
    }

    QList<DepartmentEntry> build()
    {
        for (const auto &department : m_sorted) {
            if (department.isTopLevel())
                visit(department, 0);
        }
        // Picks up what no top-level department led to. Of two departments that name each other as
        // parent, the first in sort order gets depth 0 and the other depth 1.
        for (const auto &department : m_sorted)
            visit(department, 0);
        return m_entries;
    }

private:
    void visit(const DepartmentRecord &department, int depth)
    {
        const auto id = department.id();
        if (m_seen.contains(id))
            return;
        // Marked before the children are visited, so a cycle ends on its way back here.
        m_seen.insert(id);
        m_entries.append({department, depth});
        // Children of a department at depth 19 stay unseen, and the second pass of build() lists
        // them from depth 0.
        if (depth >= kDeepestLevel)
            return;
        for (const auto &child : m_sorted) {
            if (child.parentId() == id)
                visit(child, depth + 1);
        }
    }

    QList<DepartmentRecord> m_sorted;
    QSet<QString> m_seen;
    QList<DepartmentEntry> m_entries;
};

} // namespace

QList<DepartmentEntry> departmentTree(const QList<DepartmentRecord> &departments)
{
    requireWellFormed(departments);
    auto sorted = departments;
    std::sort(sorted.begin(), sorted.end(), [](const DepartmentRecord &left, const DepartmentRecord &right) {
        const auto byName = QString::compare(left.name(), right.name());
        // Equal names are ordered by id, since std::sort keeps no order among equals.
        return byName != 0 ? byName < 0 : left.id() < right.id();
    });
    return TreeBuilder(std::move(sorted)).build();
}

QString departmentName(const QList<DepartmentRecord> &departments, const std::optional<QString> &departmentId)
{
    requireWellFormed(departments);
    QStringList names;
    QSet<QString> seen;
    auto current = departmentId.value_or(QString());
    // Climbs from the department to its ancestors. A repeated id or a missing parent ends the
    // climb, and the names found so far are kept. An absent or unknown id finds none and gives
    // kUnassigned.
    while (!current.isEmpty() && !seen.contains(current)) {
        seen.insert(current);
        const auto found = std::find_if(departments.begin(), departments.end(),
                                        [&](const DepartmentRecord &department) { return department.id() == current; });
        if (found == departments.end())
            break;
        names.prepend(found->name());
        current = found->parentId();
    }
    return names.isEmpty() ? kUnassigned : names.join(kPathSeparator);
}

QSet<QString> departmentBranch(const QList<DepartmentRecord> &departments, const QString &departmentId)
{
    QSet<QString> branch{departmentId};
    // A child may stand before its parent in the list, so passes repeat until one adds nothing.
    // For C under B, B under A, listed in that order, the branch of A gains B in the first pass
    // and C in the second.
    bool grew = true;
    while (grew) {
        grew = false;
        for (const auto &department : departments) {
            const auto id = department.id();
            // An empty id in the set would pull in every department whose parentId() is empty.
            if (!id.isEmpty() && branch.contains(department.parentId()) && !branch.contains(id)) {
                branch.insert(id);
                grew = true;
            }
        }
    }
    return branch;
}

} // namespace dravik
