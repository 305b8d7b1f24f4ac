#include "ui/admin/organization_management_page.h"

namespace dravik {

OrganizationManagementPage::OrganizationManagementPage(AppState &, QWidget *parent)
    : PlaceholderPage("管理当前组织", "account-cog", parent)
{
    setObjectName("organization-management-page");
}

} // namespace dravik
