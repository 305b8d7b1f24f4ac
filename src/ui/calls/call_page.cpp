#include "ui/calls/call_page.h"

namespace dravik {

CallPage::CallPage(AppState &, CallRecord call, QWidget *parent)
    : PlaceholderPage("通话", "phone", parent)
{
    setProperty("callId", call.id());
    setObjectName("call-page");
}

} // namespace dravik
