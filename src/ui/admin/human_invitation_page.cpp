#include "ui/admin/human_invitation_page.h"

namespace dravik {

HumanInvitationPage::HumanInvitationPage(AppState &, QWidget *parent)
    : PlaceholderPage("邀请真人同事", "account-plus", parent)
{
    setObjectName("human-invitation-page");
}

} // namespace dravik
