// The dialog that creates a department or gives one a new name or parent. It ends with the write body, or with
// nothing when it is cancelled; a name of no or too many bytes keeps it open with its error.
#pragma once

#include "base/json.h"
#include "core/records/department_record.h"
#include "ui/kit/dialog.h"

#include <optional>

namespace dravik {

class DepartmentField;
class TextField;

class DepartmentDialog : public Dialog {
    Q_OBJECT

public:
    static constexpr qsizetype kNameBytes = 100;
    static constexpr int kWidth = 400;
    static inline const QString kNameError = QStringLiteral("请填写1至100字节的部门名称");

    // Editing when a department is given; otherwise creating, below the given parent ("" for the top level).
    DepartmentDialog(const QList<DepartmentRecord> &departments, const std::optional<DepartmentRecord> &department,
                     const QString &parentId, QWidget *parent = nullptr);

    TextField &name() const { return *m_name; }
    DepartmentField &parentField() const { return *m_parentField; }

    // {name, parent_id} as the service takes it, from the dialog's result.
    static OrderedJson body(const QVariant &result);

private:
    void save();

    TextField *m_name;
    DepartmentField *m_parentField;
    QString m_parentId;
};

} // namespace dravik
