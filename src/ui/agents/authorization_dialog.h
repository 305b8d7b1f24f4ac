// The dialog in which a task session's owner decides an agent's request: deny, or allow once, for the task session
// or persistently. The decision is made once, with an id of the client's making, and after a failed or unconfirmed
// post only that same body is ever sent again. The dialog closes by itself within a second of the request or the
// session expiring, and at the application state's next change once the card's context has ended.
#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "base/task.h"
#include "core/agents/authorization_request.h"
#include "ui/agents/secure_form_context.h"
#include "ui/kit/dialog.h"

#include <memory>
#include <optional>

namespace dravik {

class Api;
class AppState;

class AuthorizationDialog : public Dialog {
    Q_OBJECT

public:
    static inline const QString kUnconfirmed = "决定未确认或已由其他设备处理。可重试同一决定，或关闭后刷新。";
    static constexpr int kWidth = 540;
    static constexpr Duration kExpiryCheck = 1s;

    AuthorizationDialog(AppState &state, std::shared_ptr<Api> api, AuthorizationRequestRecord request,
                        AuthorizationSessionRecord session, CurrencyCheck openerCurrent, QWidget *parent = nullptr);
    ~AuthorizationDialog() override;

    bool hasDecision() const { return m_decision.has_value(); }

private:
    struct Decision {
        QString scope;
        OrderedJson body;
    };

    std::shared_ptr<Api> m_api;
    AuthorizationRequestRecord m_request;
    AuthorizationSessionRecord m_session;
    CurrencyCheck m_openerCurrent;
    std::optional<Decision> m_decision;
    bool m_busy = false;
    Timer m_expiry;

    Button *m_close;
    QList<Button *> m_choices;
    Button *m_retry;

    bool current() const;
    QWidget *buildContent();
    void render();
    void invalidate();
    Task<> submit(QString scope);
};

} // namespace dravik
