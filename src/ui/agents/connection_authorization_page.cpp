#include "ui/agents/connection_authorization_page.h"

namespace dravik {

ConnectionAuthorizationPage::ConnectionAuthorizationPage(AppState &, QWidget *parent)
    : PlaceholderPage("连接与授权", "link-variant", parent)
{
    setObjectName("connection-authorization-page");
}

} // namespace dravik
