// The card of an agent's credential form in the chat: one button that fetches the form from the service and opens
// the dialog in which the person answers it, when the form belongs to this conversation and to this person.
#pragma once

#include "base/task.h"
#include "core/records/message_bodies.h"

#include <QWidget>

namespace dravik {

class AppState;
class Button;

class CredentialInputCard : public QWidget {
    Q_OBJECT

public:
    static inline const QString kLabel = "安全连接与认证";
    static inline const QString kUnavailable = "安全表单不可用，请刷新状态";

    CredentialInputCard(AppState &state, SecureInputMessageBody body, QString conversationId,
                        QWidget *parent = nullptr);

    // A press is fetching its form, or the form's dialog is open.
    bool busy() const { return m_pressing; }

private:
    AppState &m_state;
    SecureInputMessageBody m_body;
    QString m_conversationId;
    Button *m_button;
    bool m_pressing = false;

    Task<> press();
};

} // namespace dravik
