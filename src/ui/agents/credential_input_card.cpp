/*
 * Fetches the credential form named by a chat message when its button is pressed, and opens the
 * answering dialog only if the form is for this conversation and user. One press runs from the
 * context check through the fetch to the dialog's end, with m_pressing turning away further
 * presses meanwhile.
 */
#include "ui/agents/credential_input_card.h"

#include "core/agents/secure_forms.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "ui/agents/credential_input_dialog.h"
#include "ui/agents/secure_form_context.h"
#include "ui/kit/button.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"

#include <QHBoxLayout>

namespace dravik {

CredentialInputCard::CredentialInputCard(AppState &state, SecureInputMessageBody body, QString conversationId,
                                         QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_body(std::move(body))
    , m_conversationId(std::move(conversationId))
    , m_button(new Button(kLabel, Button::Kind::Text, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    setAccessibleName(kLabel);
    m_button->setObjectName("credential-input-open");
    m_button->setLeadingIcon(Icon("lock-outline"));
    row->addWidget(m_button, 0, Qt::AlignLeft);
    connect(m_button, &Button::clicked, this, [this] { press(); });
}

Task<> CredentialInputCard::press()
{
    // The card's context ends with a deleted conversation, not with a hidden one.
    const auto context = SecureFormContext::capture(m_state, m_conversationId, SecureFormContext::Hidden::Allowed);
    if (m_pressing || !context.api || !isHumanUser(m_state))
        co_return;
    m_pressing = true;
    std::optional<CredentialForm> form;
    try {
        requireSecureInputTransport(*context.api);
        const QString requestId = m_body.requestId().value_or(QString());
        form = CredentialForm(co_await context.api->get(ApiPath("credential-inputs") / requestId));
    } catch (...) {
        // The context may have ended during the fetch, and then the error is not shown. The form
        // stays empty either way, so the dialog is skipped below.
        if (context.current())
            showError(*this, kUnavailable);
    }
    Navigator *navigator = Navigator::of(this);
    const bool forUs = form && form->conversationId() == m_conversationId && form->ownerId() == m_state.userId();
    // The context is asked again because the fetch took time, and its check goes along so that the
    // dialog can close itself when the context ends. Waiting here keeps the card busy while the
    // dialog is open.
    if (forUs && navigator && context.current())
        co_await settled(navigator->open(new CredentialInputDialog(m_state, context.api, *form, context.check())));
    m_pressing = false;
}

} // namespace dravik
