#include "ui/common/department_field.h"

#include "core/text/departments.h"
#include "ui/kit/choice_field.h"

#include <QVBoxLayout>

namespace dravik {

namespace {

// The empty text, not a null one, so that no choice never reads as no answer.
const QString kNone = QStringLiteral("");

// A department whose id or name is no text can be neither placed in the tree nor named, so it is not offered.
QList<DepartmentRecord> wellFormed(const QList<DepartmentRecord> &departments)
{
    QList<DepartmentRecord> kept;
    for (const auto &department : departments) {
        if (department.isWellFormed())
            kept.append(department);
    }
    return kept;
}

// The ids of the departments in tree order, without the excluded ones.
QStringList offeredIds(const QList<DepartmentRecord> &departments, const QSet<QString> &excluded)
{
    QStringList ids;
    for (const auto &entry : departmentTree(departments)) {
        if (!excluded.contains(entry.department.id()))
            ids.append(entry.department.id());
    }
    return ids;
}

} // namespace

DepartmentField::DepartmentField(Config config, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setConfig(std::move(config));
}

void DepartmentField::setConfig(Config config)
{
    m_config = std::move(config);
    m_config.departments = wellFormed(m_config.departments);
    const QStringList ids = offeredIds(m_config.departments, m_config.excluded);
    const QString identity = m_config.label + "-" + m_config.value + "-" + ids.join(",");
    if (m_choice && identity == m_identity) {
        // A department renamed meanwhile shows its new name; the choice stays where the user put it.
        m_choice->setItems(items());
        m_choice->setEnabled(bool(m_config.onChanged));
        return;
    }
    m_identity = identity;
    m_offered = ids;
    rebuild();
}

QList<MenuItem> DepartmentField::items() const
{
    QList<MenuItem> items{
        {.value = kNone,
         .text = m_config.label == kParentLabel ? QStringLiteral("无（根部门）") : QStringLiteral("未分配部门")}};
    for (const auto &id : std::as_const(m_offered))
        items.append({.value = id, .text = departmentName(m_config.departments, id)});
    return items;
}

void DepartmentField::rebuild()
{
    delete m_choice;
    m_choice = new ChoiceField(m_config.label, this);
    m_choice->setObjectName("department-field");
    layout()->addWidget(m_choice);
    setFocusProxy(m_choice);

    m_choice->setItems(items());
    m_choice->setValue(m_offered.contains(m_config.value) ? m_config.value : kNone);
    m_choice->setEnabled(bool(m_config.onChanged));
    connect(m_choice, &ChoiceField::chosen, this, [this](const QString &id) {
        if (m_config.onChanged)
            m_config.onChanged(id);
    });
}

} // namespace dravik
