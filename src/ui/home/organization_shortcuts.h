// The header's shortcuts to the user's organizations: a small square with the first character of each of the first
// few, the current one highlighted, and a last button that opens the list of all. All are disabled while a switch
// runs.
#pragma once

#include "core/records/organization_record.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace dravik {

class IconButton;

class OrganizationShortcuts : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShown = 3;

    using Switch = std::function<void(const OrganizationRecord &)>;

    OrganizationShortcuts(Switch onSwitch, std::function<void()> onOpenAll, QWidget *parent = nullptr);

    // Rebuilds the buttons only when the organizations or the current one changed.
    void update(const QList<OrganizationRecord> &organizations, const QString &currentId, bool switching);

private:
    class Shortcut;

    Switch m_onSwitch;
    QHBoxLayout *m_row;
    IconButton *m_all;
    QList<Shortcut *> m_shortcuts;
    QStringList m_shownIds;
    QStringList m_shownNames;
    QString m_currentId;
};

} // namespace dravik
