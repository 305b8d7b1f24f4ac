/*
 * Puts the root screen into a window, takes it down again and turns test input into Qt events. The
 * constructor prepares theme, certificate and members once per fixture; mount() then creates
 * state, window and screen, and can be called again because it unmounts first. Platform and
 * service outlive each mount, so stored sessions do too.
 */
#include "shell_fixture.h"

#include "support/input.h"
#include "ui/kit/theme.h"

#include <QInputMethodEvent>
#include <QVBoxLayout>

namespace dravik::test {
namespace {

constexpr QSize kWindowSize{900, 760};

} // namespace

ShellTest::ShellTest()
{
    static bool themed = false;
    // The theme belongs to the application object, which the fixtures share, so only the first one
    // applies it.
    if (!std::exchange(themed, true))
        theme::apply(*qApp);
    qputenv("SSL_CERT_FILE", server().caFile().toUtf8());
    auto &directory = domain().directory();
    organizationId = directory.addOrganization("维岚科技", "weilan");
    aliceId = directory.addMember({.organizationId = organizationId,
                                   .username = "alice",
                                   .password = kPassword,
                                   .displayName = "林晓",
                                   .role = "admin"});
    bobId = directory.addMember(
        {.organizationId = organizationId, .username = "bob", .password = kPassword, .displayName = "周明"});
}

ShellTest::~ShellTest()
{
    unmount();
}

void ShellTest::mount()
{
    unmount();
    state = std::make_unique<AppState>(platform.platform());
    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Owned by the window through Qt's parent link; unmount() must therefore clear the pointer and
    // not delete it.
    app = new MessengerApp(*state, window.get());
    layout->addWidget(app);
    window->resize(kWindowSize);
    window->show();
    window->activateWindow();
    // Keyboard focus needs an active window, and activation is asynchronous.
    waitUntil([this] { return QApplication::activeWindow() == window.get(); });
}

void ShellTest::start()
{
    mount();
    wait(state->initialize());
    settle();
}

void ShellTest::unmount()
{
    if (state)
        state->cancelPendingLogin();
    // The window goes before the state, since its screen refers to the state.
    window.reset();
    app = nullptr;
    settle();
    state.reset();
    settle();
}

void ShellTest::click(QWidget *widget)
{
    // Leaves only click(); the calling test records the failure and goes on.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    settle();
}

void ShellTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    pressOnFocus(key, modifiers);
}

void ShellTest::type(const QString &text)
{
    typeIntoFocus(text);
}

QString ShellTest::focusName()
{
    for (const QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty())
            return widget->objectName();
    }
    return {};
}

} // namespace dravik::test
