// The page where an organization manager invites a digital employee.
#pragma once

#include "ui/home/placeholder_page.h"

namespace dravik {

class AppState;

class AgentInvitationPage : public PlaceholderPage {
    Q_OBJECT

public:
    AgentInvitationPage(AppState &state, QWidget *parent = nullptr);
};

} // namespace dravik
