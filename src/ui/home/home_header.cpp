/*
 * Builds the two header rows once and afterwards changes only texts and visibility. The
 * constructor creates the labels and icon buttons and places the shortcuts widget it is given;
 * update() then derives what to show from the state and the tab index. Clicks aren't handled here:
 * the buttons are reached through accessors and connected by the owner.
 */
#include "ui/home/home_header.h"

#include "core/state/app_state.h"
#include "ui/home/organization_shortcuts.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kHeaderTop = 14;

// The name becomes the object name, by which a button can be found; the tooltip is the text shown
// to the user.
IconButton *action(const QString &icon, const QString &tooltip, const QString &name)
{
    auto *button = new IconButton(Icon(icon, Icon::Shape::Outlined), tooltip);
    button->setObjectName(name);
    return button;
}

} // namespace

HomeHeader::HomeHeader(OrganizationShortcuts *shortcuts, QWidget *parent)
    : QWidget(parent)
    , m_title(new Label({}, theme::TextStyle::Heading))
    , m_shortcuts(shortcuts)
    , m_organization(new Label({}, theme::TextStyle::Caption))
    , m_manage(action("account-cog", "管理当前组织", "home-manage"))
    , m_addMember(action("account-plus", "添加成员", "home-add-member"))
    , m_listOptions(action("dots-vertical", "会话列表选项", "home-list-options"))
    , m_newGroup(action("plus-circle", "发起群聊", "home-new-group"))
    , m_refresh(action("refresh", "刷新", "home-refresh"))
{
    setObjectName("home-header");
    m_title->setObjectName("home-title");
    m_organization->setObjectName("home-organization");
    m_organization->setColor(theme::kSecondaryText);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(theme::kGapLarge, kHeaderTop, theme::kGap, theme::kGap);
    column->setSpacing(theme::kGapSmall);
    auto *first = new QHBoxLayout;
    first->setSpacing(theme::kGap);
    // The title takes the spare width, which pushes the shortcuts to the right edge. The
    // organization label does the same for the buttons in the second row.
    first->addWidget(m_title, 1);
    first->addWidget(m_shortcuts);
    column->addLayout(first);
    auto *second = new QHBoxLayout;
    second->setSpacing(0);
    second->addWidget(m_organization, 1);
    for (IconButton *button : {m_manage, m_addMember, m_listOptions, m_newGroup, m_refresh})
        second->addWidget(button);
    column->addLayout(second);
}

void HomeHeader::update(const AppState &state, const QString &tabLabel, int tabIndex)
{
    m_title->setText(tabLabel);
    const auto &user = state.user();
    // Hidden while no user is loaded, and for users that aren't human.
    m_shortcuts->setVisible(user && user->isHuman());
    const auto &organization = state.organization();
    const QString name = organization ? organization->name() : QString();
    // A missing organization and one with an empty name both fall back to the same general name.
    m_organization->setText("当前组织 · " + (name.isEmpty() ? QString("团队空间") : name));
    const bool admin = state.isOrganizationAdmin();
    // Tab 0 is the conversations and tab 1 the contacts, matching the constants in home_page.cpp.
    // On tab 1 a user who isn't an administrator sees just new group and refresh; the refresh
    // button is never hidden here.
    m_manage->setVisible(tabIndex == 1 && admin);
    m_addMember->setVisible(tabIndex == 1 && admin);
    m_listOptions->setVisible(tabIndex == 0);
    m_newGroup->setVisible(tabIndex == 0 || tabIndex == 1);
}

} // namespace dravik
