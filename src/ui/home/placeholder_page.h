// A page whose screen is not built yet: its title over a calm note that says so, so that every entry of the home
// screen already leads somewhere and can be left again.
#pragma once

#include "ui/kit/page.h"

namespace dravik {

class PlaceholderPage : public Page {
    Q_OBJECT

public:
    PlaceholderPage(const QString &title, const QString &icon, QWidget *parent = nullptr);
};

// The same note as a widget, for a tab of the home screen.
QWidget *makePlaceholder(const QString &title, const QString &icon, QWidget *parent = nullptr);

} // namespace dravik
