// The root screen in a window of the test's own, against the stand-in service over real TLS, with the real store on
// disk, in-memory secure storage and a clock that moves only when told. Tests drive it by real keys and clicks.
#pragma once

#include "core/state/app_state.h"
#include "support/manual_clock.h"
#include "support/service/stand_in_service.h"
#include "support/test_platform.h"
#include "support/wait.h"
#include "ui/shell/messenger_app.h"

#include <QApplication>
#include <QTest>

namespace dravik::test {

inline constexpr auto kPassword = "correct horse battery";

class ShellTest : public testing::Test {
public:
    ShellTest();
    ~ShellTest() override;

    standin::ServiceDomain &domain() { return service.domain(); }
    standin::Server &server() { return service.server(); }

    // A new application state on the same platform and a root screen for it, as a start of the program makes.
    void mount();
    // Mounts and waits until the state is initialized.
    void start();
    void unmount();

    // The shown widget of this name, or null.
    template <class T = QWidget>
    T *shown(const QString &name) const
    {
        auto *widget = window ? window->findChild<T *>(name) : nullptr;
        return widget && widget->isVisible() ? widget : nullptr;
    }

    // The shown widget of this name; the test ends when there is none after a while.
    template <class T = QWidget>
    T *await(const QString &name) const
    {
        waitUntil([&] { return shown<T>(name) != nullptr; });
        return shown<T>(name);
    }

    static void click(QWidget *widget);
    // Presses a key where the keyboard focus is.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Types where the keyboard focus is: Latin letters as keys, anything else as an input method commits it.
    static void type(const QString &text);
    // The name of the widget with the keyboard focus, or of the nearest named one around it.
    static QString focusName();

    ManualClock clock;
    TestPlatform platform;
    standin::StandInService service;
    QString organizationId;
    QString aliceId;
    QString bobId;
    std::unique_ptr<AppState> state;
    std::unique_ptr<QWidget> window;
    MessengerApp *app = nullptr;
};

} // namespace dravik::test
