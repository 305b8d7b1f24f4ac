/*
 * Sets the title, icon and object name of a page showing the placeholder note.
 */
#include "ui/home/organizations_page.h"

namespace dravik {

OrganizationsPage::OrganizationsPage(AppState &, QWidget *parent)
    : PlaceholderPage("我的组织", "office-building", parent)
{
    setObjectName("organizations-page");
}

} // namespace dravik
