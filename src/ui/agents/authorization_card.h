// The card of an agent's request for permission in the chat: the operation it wants to perform, as the agent's
// host digested it, and the request's state, read again every 5 s while the outcome is open. The session's owner
// opens the decision dialog from it. A reply whose operation does not match its digest, or that belongs to another
// request, session or conversation, is refused as a whole. Only the latest read applies.
#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "core/agents/authorization_request.h"
#include "ui/agents/secure_form_context.h"

#include <QWidget>

#include <optional>

namespace dravik {

class AppState;
class Button;
class Label;

class AuthorizationCard : public QWidget {
    Q_OBJECT

public:
    static inline const QString kLoading = "正在读取…";
    static inline const QString kChanged = "授权内容已改变";
    static inline const QString kReadFailed = "无法读取授权状态，请刷新";
    static constexpr Duration kPollInterval = 5s;
    // A card, not a line: its buttons and texts have room beside each other.
    static constexpr int kLeastWidth = 240;

    AuthorizationCard(AppState &state, QString conversationId, QString requestId, QWidget *parent = nullptr);

    const std::optional<AuthorizationRequestRecord> &request() const { return m_request; }
    bool isPolling() const { return m_poll.isActive(); }
    // How many reads have come back, whether they applied or not.
    int readsAnswered() const { return m_readsAnswered; }

private:
    AppState &m_state;
    QString m_conversationId;
    QString m_requestId;
    SecureFormContext m_context;
    std::optional<AuthorizationRequestRecord> m_request;
    std::optional<AuthorizationSessionRecord> m_session;
    QString m_error;
    bool m_busy = false;
    quint64 m_readRevision = 0;
    int m_readsAnswered = 0;
    Timer m_poll;

    Label *m_display;
    Label *m_stateLabel;
    Button *m_decide;
    Button *m_errorButton;

    bool current() const { return m_context.current(); }
    bool ownsSession() const;
    void render();
    Task<> refresh();
    Task<QJsonObject> finishedRead(Task<QJsonObject> read);
    Task<> decide();
};

} // namespace dravik
