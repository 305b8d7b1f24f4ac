/*
 * Shows a request's state on a button and keeps it up to date by reading it from the service. Two
 * coroutines share m_requestState: refresh polls quietly while the request is in flight, and open
 * reads once more on a click, reports failures and may run the dialog. Both test the captured
 * context and the reply's ids after their wait, before they take over a state. What they change
 * becomes visible through render.
 */
#include "ui/agents/secure_input_card.h"

#include "core/api/api.h"
#include "core/state/app_state.h"
#include "ui/agents/secure_input_dialog.h"
#include "ui/kit/button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

QString secureStateLabel(const std::optional<QString> &state)
{
    static const QHash<QString, QString> labels{
        {secure_state::kSubmitted, "已提交，等待处理"}, {secure_state::kConsuming, "已领取，等待执行回执"},
        {secure_state::kCompleted, "已完成"},           {secure_state::kFailed, "执行失败"},
        {secure_state::kCancelled, "已撤销"},           {secure_state::kExpired, "已过期"},
    };
    return labels.value(state.value_or(QString()), "打开安全表单");
}

namespace {

bool isInFlight(const std::optional<QString> &state)
{
    return state == secure_state::kPending || state == secure_state::kSubmitted || state == secure_state::kConsuming;
}

// Narrower than isInFlight: a request being consumed is still polled, but there is nothing left to
// answer or cancel, so a click only updates its label.
bool opensDialog(const std::optional<QString> &state)
{
    return state == secure_state::kPending || state == secure_state::kSubmitted;
}

} // namespace

SecureInputCard::SecureInputCard(std::shared_ptr<Api> api, SecureInputMessageBody body, QString conversationId,
                                 AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_api(std::move(api))
    , m_body(std::move(body))
    , m_conversationId(std::move(conversationId))
    , m_state(state)
    , m_context(SecureFormContext::capture(state, m_conversationId))
    , m_button(new Button({}, Button::Kind::Text, this))
    , m_errorLabel(new Label({}, theme::TextStyle::Caption, this))
{
    // The card belongs to the client that rendered its message.
    m_context.api = m_api;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapSmall);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(theme::kGap);
    auto *key = new IconView(Icon("key-outline"), theme::kIconSize);
    key->setColor(theme::kPrimary);
    heading->addWidget(key, 0, Qt::AlignTop);
    const QString title = m_body.title();
    auto *titleLabel = new Label(title.isEmpty() ? kDefaultTitle : title, theme::TextStyle::BodyStrong);
    titleLabel->setWrapping(true);
    heading->addWidget(titleLabel, 1);
    column->addLayout(heading);
    m_button->setObjectName("secure-input-open");
    m_button->setDense(true);
    column->addWidget(m_button, 0, Qt::AlignLeft);
    m_errorLabel->setObjectName("secure-input-error");
    m_errorLabel->setColor(theme::kError);
    m_errorLabel->setWrapping(true);
    column->addWidget(m_errorLabel);
    connect(m_button, &Button::clicked, this, [this] { open(); });
    // Gives the button its label at once; the first read fills in the real state later.
    render();
    refresh();
}

void SecureInputCard::render()
{
    m_button->setLabel(m_loading ? kLoading : secureStateLabel(m_requestState));
    // While loading the button is disabled, and this lasts as long as the dialog is open, because
    // open clears the flag only at its end.
    m_button->setEnabled(!m_loading);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
}

// Both ids must match, so that a reply about another request or conversation never changes this
// card.
bool SecureInputCard::accepts(const QJsonObject &reply) const
{
    const SecureInputRequest request(reply);
    return request.id() == m_body.requestId() && request.conversationId() == m_conversationId;
}

Task<QJsonObject> SecureInputCard::read()
{
    co_return co_await m_api->get(ApiPath("secure-inputs") / m_body.requestId().value_or(QString()));
}

Task<> SecureInputCard::refresh()
{
    // The timer is started again only after a reply was accepted, so these reads follow one
    // another and do not overlap.
    m_poll.stop();
    if (!m_api)
        co_return;
    try {
        const QJsonObject reply = co_await read();
        // Returning here also ends the polling, since no new timer is started.
        if (!current() || !accepts(reply) || !SecureInputRequest(reply).brokerVerified())
            co_return;
        m_requestState = SecureInputRequest(reply).state();
        render();
        // A submitted request is read again after 5 s; once a read says completed, failed,
        // cancelled or expired, the polling stops.
        if (isInFlight(m_requestState))
            m_poll.start(kPollInterval, [this] { refresh(); });
    } catch (...) {
        // Polling ends quietly; the button reads the state again.
    }
}

Task<> SecureInputCard::open()
{
    // The loading flag turns away a second click while a read or the dialog is under way.
    if (!current() || m_loading)
        co_return;
    m_loading = true;
    m_error.clear();
    render();
    try {
        const QJsonObject reply = co_await read();
        // Thrown only to reach the handler below, so a reply that does not match shows the same
        // error as a failed read.
        if (!accepts(reply))
            throw StateError(kOpenError);
        const SecureInputRequest request(reply);
        // When the context lapsed during the read, neither branch runs: the button comes back
        // without an error and no dialog opens.
        if (current() && !request.brokerVerified()) {
            m_error = kUnverified;
        } else if (current()) {
            m_requestState = request.state();
            render();
            Navigator *navigator = Navigator::of(this);
            if (opensDialog(m_requestState) && navigator) {
                auto *dialog = new SecureInputDialog(m_api, request, m_context.check(), &m_state);
                const QVariant result = co_await navigator->open(dialog);
                // The dialog ends with a string after a submit or a cancel that went through. With
                // another result the state read before stays.
                if (result.typeId() == QMetaType::QString)
                    m_requestState = result.toString();
            }
        }
    } catch (...) {
        m_error = kOpenError;
    }
    m_loading = false;
    render();
}

} // namespace dravik
