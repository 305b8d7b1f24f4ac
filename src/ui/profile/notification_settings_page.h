// The state of message notifications on this device: the in-app unread count, background push (never available on
// the desktop) and the notification state's error. The page keeps the notification state of the session it was
// opened in, and once that session has gone it only says so.
#pragma once

#include "base/task.h"
#include "ui/kit/page.h"

#include <QPointer>

namespace dravik {

class AppState;
class IconButton;
class Label;
class MessageNotifications;
class ProgressBar;

class NotificationSettingsPage : public Page {
    Q_OBJECT

public:
    explicit NotificationSettingsPage(AppState &state, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    // The error line as it shows, empty when none.
    QString errorLine() const;
    // Whether the page says that the session it was opened in has gone.
    bool showsStale() const;

    Task<> load();

private:
    bool usable() const;
    void updateNow();

    AppState &m_state;
    bool m_took = false;
    // What was taken was a notification state, not nothing.
    bool m_tookState = false;
    QPointer<MessageNotifications> m_notifications;
    bool m_loading = false;
    std::optional<QString> m_error;

    IconButton *m_refresh;
    ProgressBar *m_progress;
    Label *m_unread;
    Label *m_errorLine;
    Label *m_stale;
};

} // namespace dravik
