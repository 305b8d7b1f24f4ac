/*
 * Lays out one authorization request with a button per scope and posts the owner's choice. A press
 * reaches submit, which fixes the body in m_decision, posts it and finishes the dialog with true
 * on success. After a failure m_decision stays, and render swaps the choices for the retry button.
 * Meanwhile the timer and the application state's changes run invalidate, which can finish the
 * dialog during a post, so submit asks isFinished again after its await.
 */
#include "ui/agents/authorization_dialog.h"

#include "base/clock.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "ui/agents/form_pane.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"

#include <QVBoxLayout>

namespace dravik {

namespace {

const QString kScopes =
    "本次：仅此逻辑操作一次。\n本次会话：仅当前任务、同一资源版本与相同参数；会话结束或到期即失效。\n"
    "一直允许：仅此员工、设备、资源版本、动作与相同参数，撤销前可跨任务使用。";
const QString kNote = "保存连接不自动授予使用权。批准不表示操作已执行，可在“连接与授权”撤销后续使用。";

// A missing or invalid time counts as past, so a record without an expiry makes current() false
// instead of lasting for ever.
bool later(const std::optional<QDateTime> &time)
{
    return time && time->isValid() && *time > now();
}

Label *paragraph(const QString &text, const QColor &color = theme::kText)
{
    auto *label = new Label(text);
    label->setWrapping(true);
    label->setColor(color);
    return label;
}

} // namespace

AuthorizationDialog::AuthorizationDialog(AppState &state, std::shared_ptr<Api> api, AuthorizationRequestRecord request,
                                         AuthorizationSessionRecord session, CurrencyCheck openerCurrent,
                                         QWidget *parent)
    : Dialog("确认授权范围", parent)
    , m_api(std::move(api))
    , m_request(std::move(request))
    , m_session(std::move(session))
    , m_openerCurrent(std::move(openerCurrent))
{
    setObjectName("authorization-dialog");
    setPreferredWidth(kWidth);
    setClosesOnClickOutside(false);
    setContent(buildContent());
    m_close = addButton("关闭", Button::Kind::Secondary);
    connect(m_close, &QAbstractButton::clicked, this, [this] { finish(); });
    Button *deny = addButton("拒绝", Button::Kind::Secondary);
    // Denial travels as an empty scope. This button gets no "scope" property, so render reads an
    // empty string from it and does not test it against the supported scopes.
    connect(deny, &QAbstractButton::clicked, this, [this] { submit({}); });
    m_choices.append(deny);
    for (const auto &scope : authorizationScopes()) {
        Button *allow = addButton(scope.label, Button::Kind::Primary);
        allow->setProperty("scope", scope.scope);
        connect(allow, &QAbstractButton::clicked, this, [this, scope = scope.scope] { submit(scope); });
        m_choices.append(allow);
    }
    m_retry = addButton("重试同一决定", Button::Kind::Primary);
    // Five choices share one row, also in a narrow window.
    for (Button *button : findChildren<Button *>())
        button->setDense(true);
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        if (m_decision)
            submit(m_decision->scope);
    });
    connect(&state, &AppState::changed, this, [this] { invalidate(); });
    m_expiry.startRepeating(kExpiryCheck, [this] { invalidate(); });
    render();
}

AuthorizationDialog::~AuthorizationDialog() = default;

QWidget *AuthorizationDialog::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // Room for the scroll bar beside the text.
    column->setContentsMargins(0, 0, theme::kGapMedium, 0);
    column->setSpacing(theme::kGapMedium);
    const AuthorizationOperation operation = m_request.operation();
    auto *display = paragraph(operation.display());
    display->setObjectName("authorization-dialog-display");
    display->setTextStyle(theme::TextStyle::BodyStrong);
    column->addWidget(display);
    auto *facts =
        paragraph("员工：" + m_session.agentId() + "\n设备：" + m_session.hostId() + "\n动作：" + operation.action() +
                      "\n资源：" + operation.resource() + "\n资源版本：" + operation.resourceVersion(),
                  theme::kSecondaryText);
    facts->setObjectName("authorization-dialog-facts");
    facts->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(facts);
    column->addWidget(paragraph(kScopes));
    column->addWidget(paragraph("当前任务会话：" + m_session.idText() + "\n请求有效至：" + m_request.expiresAtText(),
                                theme::kSecondaryText));
    column->addWidget(paragraph(kNote, theme::kCaution));
    return new FormPane(content, kWidth);
}

// The request and session are copies taken at opening, so only the clock and the opener's check
// can change the answer. The earliest of the three times decides: with idle expiry at 12:05 and
// session expiry at 13:00, the dialog stops being current at 12:05.
bool AuthorizationDialog::current() const
{
    return m_openerCurrent() && m_session.state() == "active" && later(m_request.expiresAt()) &&
           later(m_session.idleExpiresAt()) && later(m_session.expiresAt());
}

void AuthorizationDialog::render()
{
    const QStringList scopes = m_request.supportedScopes();
    for (Button *choice : m_choices) {
        choice->setVisible(!m_decision);
        const QString scope = choice->property("scope").toString();
        choice->setEnabled(!m_busy && (scope.isEmpty() || scopes.contains(scope)));
    }
    m_retry->setVisible(m_decision.has_value());
    m_retry->setEnabled(!m_busy);
    m_close->setEnabled(!m_busy);
    setClosable(!m_busy);
}

void AuthorizationDialog::invalidate()
{
    if (current() || isFinished())
        return;
    Navigator *shown = navigator();
    // If another entry covers the dialog, nothing happens now and the next timer tick tries again.
    if (shown && shown->top() == this) {
        m_decision.reset();
        finish();
    }
}

Task<> AuthorizationDialog::submit(QString scope)
{
    // The expiry timer can lag by a tick, so a press is checked against the clock itself. m_busy
    // stops a second press while a post is pending.
    if (!current() || m_busy)
        co_return;
    m_busy = true;
    setError({});
    render();
    // A retry arrives with m_decision set, so its scope argument goes unused. Calling
    // authorizationDecision again would build a second body for what must stay one decision.
    if (!m_decision)
        m_decision = Decision{scope, authorizationDecision(m_request, m_session, scope)};
    try {
        co_await m_api->request("POST", ApiPath("authorization-requests") / m_request.id() / "decision",
                                m_decision->body);
        if (!isFinished() && current())
            finish(true);
    } catch (...) {
        // Any exception counts as unconfirmed, since a reply can be lost after the server recorded
        // the decision.
        if (!isFinished())
            setError(kUnconfirmed);
    }
    if (isFinished())
        co_return;
    m_busy = false;
    render();
}

} // namespace dravik
