// A member's details. With its send-message button enabled, for anyone but the signed-in user, "发送消息" closes
// the page with true, and whoever opened it starts a direct conversation.
#pragma once

#include "ui/home/placeholder_page.h"

namespace dravik {

class AppState;

class MemberDetailsPage : public Page {
    Q_OBJECT

public:
    MemberDetailsPage(AppState &state, QString memberId, bool canSendMessage, QWidget *parent = nullptr);
};

} // namespace dravik
