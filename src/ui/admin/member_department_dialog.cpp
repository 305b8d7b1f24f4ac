/*
 * Lets the user pick a department and hands the picked id back when the dialog is saved. The field
 * reports each choice through a callback into m_value, which the save button returns; nothing is
 * sent to the service from here.
 */
#include "ui/admin/member_department_dialog.h"

#include "ui/common/department_field.h"

namespace dravik {

// m_value starts with the given id, so saving without touching the field returns that same id.
MemberDepartmentDialog::MemberDepartmentDialog(const QList<DepartmentRecord> &departments, const QString &departmentId,
                                               QWidget *parent)
    : Dialog("设置所属部门", parent)
    , m_value(departmentId)
{
    setObjectName("member-department-dialog");
    setPreferredWidth(kWidth);
    m_field = new DepartmentField({.departments = departments,
                                   .value = departmentId,
                                   .label = DepartmentField::kMemberLabel,
                                   .onChanged = [this](const QString &id) { m_value = id; }});
    m_field->setObjectName("member-department-field");
    setContent(m_field);
    addButton("取消", Button::Kind::Secondary, {})->setObjectName("member-department-cancel");
    Button *save = addButton("保存", Button::Kind::Primary);
    save->setObjectName("member-department-save");
    connect(save, &QAbstractButton::clicked, this, [this] { finish(m_value); });
    setInitialFocus(m_field);
}

} // namespace dravik
