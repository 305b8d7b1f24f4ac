/*
 * Puts a home page into a shown, active window and gives the tests input helpers that let the
 * event loop settle after each action. Data is seeded in the constructor, before openHome signs in
 * and calls showHome.
 */
#include "home_fixture.h"

#include "support/input.h"
#include "support/navigator_window.h"
#include "support/wait.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

namespace dravik::test {

namespace {

constexpr int kWindowHeight = 720;

} // namespace

HomeFixture::HomeFixture()
{
    seedDepartments();
    m_groupId = domain().conversations().addGroup(m_aliceId, "项目例会", {m_aliceId, m_bobId, m_carolId});
}

HomeFixture::~HomeFixture()
{
    // Closed and settled here, while the state and service of the base class still exist.
    m_window.reset();
    settle();
}

void HomeFixture::openHome(int width)
{
    signIn();
    showHome(width);
}

void HomeFixture::showHome(int width)
{
    m_window = std::make_unique<QWidget>();
    m_navigator = fillWithNavigator(*m_window);
    m_window->resize(width, kWindowHeight);
    m_root = new Page;
    m_navigator->open(m_root);
    m_home = new HomePage(state(), m_windowClose);
    m_root->setBody(m_home);
    m_window->show();
    m_window->activateWindow();
    // Key presses and focus need an active window, so nothing may be typed before this.
    waitUntil([this] { return QApplication::activeWindow() == m_window.get(); });
    settle();
}

void HomeFixture::setWidth(int width)
{
    m_window->resize(width, kWindowHeight);
    settle();
}

void HomeFixture::click(QWidget *widget, Qt::MouseButton button)
{
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_NE(widget, nullptr);
    clickAt(widget, widget->rect().center(), button);
}

void HomeFixture::clickAt(QWidget *widget, QPoint position, Qt::MouseButton button)
{
    // The position is in the widget's own coordinates, which for a list means those of its
    // viewport.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, button, Qt::NoModifier, position);
    settle();
}

void HomeFixture::type(const QString &text)
{
    // Goes to whatever has the focus, so set that first.
    typeIntoFocus(text);
}

QStringList HomeFixture::titles(const QAbstractItemModel &model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles.append(model.index(row, 0).data(Qt::DisplayRole).toString());
    return titles;
}

} // namespace dravik::test
