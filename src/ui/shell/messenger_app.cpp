#include "ui/shell/messenger_app.h"

#include "core/state/app_state.h"
#include "core/state/call_tracker.h"
#include "core/state/outbox.h"
#include "core/sync/event_sync.h"
#include "ui/home/home_page.h"
#include "ui/kit/page.h"
#include "ui/kit/progress.h"
#include "ui/shell/login_page.h"
#include "ui/shell/window_close_dialogs.h"

#include <QEvent>
#include <QVBoxLayout>

namespace dravik {
namespace {

Page *progressPage()
{
    auto *page = new Page;
    page->setObjectName("root-progress");
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->addWidget(new Spinner, 0, Qt::AlignCenter);
    page->setBody(body);
    return page;
}

} // namespace

MessengerApp::MessengerApp(AppState &state, QWidget *parent)
    : Navigator(parent)
    , m_state(state)
    , m_closeController(state.platform().channels, std::make_shared<NavigatorCloseDialogs>(this),
                        windowClosePreferenceFile(state.platform().folders.applicationSupport))
{
    setObjectName("root");
    setWindowTitle(kTitle);
    connect(&m_state, &AppState::changed, this, &MessengerApp::update);
    connect(m_state.platform().lifecycle.get(), &Lifecycle::changed, this, &MessengerApp::lifecycleChanged);
    update();
}

MessengerApp::~MessengerApp()
{
    disconnect(&m_state, nullptr, this, nullptr);
    disconnect(m_state.platform().lifecycle.get(), nullptr, this, nullptr);
    m_closeController.dispose();
    // The pages go while the avatar cache that they draw from is still there.
    const auto shown = entries();
    for (Entry *entry : shown)
        delete entry;
}

Entry *MessengerApp::viewPage() const
{
    const auto shown = entries();
    return shown.isEmpty() ? nullptr : shown.first();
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
            show(View::Progress, progressPage());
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
        show(View::Home, new HomePage(m_state, &m_closeController));
    }
}

void MessengerApp::show(View view, Entry *page)
{
    m_view = view;
    replaceFirst(page);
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
