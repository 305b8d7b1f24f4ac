// Every organization of the user, to switch to one or to manage it.
#pragma once

#include "ui/home/placeholder_page.h"

namespace dravik {

class AppState;

class OrganizationsPage : public PlaceholderPage {
    Q_OBJECT

public:
    OrganizationsPage(AppState &state, QWidget *parent = nullptr);
};

} // namespace dravik
