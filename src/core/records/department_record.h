// A department of an organization; departments form a tree through their parents.
#pragma once

#include "base/record.h"

namespace dravik {

class DepartmentRecord : public Record {
public:
    using Record::Record;

    // A department as a form describes it before the service has it: a name and a parent, no id.
    static DepartmentRecord draft(const QString &name, const QString &parentId);

    QString id() const;
    QString name() const;
    // Empty for a top-level department.
    QString parentId() const;
    bool isTopLevel() const;
    // Whether the id and the name are texts, as the tree and path names need.
    bool isWellFormed() const;
};

} // namespace dravik
