// A window with the themed navigator and its first page, shown and active, for tests that drive the kit by input.
#pragma once

#include "ui/kit/navigator.h"
#include "ui/kit/page.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace dravik::test {

class KitTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    template <class T = QWidget>
    T *find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }

    // Clicks the middle of the widget and lets what that queues happen.
    static void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton);
    // Presses a key where the keyboard focus is.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void type(const QString &text);

    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    Page *m_root = nullptr;
};

} // namespace dravik::test
