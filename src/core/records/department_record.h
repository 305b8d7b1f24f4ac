// A department of an organization; departments form a tree through their parents.
#pragma once

#include "base/record.h"

namespace dravik {

class DepartmentRecord : public Record {
public:
    using Record::Record;

    QString id() const;
    QString name() const;
    // Empty for a top-level department.
    QString parentId() const;
    bool isTopLevel() const;
    // Whether the id and the name are texts, as the tree and path names need.
    bool isWellFormed() const;
};

} // namespace dravik
