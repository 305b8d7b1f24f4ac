// The root of the window: one navigator whose first page is what the application state calls for — a progress ring
// until it is initialized and while an organization switch runs, the sign-in screen when nobody is signed in, and
// otherwise the home screen of the signed-in user, built anew for each user. Whatever was opened above the first page
// stays on top. It follows the window's lifecycle, catching up when the user comes back, and owns what lives as long
// as the window: the window-close controller, which it starts after the first frame.
#pragma once

#include "core/shell/window_close.h"
#include "platform/lifecycle.h"
#include "ui/kit/navigator.h"

namespace dravik {

class AppState;

class MessengerApp : public Navigator {
    Q_OBJECT

public:
    static inline const QString kTitle = "维岚 · 数字员工通信";

    enum class View { None, Progress, SignIn, Home };

    // The preference of the close controller is kept in the platform's application-support folder.
    explicit MessengerApp(AppState &state, QWidget *parent = nullptr);
    ~MessengerApp() override;

    View view() const { return m_view; }
    // The first page, which shows the view.
    Entry *viewPage() const;
    WindowCloseController &closeController() { return m_closeController; }

protected:
    bool event(QEvent *event) override;

private:
    AppState &m_state;
    WindowCloseController m_closeController;
    View m_view = View::None;
    QString m_homeUser;
    bool m_framed = false;

    void update();
    void show(View view, Entry *page);
    void lifecycleChanged(Lifecycle::State state);
};

} // namespace dravik
