/*
 * Gives each kit test a shown, active window with a navigator and an empty root page already open,
 * plus helpers that send clicks, keys and text to it.
 */
#include "kit_fixture.h"

#include "support/input.h"
#include "support/navigator_window.h"
#include "support/wait.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

namespace dravik::test {

namespace {

constexpr QSize kWindowSize{900, 640};

} // namespace

void KitTest::SetUpTestSuite()
{
    static bool themed = false;
    // Runs once per test suite, but the static flag is shared by them all: exchange returns false
    // the first time and true afterwards, so the theme is applied once per process.
    if (!std::exchange(themed, true))
        theme::apply(*qApp);
}

void KitTest::SetUp()
{
    m_window = std::make_unique<QWidget>();
    m_navigator = fillWithNavigator(*m_window);
    m_window->resize(kWindowSize);
    m_window->show();
    m_window->activateWindow();
    waitUntil([this] { return QApplication::activeWindow() == m_window.get(); });
    m_root = new Page;
    m_root->setObjectName("root");
    m_navigator->open(m_root);
    settle();
}

void KitTest::click(QWidget *widget, Qt::MouseButton button)
{
    // A failed ASSERT returns from this helper alone; the calling test carries on after the
    // recorded failure.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, button, Qt::NoModifier, widget->rect().center());
    settle();
}

void KitTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    pressOnFocus(key, modifiers);
}

void KitTest::type(const QString &text)
{
    typeIntoFocus(text);
}

} // namespace dravik::test
