/*
 * Wraps a department's JSON object, where a missing parent and an empty one both mean top level.
 */
#include "core/records/department_record.h"

namespace dravik {

DepartmentRecord DepartmentRecord::draft(const QString &name, const QString &parentId)
{
    return DepartmentRecord(QJsonObject{{"name", name}, {"parent_id", parentId}});
}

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
    // Empty texts pass; a draft does not, as it has no id.
    return value("id").isString() && value("name").isString();
}

} // namespace dravik
