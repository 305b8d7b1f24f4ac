// The one guard of media work in a conversation: a snapshot of the session and of the conversation's access, taken
// when the work starts and asked after every wait whether the work may still touch the screen or the service. Once
// found out of date it stays so, even when every value later returns to what it was. Copies share that mark.
#pragma once

#include <QString>

#include <memory>

namespace dravik {

class Api;
class AppState;

class MediaAccess {
public:
    static inline const QString kUnavailableText = "当前账号或会话已不可用";

    // The state must outlive the snapshot.
    MediaAccess(const AppState &state, QString conversationId);

    const AppState &appState() const { return *m_state; }
    const QString &conversationId() const { return m_conversationId; }
    // The client of the moment of the snapshot; null when it is gone.
    std::shared_ptr<Api> api() const { return m_api.lock(); }

    bool current() const;
    // Fails with a StateError unless current.
    void check() const;

private:
    bool stillHolds() const;

    const AppState *m_state;
    std::weak_ptr<Api> m_api;
    QString m_userId;
    QString m_conversationId;
    quint64 m_sessionGeneration = 0;
    int m_accessVersion = 0;
    std::shared_ptr<bool> m_stale;
};

} // namespace dravik
