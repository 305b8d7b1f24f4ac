// The administration of the current organization: members, departments and invitations.
#pragma once

#include "ui/home/placeholder_page.h"

namespace dravik {

class AppState;

class OrganizationManagementPage : public PlaceholderPage {
    Q_OBJECT

public:
    OrganizationManagementPage(AppState &state, QWidget *parent = nullptr);
};

} // namespace dravik
