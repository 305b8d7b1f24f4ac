#include "core/records/department_record.h"

namespace dravik {

QString DepartmentRecord::id() const
{
    return text("id");
}

QString DepartmentRecord::name() const
{
    return text("name");
}

QString DepartmentRecord::parentId() const
{
    return optionalText("parent_id").value_or(QString());
}

bool DepartmentRecord::isTopLevel() const
{
    return parentId().isEmpty();
}

bool DepartmentRecord::isWellFormed() const
{
    return value("id").isString() && value("name").isString();
}

} // namespace dravik
