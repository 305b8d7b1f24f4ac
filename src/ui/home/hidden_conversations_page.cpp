#include "ui/home/hidden_conversations_page.h"

namespace dravik {

HiddenConversationsPage::HiddenConversationsPage(AppState &, QWidget *parent)
    : PlaceholderPage("已隐藏的会话", "eye-off", parent)
{
    setObjectName("hidden-conversations-page");
}

} // namespace dravik
