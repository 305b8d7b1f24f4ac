// The card of an agent's secure-input request in the chat: its title, and one button whose label follows the
// request's state on the service, read again every 5 s while the request is in flight. The button opens the dialog
// in which the person answers, or, for a request that has ended, reads its state once more.
#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "core/records/message_bodies.h"
#include "ui/agents/secure_form_context.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace dravik {

class Api;
class AppState;
class Button;
class Label;

// The label of a request's state; "打开安全表单" for pending, none or an unknown state.
QString secureStateLabel(const std::optional<QString> &state);

class SecureInputCard : public QWidget {
    Q_OBJECT

public:
    static inline const QString kDefaultTitle = "安全输入";
    static inline const QString kLoading = "正在读取…";
    static inline const QString kOpenError = "无法打开安全表单，请刷新后重试";
    static inline const QString kUnverified = "安全宿主身份未验证，暂时无法输入";
    static constexpr Duration kPollInterval = 5s;

    SecureInputCard(std::shared_ptr<Api> api, SecureInputMessageBody body, QString conversationId, AppState &state,
                    QWidget *parent = nullptr);

    const std::optional<QString> &requestState() const { return m_requestState; }

private:
    std::shared_ptr<Api> m_api;
    SecureInputMessageBody m_body;
    QString m_conversationId;
    AppState &m_state;
    SecureFormContext m_context;
    std::optional<QString> m_requestState;
    bool m_loading = false;
    QString m_error;
    Timer m_poll;

    Button *m_button;
    Label *m_errorLabel;

    bool current() const { return m_context.current(); }
    bool accepts(const QJsonObject &reply) const;
    Task<QJsonObject> read();
    void render();
    Task<> refresh();
    Task<> open();
};

} // namespace dravik
