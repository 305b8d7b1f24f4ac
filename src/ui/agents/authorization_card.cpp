/*
 * Reads an authorization request with its session, checks that the two belong together and to this
 * conversation, and offers the decision to the session's owner. refresh() stores the pair in
 * m_request and m_session and polls while the state is open. The card sends no decision itself:
 * decide() opens a dialog with the stored pair and reads again once it has closed.
 */
#include "ui/agents/authorization_card.h"

#include "core/agents/authorization_fields.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "core/state/session_guard.h"
#include "ui/agents/authorization_dialog.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"

#include <QVBoxLayout>

namespace dravik {

namespace {

// Approved counts as open as well as pending, so the card goes on following a request after its
// approval until another state ends the polling.
bool isOpen(const QString &state)
{
    return state == "pending" || state == "approved";
}

} // namespace

AuthorizationCard::AuthorizationCard(AppState &state, QString conversationId, QString requestId, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_conversationId(std::move(conversationId))
    , m_requestId(std::move(requestId))
    , m_context(SecureFormContext::capture(state, m_conversationId, SecureFormContext::Hidden::Allowed))
    , m_display(new Label({}, theme::TextStyle::Body))
    , m_stateLabel(new Label(kLoading, theme::TextStyle::Body))
    , m_decide(new Button("查看并决定", Button::Kind::Text))
    , m_errorButton(new Button({}, Button::Kind::Text))
{
    setMinimumWidth(kLeastWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapSmall);
    auto *title = new Label("操作与凭据使用授权", theme::TextStyle::BodyStrong);
    title->setWrapping(true);
    column->addWidget(title);
    m_display->setObjectName("authorization-display");
    m_display->setWrapping(true);
    column->addWidget(m_display);
    m_stateLabel->setObjectName("authorization-state");
    m_stateLabel->setColor(theme::kSecondaryText);
    column->addWidget(m_stateLabel);
    m_decide->setObjectName("authorization-decide");
    m_decide->setDense(true);
    column->addWidget(m_decide, 0, Qt::AlignLeft);
    m_errorButton->setObjectName("authorization-error");
    m_errorButton->setDense(true);
    column->addWidget(m_errorButton, 0, Qt::AlignLeft);
    connect(m_decide, &QAbstractButton::clicked, this, [this] { decide(); });
    connect(m_errorButton, &QAbstractButton::clicked, this, [this] { refresh(); });
    render();
    refresh();
}

// Without a loaded session nobody is the owner, so the button stays hidden until a read has
// succeeded.
bool AuthorizationCard::ownsSession() const
{
    return m_session && m_session->ownerId() == m_state.userId();
}

void AuthorizationCard::render()
{
    m_display->setVisible(m_request.has_value());
    m_display->setText(m_request ? m_request->operation().display() : QString());
    m_stateLabel->setText(m_request ? authorizationStateLabel(m_request->state()) : kLoading);
    // The button needs both a pending request and the owner. An approved request is still polled
    // but can't be decided again here.
    m_decide->setVisible(m_request && m_request->state() == "pending" && ownsSession());
    m_decide->setEnabled(!m_busy);
    m_errorButton->setVisible(!m_error.isEmpty());
    m_errorButton->setLabel(m_error);
}

Task<> AuthorizationCard::refresh()
{
    m_poll.stop();
    // A later call raises the number, so an earlier read that finishes afterwards sees the
    // difference and drops its answer or its error.
    const quint64 revision = ++m_readRevision;
    const auto api = m_context.api;
    try {
        requireClient(api);
        const AuthorizationRequestReply reply(
            co_await finishedRead(api->get(ApiPath("authorization-requests") / m_requestId)));
        const auto found = reply.request();
        const auto foundSession = reply.session();
        if (!found || !foundSession)
            throw FormatError(kChanged);
        if (!current() || revision != m_readRevision)
            co_return;
        const AuthorizationRequestRecord &request = *found;
        const AuthorizationSessionRecord &session = *foundSession;
        // The ids must tie the request, the session and this conversation together. The digest is
        // computed anew from the operation's JSON and must equal the one in the request, so the
        // text on the card belongs to the operation that the digest covers. A mismatch ends in the
        // catch below, and the new pair isn't stored.
        if (request.id() != m_requestId || session.conversationId() != m_conversationId ||
            request.authorizationSessionId() != session.id() ||
            operationDigest(request.operation().json()) != request.operationDigest())
            throw FormatError(kChanged);
        m_request = request;
        m_session = session;
        m_error.clear();
        render();
        if (isOpen(request.state()))
            m_poll.start(kPollInterval, [this] { refresh(); });
    } catch (...) {
        if (!current() || revision != m_readRevision)
            co_return;
        // The last good request and session stay in place, unlike the error, which is replaced.
        // Polling remains stopped until refresh() is called again, for example by the error
        // button.
        m_error = kReadFailed;
        render();
    }
}

// Counts a read once it has ended, by a value or an exception. The guard is a local of this
// coroutine, so it goes out of scope before refresh() gets the outcome, and reads that refresh()
// then drops as stale are counted too.
Task<QJsonObject> AuthorizationCard::finishedRead(Task<QJsonObject> read)
{
    const auto counted = finally(this, [this] { ++m_readsAnswered; });
    co_return co_await read;
}

Task<> AuthorizationCard::decide()
{
    // The conditions behind the button's visibility are checked again, because the session or the
    // user may have changed since the last render(). The dereferences below rely on both records
    // being present.
    if (!current() || !m_request || !m_session || !ownsSession() || !isHumanUser(m_state) || m_busy)
        co_return;
    Navigator *navigator = Navigator::of(this);
    // Leaving before m_busy is set keeps the button usable when the card isn't inside a navigator.
    if (!navigator)
        co_return;
    m_busy = true;
    render();
    auto *dialog = new AuthorizationDialog(m_state, m_context.api, *m_request, *m_session, m_context.check());
    co_await settled(navigator->open(dialog));
    m_busy = false;
    render();
    // The dialog's outcome isn't used here; the new read tells what became of the request.
    co_await refresh();
}

} // namespace dravik
