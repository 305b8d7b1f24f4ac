// The home screen of a signed-in administrator in a shown window, against the stand-in service, with the real store
// and avatar cache. The organization has a department with a sub-department, a colleague in each and a digital
// employee without one, and a direct conversation and a group.
#pragma once

#include "../common/avatar_fixture.h"
#include "ui/home/home_page.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"

#include <QWidget>

#include <memory>

namespace dravik::test {

class HomeFixture : public AvatarFixture {
protected:
    HomeFixture();
    ~HomeFixture() override;

    // Signs in and opens the home screen at the width.
    void openHome(int width = 1200);
    // Opens the home screen of the user signed in now.
    void showHome(int width = 1200);
    void setWidth(int width);

    template <class T = QWidget>
    T *find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }

    static void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton);
    static void clickAt(QWidget *widget, QPoint position, Qt::MouseButton button = Qt::LeftButton);
    static void type(const QString &text);
    // The titles of the rows of a list model, in order.
    static QStringList titles(const QAbstractItemModel &model);

    HomePage &home() const { return *m_home; }
    // The navigator's first page, whose body the home screen is, as the root screen shows it.
    Page &rootPage() const { return *m_root; }
    Navigator &navigator() const { return *m_navigator; }

    QString m_groupId;

    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    Page *m_root = nullptr;
    QPointer<HomePage> m_home;
    // Handed to the home screen when set before it opens.
    WindowCloseController *m_windowClose = nullptr;
};

} // namespace dravik::test
