#include "ui/agents/secure_input_auto_prompt.h"

#include "base/errors.h"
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

bool isRequestId(const QJsonValue &value)
{
    static const QRegularExpression pattern("\\A[a-f0-9]{32}\\z");
    return value.isString() && pattern.match(value.toString()).hasMatch();
}

Entry *entryHolding(const QWidget *widget)
{
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *entry = qobject_cast<Entry *>(parent))
            return entry;
    }
    return nullptr;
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
    setFixedHeight(0);
    connect(&m_state, &AppState::changed, this, &SecureInputAutoPrompt::schedule);
    connect(&m_window, &MessageWindow::changed, this, &SecureInputAutoPrompt::schedule);
    if (const auto &lifecycle = m_state.platform().lifecycle) {
        connect(lifecycle.get(), &Lifecycle::changed, this, [this](Lifecycle::State now) {
            if (now == Lifecycle::State::Resumed)
                schedule();
        });
    }
    schedule();
}

SecureInputAutoPrompt::~SecureInputAutoPrompt()
{
    *m_alive = false;
    emit changed();
}

void SecureInputAutoPrompt::schedule()
{
    if (m_scheduled)
        return;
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
    Entry *entry = entryHolding(this);
    Navigator *navigator = Navigator::of(this);
    return entry && navigator && navigator->top() == entry;
}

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
    if (message.conversationId() != m_conversationId || message.kind() != kSecureInputKind ||
        message.senderKind() != kAgentSender || message.senderId() == m_state.userId())
        return std::nullopt;
    const QJsonValue body = message.json().value("body");
    if (!body.isObject() || !isRequestId(body.toObject().value("request_id")))
        return std::nullopt;
    const SecureInputMessageBody secure(body.toObject());
    return Offer{.requestId = *secure.requestId(),
                 .credentialForm = secure.protocolVersion() == SecureInputMessageBody::kCredentialFormProtocol};
}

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
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        const auto found = qualifying(*message);
        if (!found || !m_state.directory().offerSecurePrompt(m_conversationId, found->requestId))
            continue;
        m_showing = true;
        const bool opened = co_await present(*found, context);
        endShowing();
        if (opened) {
            schedule();
            co_return;
        }
        if (!passCurrent(context) || !onTop() || !foreground())
            co_return;
    }
}

Task<bool> SecureInputAutoPrompt::present(Offer offer, SecureFormContext context)
{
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
            co_return false;
        if (passCurrent(context))
            forget();
        co_return true;
    } catch (...) {
        if (passCurrent(context))
            forget();
        co_return true;
    }
    if (!passCurrent(context) || !foreground() || !onTop()) {
        forget();
        co_return true;
    }
    const QString state = reply.value("state").toString();
    const bool matches = reply.value("id") == offer.requestId && reply.value("conversation_id") == m_conversationId &&
                         reply.value("broker_verified") == true && state == secure_state::kPending &&
                         (!offer.credentialForm || reply.value("owner_id") == m_state.userId());
    if (!matches)
        co_return false;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return true;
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
    co_await settled(navigator->open(dialog));
    co_return true;
}

} // namespace dravik
