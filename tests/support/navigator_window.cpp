/*
 * Gives the window a layout without margins that holds one new navigator.
 */
#include "support/navigator_window.h"

#include "ui/kit/navigator.h"

#include <QVBoxLayout>

namespace dravik::test {

Navigator *fillWithNavigator(QWidget &window)
{
    // The window must not have a layout yet.
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new Navigator(&window);
    layout->addWidget(navigator);
    return navigator;
}

} // namespace dravik::test
