/*
 * Takes a secret for a pending request, seals it on this device and posts only the sealed form; it
 * can also cancel the request. The state at construction decides whether there is a field with a
 * submit button or just a state label. submit and cancel share m_busy, so one request runs at a
 * time, and each ends the dialog with the state from the reply. The opener's check is asked before
 * a request starts and when the change source signals. Once it fails, the secret is dropped, both
 * as typed and as sealed.
 */
#include "ui/agents/secure_input_dialog.h"

#include "core/agents/secure_forms.h"
#include "core/api/api.h"
#include "ui/agents/form_pane.h"
#include "ui/agents/secure_field.h"
#include "ui/agents/secure_input_card.h"
#include "ui/kit/label.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace dravik {

// The base class is built first, so the title is read from the request before it is moved into
// m_request.
SecureInputDialog::SecureInputDialog(std::shared_ptr<Api> api, SecureInputRequest request, CurrencyCheck openerCurrent,
                                     QObject *changeSource, QWidget *parent)
    : Dialog(request.title().isEmpty() ? SecureInputCard::kDefaultTitle : request.title(), parent)
    , m_api(std::move(api))
    , m_request(std::move(request))
    , m_openerCurrent(std::move(openerCurrent))
    , m_requestState(m_request.state().value_or(QString()))
{
    setObjectName("secure-input-dialog");
    setPreferredWidth(kWidth);
    setClosesOnClickOutside(false);
    // Built before the buttons, because the initial focus below needs the field that buildContent
    // makes.
    setContent(buildContent());
    m_close = addButton("关闭", Button::Kind::Secondary);
    m_close->setObjectName("secure-input-close");
    connect(m_close, &Button::clicked, this, [this] { finish(); });
    m_cancel = addButton("撤销请求", Button::Kind::Secondary);
    m_cancel->setObjectName("secure-input-cancel");
    connect(m_cancel, &Button::clicked, this, [this] { cancel(); });
    // For a request that is not pending there is neither field nor submit button, so the other
    // methods test both for null.
    if (isPending()) {
        m_submit = addButton(kSubmit, Button::Kind::Primary);
        m_submit->setObjectName("secure-input-submit");
        connect(m_submit, &Button::clicked, this, [this] { submit(); });
        setInitialFocus(m_field->input());
    }
    render();
    // The source is a plain QObject, so the connection goes by signal name. That name is looked up
    // at run time: the object passed must have a signal changed() without arguments.
    if (changeSource)
        connect(changeSource, SIGNAL(changed()), this, SLOT(invalidated()));
}

SecureInputDialog::~SecureInputDialog()
{
    drop();
}

bool SecureInputDialog::isPending() const
{
    return m_requestState == secure_state::kPending;
}

ApiPath SecureInputDialog::path() const
{
    return ApiPath("secure-inputs") / m_request.id();
}

QWidget *SecureInputDialog::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapMedium);
    auto *purpose = new Label(m_request.purpose());
    purpose->setWrapping(true);
    column->addWidget(purpose);
    auto *target = new Label("仅用于：" + m_request.target(), theme::TextStyle::BodyStrong);
    target->setWrapping(true);
    column->addWidget(target);
    if (isPending()) {
        m_field = new SecureField({});
        m_field->setObjectName("secure-input-field");
        connect(m_field, &TextField::submitted, this, [this] {
            if (!m_busy)
                submit();
        });
        column->addWidget(m_field);
    } else {
        m_stateLabel = new Label(secureStateLabel(m_requestState), theme::TextStyle::BodyStrong);
        m_stateLabel->setObjectName("secure-input-state");
        m_stateLabel->setColor(theme::kPrimary);
        column->addWidget(m_stateLabel);
    }
    auto *note = new Label(kNote, theme::TextStyle::Caption);
    note->setWrapping(true);
    note->setColor(theme::kSecondaryText);
    column->addWidget(note);
    column->addStretch(1);
    return new FormPane(content, kWidth);
}

void SecureInputDialog::render()
{
    // Once sealed, the input is what a retry sends, so typing more would have no effect and the
    // field stays locked. The label below follows the same flags: busy first, then retry if
    // sealed, else submit.
    if (m_field)
        m_field->setEnabled(!m_busy && !m_sealed);
    if (m_submit)
        m_submit->setLabel(m_busy ? kSubmitting : m_sealed ? kRetry : kSubmit);
    setBusy(m_busy);
}

void SecureInputDialog::drop()
{
    if (m_field)
        m_field->clear();
    m_sealed.reset();
}

void SecureInputDialog::invalidated()
{
    // A missing check counts as lapsed, here as in submit and cancel.
    if (isFinished() || (m_openerCurrent && m_openerCurrent()))
        return;
    drop();
    finish();
}

Task<> SecureInputDialog::submit()
{
    if (!m_openerCurrent || !m_openerCurrent()) {
        drop();
        co_return;
    }
    if (m_busy || !m_field)
        co_return;
    // An empty field is an error only before sealing. On a retry it is empty because the first try
    // cleared it.
    if (!m_sealed && m_field->text().isEmpty()) {
        m_field->setError(kEmpty);
        // A press on the submit button took the focus; the person types next.
        m_field->setFocus();
        co_return;
    }
    m_field->setError({});
    m_busy = true;
    setError({});
    render();
    try {
        requireSecureInputTransport(*m_api);
        // A retry sends the input sealed the first time, as the typed text no longer exists.
        if (!m_sealed)
            m_sealed = sealSecureInput(m_request, m_field->text());
        if (isFinished())
            co_return;
        // Asked again right before sending, since the context may have lapsed after the first
        // check.
        if (!m_openerCurrent()) {
            drop();
        } else {
            // Cleared before the wait, so the typed secret does not stay in the field while the
            // request runs.
            m_field->clear();
            const SecureInputRequest reply(co_await m_api->request("POST", path() / "submit", m_sealed->json()));
            // The dialog may have been closed during the wait, and then its result must not be set
            // a second time.
            if (!isFinished()) {
                finish(reply.state().value_or(QString()));
                co_return;
            }
        }
    } catch (...) {
        // What the person can do next depends on where it failed. If sealing failed, the text is
        // still there to edit; if the post failed, the sealed input is kept and the button offers
        // a retry.
        if (!isFinished())
            setError(kSubmitError);
    }
    if (!isFinished()) {
        m_busy = false;
        render();
    }
}

Task<> SecureInputDialog::cancel()
{
    // Unlike submit, a lapsed check drops nothing here; the call just does not start.
    if (!m_openerCurrent || !m_openerCurrent() || m_busy)
        co_return;
    m_busy = true;
    setError({});
    render();
    try {
        const SecureInputRequest reply(co_await m_api->request("POST", path() / "cancel", OrderedJson()));
        if (!isFinished()) {
            finish(reply.state().value_or(QString()));
            co_return;
        }
    } catch (...) {
        // The dialog stays open after a failed cancel, and input already sealed is untouched, so
        // it can still be submitted.
        if (!isFinished())
            setError(kCancelError);
    }
    if (!isFinished()) {
        m_busy = false;
        render();
    }
}

} // namespace dravik
