// The page where a person manages the agents' connections and authorizations.
#pragma once

#include "ui/home/placeholder_page.h"

namespace dravik {

class AppState;

class ConnectionAuthorizationPage : public PlaceholderPage {
    Q_OBJECT

public:
    ConnectionAuthorizationPage(AppState &state, QWidget *parent = nullptr);
};

} // namespace dravik
