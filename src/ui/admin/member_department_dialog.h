// The dialog that sets a member's department: it ends with the chosen id, "" for none, even when unchanged, or
// with nothing when it is cancelled.
#pragma once

#include "core/records/department_record.h"
#include "ui/kit/dialog.h"

namespace dravik {

class DepartmentField;

class MemberDepartmentDialog : public Dialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 360;

    MemberDepartmentDialog(const QList<DepartmentRecord> &departments, const QString &departmentId,
                           QWidget *parent = nullptr);

    DepartmentField &field() const { return *m_field; }

private:
    DepartmentField *m_field;
    QString m_value;
};

} // namespace dravik
