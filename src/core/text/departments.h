// Departments as pickers and lists show them: in tree order, by their full path name, and by branch.
#pragma once

#include "core/records/department_record.h"

#include <QSet>

namespace dravik {

struct DepartmentEntry {
    DepartmentRecord department;
    // 0 for the top level.
    int depth = 0;
};

// Every department once, each followed by those below it. Cycles, orphans and the part of a branch that is too deep
// start again at the top level. Fails with a FormatError when a department's id or name is not a text.
QList<DepartmentEntry> departmentTree(const QList<DepartmentRecord> &departments);

// The names from the top level down to the department, joined by " / ". Fails like departmentTree.
QString departmentName(const QList<DepartmentRecord> &departments, const std::optional<QString> &departmentId);

// The department and every department below it; the id itself is always included.
QSet<QString> departmentBranch(const QList<DepartmentRecord> &departments, const QString &departmentId);

} // namespace dravik
