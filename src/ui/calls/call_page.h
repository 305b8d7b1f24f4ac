// The call screen of a call record. Until calls are built it names the call and can only be left.
#pragma once

#include "core/records/call_record.h"
#include "ui/home/placeholder_page.h"

namespace dravik {

class AppState;

class CallPage : public PlaceholderPage {
    Q_OBJECT

public:
    CallPage(AppState &state, CallRecord call, QWidget *parent = nullptr);
};

} // namespace dravik
