// The application state's side of calls and notifications. It tracks the organization's calls: which one rings for
// the signed-in user and which have ended, told to the screens through callEvent(). It keeps the session's
// MessageNotifications, the push binding's error, whether the application is in the foreground, and the
// conversation a notification pointed to until the home screen takes it. It also answers the call-and-push
// channel, through which a native push or call service would talk to the application; the desktop has none.
//
// AppState calls incoming() and terminalCall() for call events, syncNotificationState() after a refresh's first
// phase and after events, onEvents() with each batch, forgetConversation() with a removed conversation,
// handleChannelCall() as the handler of the calls channel, and reset() when the session is released.
#pragma once

#include "base/async.h"
#include "core/records/call_record.h"
#include "core/records/conversation_record.h"
#include "core/records/event_record.h"
#include "core/state/message_notifications.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

namespace dravik {

class Api;
class AppState;

class CallTracker : public QObject {
    Q_OBJECT

public:
    static inline const QString kChannel = "com.quenlow.dravik/calls";

    explicit CallTracker(AppState &state);
    ~CallTracker() override;

    // Calls. `action` is "accept", "reject" or none.
    Task<> incoming(QString callId, std::optional<QString> action = std::nullopt);
    // Records the call as final for this session; the caller publishes.
    void terminalCall(const CallRecord &call);
    bool isCallTerminal(const QString &callId) const { return m_terminalCalls.contains(callId); }

    // Notifications.
    MessageNotifications *notifications() const { return m_notifications.get(); }
    Task<> initializeNotifications();
    Task<> syncNotificationState();
    void updateNotificationContext();
    bool appForeground() const { return m_appForeground; }
    void setAppForeground(bool foreground);
    Task<> registerPush(QString pushId);
    const std::optional<QString> &pushError() const { return m_pushError; }
    Task<bool> handleMessageNotification(QJsonObject payload);
    Task<bool> openNotificationConversation(QString conversationId);
    const std::optional<ConversationRecord> &pendingNotificationConversation() const { return m_pendingConversation; }
    // One-shot: the pending conversation is cleared whatever the answer.
    std::optional<ConversationRecord> takeNotificationConversation(const QString &conversationId);

    Task<QJsonValue> handleChannelCall(QString method, QJsonValue argument);
    void onEvents(const QList<EventRecord> &events);
    void forgetConversation(const QString &conversationId);
    void reset();

signals:
    void callEvent(const dravik::CallRecord &call);
    void notificationOpened(const dravik::ConversationRecord &conversation);

private:
    // One tracking of a call; only the latest attempt of a call applies its result.
    struct Attempt {
        std::shared_ptr<Api> client;
        quint64 generation = 0;
        QString callId;
        quint64 number = 0;
    };

    bool attemptCurrent(const Attempt &attempt) const;
    Task<> trackRinging(Attempt attempt, CallRecord call, std::optional<QString> action);
    bool endIfExpired(const CallRecord &call);
    void disposeNotifications();

    AppState &m_state;

    QSet<QString> m_terminalCalls;
    QHash<QString, quint64> m_callAttempts;

    std::unique_ptr<MessageNotifications> m_notifications;
    quint64 m_notificationSyncGeneration = 0;
    bool m_appForeground = true;
    std::optional<QString> m_pushError;

    std::optional<ConversationRecord> m_pendingConversation;
    std::weak_ptr<Api> m_pendingClient;
    quint64 m_pendingGeneration = 0;
    quint64 m_pendingAccessRevision = 0;
};

} // namespace dravik
