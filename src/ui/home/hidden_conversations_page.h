// The conversations hidden on this device, to show them again.
#pragma once

#include "ui/home/placeholder_page.h"

namespace dravik {

class AppState;

class HiddenConversationsPage : public PlaceholderPage {
    Q_OBJECT

public:
    HiddenConversationsPage(AppState &state, QWidget *parent = nullptr);
};

} // namespace dravik
