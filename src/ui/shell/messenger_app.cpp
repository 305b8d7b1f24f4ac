#include "ui/shell/messenger_app.h"

#include "core/state/app_state.h"
#include "core/state/call_tracker.h"
#include "core/state/outbox.h"
#include "core/sync/event_sync.h"
#include "ui/kit/page.h"
#include "ui/kit/progress.h"
#include "ui/shell/login_page.h"
#include "ui/shell/signed_in_page.h"
#include "ui/shell/window_close_dialogs.h"

#include <QEvent>
#include <QVBoxLayout>

namespace dravik {
namespace {

QWidget *progressView()
{
    auto *view = new QWidget;
    view->setObjectName("root-progress");
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(new Spinner, 0, Qt::AlignCenter);
    return view;
}

} // namespace

MessengerApp::MessengerApp(AppState &state, QWidget *parent)
    : Navigator(parent)
    , m_state(state)
    , m_closeController(state.platform().channels, std::make_shared<NavigatorCloseDialogs>(this),
                        windowClosePreferenceFile(state.platform().folders.applicationSupport))
    , m_root(new Page)
{
    setObjectName("root");
    setWindowTitle(kTitle);
    m_root->setObjectName("root-page");
    open(m_root);
    connect(&m_state, &AppState::changed, this, &MessengerApp::update);
    connect(m_state.platform().lifecycle.get(), &Lifecycle::changed, this, &MessengerApp::lifecycleChanged);
    update();
}

MessengerApp::~MessengerApp()
{
    disconnect(&m_state, nullptr, this, nullptr);
    disconnect(m_state.platform().lifecycle.get(), nullptr, this, nullptr);
    m_closeController.dispose();
}

QWidget *MessengerApp::viewWidget() const
{
    return m_root->body();
}

bool MessengerApp::event(QEvent *event)
{
    // Once the first frame is drawn, the application takes over closing the window. Its failure leaves the host
    // untold, which then closes the window by itself.
    if (event->type() == QEvent::Paint && !std::exchange(m_framed, true))
        QMetaObject::invokeMethod(this, [this] { m_closeController.start(); }, Qt::QueuedConnection);
    return Navigator::event(event);
}

void MessengerApp::update()
{
    if (!m_state.initialized() || m_state.switchingOrganization()) {
        if (m_view != View::Progress)
            show(View::Progress, progressView());
        return;
    }
    if (!m_state.user()) {
        if (m_view != View::SignIn)
            show(View::SignIn, new LoginPage(m_state));
        return;
    }
    // Another account, or the same person's membership in another organization, starts a home screen afresh.
    const auto user = m_state.userId();
    if (m_view != View::Home || user != m_homeUser) {
        m_homeUser = user;
        show(View::Home, new SignedInPage(m_state, m_closeController));
    }
}

void MessengerApp::show(View view, QWidget *widget)
{
    // The old view goes later: this may run inside one of its own handlers.
    if (auto *old = m_root->body())
        old->hide();
    m_view = view;
    m_root->setBody(widget);
}

void MessengerApp::lifecycleChanged(Lifecycle::State state)
{
    const bool foreground = state == Lifecycle::State::Resumed;
    m_state.callTracker().setAppForeground(foreground);
    if (!foreground || !m_state.api())
        return;
    // Each runs one at a time by itself; their failures are left to the next chance.
    if (const auto &sync = m_state.sync())
        sync->catchUp();
    m_state.refresh();
    m_state.outbox().flush();
}

} // namespace dravik
