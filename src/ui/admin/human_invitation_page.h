// The page where an administrator creates, lists and revokes invitations for human colleagues.
#pragma once

#include "ui/home/placeholder_page.h"

namespace dravik {

class AppState;

class HumanInvitationPage : public PlaceholderPage {
    Q_OBJECT

public:
    HumanInvitationPage(AppState &state, QWidget *parent = nullptr);
};

} // namespace dravik
