// The home screen of a signed-in administrator, as in the home screen's tests, with helpers for the profile and
// work tabs and the pages they open.
#pragma once

#include "../home/home_fixture.h"

#include "ui/kit/navigator.h"

namespace dravik {
class Tile;
}

namespace dravik::test {

class ProfileFixture : public HomeFixture {
protected:
    static constexpr int kProfileTab = 5;
    static constexpr int kWorkTab = 4;

    template <class T = Entry>
    T *top() const
    {
        return qobject_cast<T *>(navigator().top());
    }

    // Opens the home screen on the tab.
    void openTab(int tab, const QString &username = "alice");
    Tile *profileEntry(const QString &key) const;
    // Clicks the button of the dialog on top by its label.
    void pressDialogButton(const QString &label);
    // The text of the navigator's notice bar.
    QString notice() const;
};

} // namespace dravik::test
