// Offers an agent's secure form by itself: sitting in the chat's composer, it watches the chat's messages, the
// application state and whether the window is in the foreground, and opens the newest secure-input form that an
// agent asked of the person in this conversation and that was not offered yet in this session. One form at a time,
// only while the person looks at this chat in the foreground; a form closed unanswered is not offered again until
// the next sign-in, while its card in the chat stays available.
#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "core/records/message_record.h"
#include "ui/agents/secure_form_context.h"

#include <QWidget>

#include <memory>

namespace dravik {

class AppState;
class MessageWindow;

class SecureInputAutoPrompt : public QWidget {
    Q_OBJECT

public:
    SecureInputAutoPrompt(AppState &state, QString conversationId, MessageWindow &window, QWidget *parent = nullptr);
    // An open form closes with it.
    ~SecureInputAutoPrompt() override;

    // Asks for one pass after the current turn of the event loop; bursts of triggers make one pass.
    void schedule();
    bool showing() const { return m_showing; }

signals:
    // Open forms hear this and check whether they are still current.
    void changed();

private:
    struct Offer {
        QString requestId;
        bool credentialForm = false;
    };

    AppState &m_state;
    QString m_conversationId;
    MessageWindow &m_window;
    bool m_scheduled = false;
    bool m_showing = false;
    bool m_again = false;
    Timer m_frame;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    bool foreground() const;
    bool onTop() const;
    bool passCurrent(const SecureFormContext &context) const;
    std::optional<Offer> qualifying(const MessageRecord &message) const;
    void endShowing();
    Task<> offer();
    // Whether the form was opened; false when the reply did not qualify and the walk goes on.
    Task<bool> present(Offer offer, SecureFormContext context);
};

} // namespace dravik
