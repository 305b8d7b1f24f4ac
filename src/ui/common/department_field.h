// The department picker of every form that chooses a member's department or a department's parent: the departments
// in tree order by their full path names, after a first entry for none. The field is made again, with its choice
// back at the given value, whenever its label, its value or the departments it offers change; a renamed department
// only changes its entry.
#pragma once

#include "core/records/department_record.h"

#include <QSet>
#include <QWidget>

#include <functional>

namespace dravik {

class ChoiceField;
struct MenuItem;

class DepartmentField : public QWidget {
    Q_OBJECT

public:
    // The label for choosing a department's parent; its first entry is the root.
    static inline const QString kParentLabel = QStringLiteral("上级部门");
    static inline const QString kMemberLabel = QStringLiteral("所属部门");

    // Receives the chosen id, or the empty text for the first entry. Without one the field cannot be changed.
    using OnChanged = std::function<void(const QString &)>;

    struct Config {
        QList<DepartmentRecord> departments;
        // The empty text for none.
        QString value;
        QString label;
        OnChanged onChanged;
        QSet<QString> excluded;
    };

    explicit DepartmentField(Config config, QWidget *parent = nullptr);

    // Keeps the user's current choice unless the label, the value or the offered departments changed.
    void setConfig(Config config);

    ChoiceField &choice() const { return *m_choice; }
    // Label, value and offered ids; a new one makes the field again.
    const QString &identity() const { return m_identity; }

private:
    void rebuild();
    QList<MenuItem> items() const;

    Config m_config;
    QString m_identity;
    QStringList m_offered;
    ChoiceField *m_choice = nullptr;
};

} // namespace dravik
