/*
 * Implements the steps that the profile and work tab tests share: signing in before the home
 * screen is built, looking up entries, answering the dialog on top and reading the notice.
 */
#include "profile_fixture.h"

#include "support/wait.h"
#include "ui/kit/button.h"
#include "ui/kit/dialog.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/tile.h"
#include "ui/profile/profile_tab.h"

namespace dravik::test {

void ProfileFixture::openTab(int tab, const QString &username)
{
    signIn(username);
    showHome(1200);
    home().selectTab(tab);
    settle();
}

Tile *ProfileFixture::profileEntry(const QString &key) const
{
    return find<ProfileTab>("profile-tab")->entry(key);
}

void ProfileFixture::pressDialogButton(const QString &label)
{
    auto *dialog = top<Dialog>();
    ASSERT_NE(dialog, nullptr);
    for (Button *button : dialog->findChildren<Button *>()) {
        // Hidden buttons don't count, and the loop ends right after the click because that may
        // close the dialog whose children it walks.
        if (button->label() == label && button->isVisibleTo(dialog)) {
            click(button);
            return;
        }
    }
    FAIL() << "no button " << label.toStdString();
}

QString ProfileFixture::notice() const
{
    return navigator().notices().isShowing() ? navigator().notices().text() : QString();
}

} // namespace dravik::test
