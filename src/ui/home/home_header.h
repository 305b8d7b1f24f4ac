// The home screen's header, two rows: the tab's title with the shortcuts to the user's organizations, then the
// current organization and the tab's actions. It shows what it is told; the home screen acts on its buttons.
#pragma once

#include <QWidget>

namespace dravik {

class AppState;
class IconButton;
class Label;
class OrganizationShortcuts;

class HomeHeader : public QWidget {
    Q_OBJECT

public:
    HomeHeader(OrganizationShortcuts *shortcuts, QWidget *parent = nullptr);

    void update(const AppState &state, const QString &tabLabel, int tabIndex);

    Label &title() const { return *m_title; }
    Label &organization() const { return *m_organization; }
    IconButton &manage() const { return *m_manage; }
    IconButton &addMember() const { return *m_addMember; }
    IconButton &listOptions() const { return *m_listOptions; }
    IconButton &newGroup() const { return *m_newGroup; }
    IconButton &refresh() const { return *m_refresh; }
    OrganizationShortcuts &shortcuts() const { return *m_shortcuts; }

private:
    Label *m_title;
    OrganizationShortcuts *m_shortcuts;
    Label *m_organization;
    IconButton *m_manage;
    IconButton *m_addMember;
    IconButton *m_listOptions;
    IconButton *m_newGroup;
    IconButton *m_refresh;
};

} // namespace dravik
