/*
 * Edits a department's name and parent and finishes with them as a JSON draft. The parent field
 * reports each change into m_parentId, while the name is read from its field only in save().
 * body() later turns the dialog's result into the write body.
 */
#include "ui/admin/department_dialog.h"

#include "base/text.h"
#include "core/text/departments.h"
#include "ui/common/department_field.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme.h"

#include <QVBoxLayout>

namespace dravik {

// An edited department starts from its own parent; one at the top level, or a new one, starts from
// the given parentId.
DepartmentDialog::DepartmentDialog(const QList<DepartmentRecord> &departments,
                                   const std::optional<DepartmentRecord> &department, const QString &parentId,
                                   QWidget *parent)
    : Dialog(department ? "编辑部门" : "新增部门", parent)
    , m_name(new TextField("部门名称"))
    , m_parentId(department && !department->parentId().isEmpty() ? department->parentId() : parentId)
{
    setObjectName("department-dialog");
    setPreferredWidth(kWidth);
    m_name->setObjectName("department-name");
    if (department)
        m_name->setText(department->name());
    // A department moved below itself would form a loop, so its own branch is not offered as a
    // parent.
    const QSet<QString> excluded = department ? departmentBranch(departments, department->id()) : QSet<QString>();
    m_parentField = new DepartmentField({.departments = departments,
                                         .value = m_parentId,
                                         .label = DepartmentField::kParentLabel,
                                         .onChanged = [this](const QString &id) { m_parentId = id; },
                                         .excluded = excluded});
    m_parentField->setObjectName("department-parent");
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapMedium);
    column->addWidget(m_name);
    column->addWidget(m_parentField);
    setContent(content);
    addButton("取消", Button::Kind::Secondary, {})->setObjectName("department-cancel");
    Button *save = addButton("保存", Button::Kind::Primary);
    save->setObjectName("department-save");
    connect(save, &QAbstractButton::clicked, this, &DepartmentDialog::save);
    // Submitting the name field takes the same path as the button, including the check of the
    // name.
    connect(m_name, &TextField::submitted, this, &DepartmentDialog::save);
    setInitialFocus(m_name);
}

void DepartmentDialog::save()
{
    const QString name = m_name->text().trimmed();
    // The limit counts UTF-8 bytes after trimming, not characters: 33 Chinese characters of three
    // bytes each make 99 and pass, 34 make 102 and are refused.
    if (name.isEmpty() || utf8Length(name) > kNameBytes) {
        m_name->setError(kNameError);
        // A press on the save button took the focus; the name is what is typed next.
        m_name->setFocus();
        return;
    }
    finish(DepartmentRecord::draft(name, m_parentId).json());
}

// Call this only with a confirmed result: an invalid variant becomes an empty object here and is
// not told apart from a draft.
OrderedJson DepartmentDialog::body(const QVariant &result)
{
    const DepartmentRecord draft(result.toJsonObject());
    return OrderedJson{{"name", draft.name()}, {"parent_id", draft.parentId()}};
}

} // namespace dravik
