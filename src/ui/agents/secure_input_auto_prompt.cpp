/*
 * Turns changes in the state, the messages and the lifecycle into passes that look for a secure
 * form to open. The triggers meet in schedule, which starts a timer unless a pass is already due
 * or a form is being shown. A pass walks the messages from the end of the list, claims a request
 * with the directory, fetches it and opens its dialog. Since the session can change during each
 * wait, the captured context, the foreground and the top entry are checked again before going on.
 * After a form has closed, another pass is scheduled.
 */
#include "ui/agents/secure_input_auto_prompt.h"

#include "base/errors.h"
#include "core/agents/secure_form_records.h"
#include "core/api/api.h"
#include "core/records/message_bodies.h"
#include "core/state/app_state.h"
#include "core/state/directory.h"
#include "platform/lifecycle.h"
#include "ui/agents/credential_input_dialog.h"
#include "ui/agents/secure_input_dialog.h"
#include "ui/chat/message_window.h"
#include "ui/kit/navigator.h"

#include <QRegularExpression>

namespace dravik {

namespace {

const QString kSecureInputKind = "secure_input";
const QString kAgentSender = "agent";
constexpr Duration kNextTurn = 0ms;

bool isRequestId(const std::optional<QString> &value)
{
    // The id becomes part of a request path, so exactly 32 lowercase hex digits pass; 31 digits or
    // a capital A fail. The anchors cover the whole text, where "$" would also accept a line break
    // at the end.
    static const QRegularExpression pattern("\\A[a-f0-9]{32}\\z");
    return value && pattern.match(*value).hasMatch();
}

// The form is still the one the message offered: this conversation's, vouched for by the service, and waiting.
template <class Form>
bool waitingHere(const Form &form, const QString &requestId, const QString &conversationId)
{
    return form.id() == requestId && form.conversationId() == conversationId && form.brokerVerified() &&
           form.state() == secure_state::kPending;
}

} // namespace

SecureInputAutoPrompt::SecureInputAutoPrompt(AppState &state, QString conversationId, MessageWindow &window,
                                             QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_conversationId(std::move(conversationId))
    , m_window(window)
{
    setObjectName("secure-input-auto-prompt");
    // The widget takes no height in the composer. It is a widget so that its place in the tree
    // tells which navigator and entry it belongs to.
    setFixedHeight(0);
    connect(&m_state, &AppState::changed, this, &SecureInputAutoPrompt::schedule);
    connect(&m_window, &MessageWindow::changed, this, &SecureInputAutoPrompt::schedule);
    if (const auto &lifecycle = m_state.platform().lifecycle) {
        connect(lifecycle.get(), &Lifecycle::changed, this, [this](Lifecycle::State now) {
            if (now == Lifecycle::State::Resumed)
                schedule();
        });
    }
    // Looks at the messages already there, without waiting for a first change.
    schedule();
}

SecureInputAutoPrompt::~SecureInputAutoPrompt()
{
    *m_alive = false;
    // Sent after the flag has fallen, so that a form hearing it finds its check false and closes.
    // The check reads the flag first and so never touches this object once it is gone.
    emit changed();
}

void SecureInputAutoPrompt::schedule()
{
    if (m_scheduled)
        return;
    // Triggers that arrive while a form is fetched or open are folded into one flag, which
    // endShowing turns into a single new pass.
    if (m_showing) {
        m_again = true;
        return;
    }
    m_scheduled = true;
    m_frame.start(kNextTurn, [this] {
        m_scheduled = false;
        offer();
    });
}

bool SecureInputAutoPrompt::foreground() const
{
    const auto &lifecycle = m_state.platform().lifecycle;
    return !lifecycle || lifecycle->state() == Lifecycle::State::Resumed;
}

bool SecureInputAutoPrompt::onTop() const
{
    // The chat may be a page of its own or stand inside the home page: either way within the entry on top.
    Navigator *navigator = Navigator::of(this);
    Entry *top = navigator ? navigator->top() : nullptr;
    return top && top->isAncestorOf(this);
}

// Asks for more than the context does: the conversation must also still be in the state's list.
bool SecureInputAutoPrompt::passCurrent(const SecureFormContext &context) const
{
    if (!context.current())
        return false;
    const auto &conversations = m_state.conversations();
    return std::any_of(conversations.begin(), conversations.end(), [this](const ConversationRecord &conversation) {
        return conversation.id() == m_conversationId;
    });
}

std::optional<SecureInputAutoPrompt::Offer> SecureInputAutoPrompt::qualifying(const MessageRecord &message) const
{
    // The cheap tests come first, and the body is parsed only for an agent's message of the right
    // kind in this conversation that the user did not send.
    if (message.conversationId() != m_conversationId || message.kind() != kSecureInputKind ||
        message.senderKind() != kAgentSender || message.senderId() == m_state.userId())
        return std::nullopt;
    if (!message.hasBody())
        return std::nullopt;
    const SecureInputMessageBody secure(message.body().json());
    if (!isRequestId(secure.requestId()))
        return std::nullopt;
    return Offer{.requestId = *secure.requestId(),
                 .credentialForm = secure.protocolVersion() == SecureInputMessageBody::kCredentialFormProtocol};
}

// The showing flag must fall first, or schedule would only set m_again once more and no pass would
// start.
void SecureInputAutoPrompt::endShowing()
{
    m_showing = false;
    if (std::exchange(m_again, false))
        schedule();
}

Task<> SecureInputAutoPrompt::offer()
{
    if (m_showing || !isHumanUser(m_state) || !onTop() || !foreground())
        co_return;
    const auto context = SecureFormContext::capture(m_state, m_conversationId);
    if (!passCurrent(context))
        co_return;
    // A copy: the window may change while a form is fetched.
    const QList<MessageRecord> messages = m_window.messages();
    // Walks backwards, so the message at the end of the list is offered first.
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        const auto found = qualifying(*message);
        // The directory is asked last, so that only a request that qualifies is claimed. One it
        // turns down is skipped and the walk goes on to older messages.
        if (!found || !m_state.directory().offerSecurePrompt(m_conversationId, found->requestId))
            continue;
        // Set before the wait, so that a trigger during the fetch cannot start a second pass.
        m_showing = true;
        const Outcome outcome = co_await present(*found, context);
        endShowing();
        // Once a form has closed, the next one that still waits is offered.
        if (outcome == Outcome::Shown)
            schedule();
        // Only a passed request leads on to older messages, and only if nothing lapsed meanwhile.
        // If the newest request answers 404, the one before it is tried in this same pass; after a
        // form was shown, the scheduled pass takes over.
        if (outcome != Outcome::Passed || !passCurrent(context) || !onTop() || !foreground())
            co_return;
    }
}

Task<SecureInputAutoPrompt::Outcome> SecureInputAutoPrompt::present(Offer offer, SecureFormContext context)
{
    // Gives the claim back, so that a later pass can offer this request again. The generation ties
    // it to the session in which it was claimed.
    const auto forget = [&] {
        m_state.directory().retrySecurePrompt(m_conversationId, offer.requestId, context.generation);
    };
    const ApiPath path = ApiPath(offer.credentialForm ? "credential-inputs" : "secure-inputs") / offer.requestId;
    QJsonObject reply;
    try {
        reply = co_await context.api->get(path);
    } catch (const ApiException &refused) {
        // A request that is gone or not ours stays offered, so that it does not hold back older forms.
        if (refused.status() == 403 || refused.status() == 404)
            co_return Outcome::Passed;
        if (passCurrent(context))
            forget();
        co_return Outcome::Ended;
    } catch (...) {
        if (passCurrent(context))
            forget();
        co_return Outcome::Ended;
    }
    // The person may have left the chat while the reply was on its way. Nothing is opened then,
    // and the request is offered again on a later pass.
    if (!passCurrent(context) || !foreground() || !onTop()) {
        forget();
        co_return Outcome::Ended;
    }
    bool matches = false;
    if (offer.credentialForm) {
        const CredentialForm form(reply);
        // A credential form must also belong to this user.
        matches = waitingHere(form, offer.requestId, m_conversationId) && form.ownerId() == m_state.userId();
    } else {
        matches = waitingHere(SecureInputRequest(reply), offer.requestId, m_conversationId);
    }
    // The claim is kept, so a form that is no longer pending is not fetched again on each trigger.
    if (!matches)
        co_return Outcome::Passed;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return Outcome::Ended;
    // The form lasts as long as the pass would: while this prompt exists and its context holds.
    const CurrencyCheck check = [alive = m_alive, context, this] { return *alive && passCurrent(context); };
    Dialog *dialog = nullptr;
    if (offer.credentialForm) {
        auto *credential = new CredentialInputDialog(m_state, context.api, CredentialForm(reply), check);
        connect(this, &SecureInputAutoPrompt::changed, credential, &CredentialInputDialog::invalidate);
        dialog = credential;
    } else {
        auto *secure = new SecureInputDialog(context.api, SecureInputRequest(reply), check, &m_state);
        connect(this, &SecureInputAutoPrompt::changed, secure, &SecureInputDialog::invalidated);
        dialog = secure;
    }
    // Waiting here keeps m_showing set until the dialog has closed, which is what limits the
    // prompt to one form at a time.
    co_await settled(navigator->open(dialog));
    co_return Outcome::Shown;
}

} // namespace dravik
