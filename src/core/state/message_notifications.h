// A session's notifications: the device's push binding on the service, the error text the settings page shows,
// and the read state of every conversation, prepared for a native notification service. The desktop has no such
// service, so the native half does nothing there; the binding is still read from the service.
//
// Every operation first checks that the session it was made for is still in place: an object whose session has
// gone stays inert until it is disposed.
#pragma once

#include "base/async.h"
#include "core/records/event_record.h"

#include <functional>
#include <memory>

namespace dravik {

class Api;

class MessageNotifications : public QObject {
    Q_OBJECT

public:
    struct ConversationState {
        QString conversationId;
        qint64 readSeq = 0;
        int unreadCount = 0;

        friend bool operator==(const ConversationState &, const ConversationState &) = default;
    };

    // What a native notification service is handed.
    struct State {
        QList<ConversationState> conversations;
        QString activeConversationId;
        bool foreground = true;
    };

    MessageNotifications(std::shared_ptr<Api> api, std::function<bool()> isCurrent, QString organizationId,
                         QString userId);

    const QString &organizationId() const { return m_organizationId; }
    const QString &userId() const { return m_userId; }
    bool current() const { return !m_disposed && m_isCurrent(); }
    bool disposed() const { return m_disposed; }
    const QString &bindingId() const { return m_bindingId; }
    const QJsonObject &serverState() const { return m_serverState; }
    const QJsonObject &nativeState() const { return m_nativeState; }
    const std::optional<QString> &error() const { return m_error; }
    const State &state() const { return m_state; }

    // Only one runs at a time; a second call shares it.
    Task<> initialize();
    // What the settings page runs when it loads.
    Task<> refresh();
    Task<> refreshServer();
    Task<> refreshNative();
    Task<> syncPreference();
    Task<> registerPush(QString pushId);

    void updateContext(const QString &activeConversationId, bool foreground);
    Task<> updateState(QString activeConversationId, QList<ConversationState> conversations, bool foreground);
    // The native service's hook for new events.
    void onEvents(const QList<EventRecord> &events);
    void dispose();

signals:
    void changed();

private:
    Task<> runInitialization();
    Task<> refreshInOrder();
    void handOver();

    std::shared_ptr<Api> m_api;
    std::function<bool()> m_isCurrent;
    QString m_organizationId;
    QString m_userId;
    bool m_disposed = false;
    QString m_bindingId;
    QJsonObject m_serverState;
    QJsonObject m_nativeState;
    std::optional<QString> m_error;
    State m_state;
    std::optional<Task<>> m_initializing;
};

} // namespace dravik
