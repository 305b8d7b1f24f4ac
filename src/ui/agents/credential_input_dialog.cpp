/*
 * Takes a person's credential from typed text to a posted sealed body, in two asynchronous steps.
 * First check must establish that the device is vouched for; until it sets m_trusted, render hides
 * the fields and submit returns at once. Then submit seals the values into m_sealed, clears the
 * fields and posts, and m_sealed stays after a failure for the retry. After a wait both steps look
 * again at isFinished and current before going on. Changes of the state and a one-second timer
 * lead to invalidate, which wipes and closes.
 */
#include "ui/agents/credential_input_dialog.h"

#include "base/errors.h"
#include "core/agents/secure_forms.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "ui/agents/form_pane.h"
#include "ui/agents/secure_field.h"
#include "ui/kit/label.h"
#include "ui/kit/toggles.h"

#include <QVBoxLayout>

namespace dravik {

namespace {

const QString kWebsiteTitle = "登录网站";
const QString kSaveNote = "保存不等于长期允许使用，使用范围需单独批准";
const QString kUntrustedDevice = "untrusted_device";
constexpr qint64 kMillisecondsPerSecond = 1000;

Label *line(const QString &text, theme::TextStyle style = theme::TextStyle::Body)
{
    auto *label = new Label(text, style);
    label->setWrapping(true);
    return label;
}

} // namespace

CredentialInputDialog::CredentialInputDialog(AppState &state, std::shared_ptr<Api> api, CredentialForm form,
                                             CurrencyCheck openerCurrent, QWidget *parent)
    : Dialog(kTitle, parent)
    , m_state(state)
    , m_api(std::move(api))
    , m_form(std::move(form))
    , m_openerCurrent(std::move(openerCurrent))
{
    setObjectName("credential-input-dialog");
    setPreferredWidth(kWidth);
    setClosesOnClickOutside(false);
    setContent(buildContent());
    m_close = addButton("关闭", Button::Kind::Secondary);
    m_close->setObjectName("credential-close");
    connect(m_close, &Button::clicked, this, [this] { finish(); });
    m_submit = addButton(kSubmit, Button::Kind::Primary);
    m_submit->setObjectName("credential-submit");
    connect(m_submit, &Button::clicked, this, [this] { submit(); });
    render();

    connect(&m_state, &AppState::changed, this, &CredentialInputDialog::invalidate);
    check();
    // The passing of the expiry time sends no signal of its own, so it is found by asking every
    // second.
    m_tick.startRepeating(kExpiryTick, [this] { invalidate(); });
}

CredentialInputDialog::~CredentialInputDialog()
{
    m_tick.stop();
    clearFields();
    m_sealed.reset();
}

QWidget *CredentialInputDialog::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapMedium);
    column->addWidget(line(m_form.shownTarget() + "\n" + m_form.shownPurpose(), theme::TextStyle::BodyStrong));
    auto *device =
        line("设备：" + m_form.shownHostId() + "\n任务会话：" + m_form.shownSessionId(), theme::TextStyle::Caption);
    device->setColor(theme::kSecondaryText);
    column->addWidget(device);
    m_status = line(kVerifying);
    m_status->setObjectName("credential-status");
    column->addWidget(m_status);

    const QString schema = m_form.schema();
    if (schema == credential_schema::kPasswordPair) {
        m_account = new SecureField(m_form.title() == kWebsiteTitle ? "网站账号" : "邮箱账号");
        m_account->setObjectName("credential-account");
        column->addWidget(m_account);
    }
    m_secret = new SecureField(schema == credential_schema::kPasswordPair ? "密码或应用密码" : "密钥或验证码");
    m_secret->setObjectName("credential-secret");
    column->addWidget(m_secret);
    // Enter goes from the account on to the secret, and from the secret to the submission.
    if (m_account)
        connect(m_account, &TextField::submitted, m_secret, [this] { m_secret->setFocus(); });
    connect(m_secret, &TextField::submitted, this, [this] {
        if (!m_busy)
            submit();
    });
    // A one-time code gets no offer to save; m_save then stays null, and values() leaves the
    // choice out.
    if (schema != credential_schema::kOtp) {
        m_save = new CheckBox("保存此连接");
        m_save->setObjectName("credential-save");
        column->addWidget(m_save);
        m_saveNote = line(kSaveNote, theme::TextStyle::Caption);
        m_saveNote->setColor(theme::kSecondaryText);
        column->addWidget(m_saveNote);
    }
    column->addStretch(1);
    return new FormPane(content, kWidth);
}

bool CredentialInputDialog::isPending() const
{
    return m_form.state() == secure_state::kPending;
}

bool CredentialInputDialog::current() const
{
    // A form without an expiry counts as expired. The expiry is in seconds: 1000 becomes 1000000
    // ms, and at exactly that moment the form is already over.
    const auto expires = m_form.expiresUnix();
    return m_openerCurrent && m_openerCurrent() && expires &&
           now().toMSecsSinceEpoch() < *expires * kMillisecondsPerSecond;
}

ApiPath CredentialInputDialog::path() const
{
    return ApiPath("credential-inputs") / m_form.id();
}

void CredentialInputDialog::render()
{
    const bool answering = m_trusted && isPending();
    if (!m_trusted)
        m_status->setText(kVerifying);
    else
        m_status->setText(isPending() ? kVerified : "当前状态：" + m_form.shownState());
    // Once a sealed body exists the fields stay locked, because a retry sends that body and would
    // ignore new text.
    const bool editable = answering && !m_busy && !m_sealed;
    for (QWidget *field : {static_cast<QWidget *>(m_account), static_cast<QWidget *>(m_secret),
                           static_cast<QWidget *>(m_save), static_cast<QWidget *>(m_saveNote)}) {
        if (!field)
            continue;
        field->setVisible(answering);
        field->setEnabled(editable);
    }
    m_submit->setVisible(answering);
    m_submit->setLabel(m_busy ? kSubmitting : m_sealed ? kRetry : kSubmit);
    setBusy(m_busy);
}

void CredentialInputDialog::clearFields()
{
    if (m_account)
        m_account->clear();
    if (m_secret)
        m_secret->clear();
}

void CredentialInputDialog::invalidate()
{
    // Does nothing while the form is current, so the timer and the state's signal may call it at
    // any time; the isFinished test keeps it from finishing the dialog twice.
    if (current() || isFinished())
        return;
    clearFields();
    m_sealed.reset();
    finish();
}

Task<> CredentialInputDialog::check()
{
    try {
        // The signature and the transport are tested before anything is asked of the service, and
        // the fingerprint from the first is what the trust reply has to vouch for. A failure
        // leaves m_trusted false, so the form cannot be answered.
        const QString fingerprint = verifyCredentialForm(m_form);
        requireSecureInputTransport(*m_api);
        const CredentialFormTrust trust(co_await m_api->get(path() / "trust"));
        if (!trust.vouchesFor(m_form, fingerprint, m_state.userId()))
            throw StateError(kUntrustedDevice);
        if (isFinished() || !current())
            co_return;
        m_trusted = true;
        render();
        if (isPending())
            (m_account ? m_account : m_secret)->input()->setFocus();
    } catch (...) {
        if (!isFinished())
            setError(kPairingError);
    }
}

CredentialValues CredentialInputDialog::values() const
{
    CredentialValues values;
    // Whether there is an account field decides the shape: a password pair gives a username and a
    // password, other schemas a single value.
    if (m_account) {
        values.append({"username", m_account->text()});
        values.append({"password", m_secret->text()});
    } else {
        values.append({"value", m_secret->text()});
    }
    if (m_save)
        values.append({"save_connection", m_save->isChecked()});
    return values;
}

Task<> CredentialInputDialog::submit()
{
    if (!current() || !m_trusted || m_busy)
        co_return;
    // The emptiness test is only for a first submission: on a retry the fields have been cleared
    // already.
    if (!m_sealed && (m_secret->text().isEmpty() || (m_account && m_account->text().isEmpty())))
        co_return;
    m_busy = true;
    setError({});
    render();
    try {
        requireSecureInputTransport(*m_api);
        // A body left by a failed post is used again instead of sealing anew. If sealing throws,
        // the clearing below is not reached and the typed text stays for another try.
        if (!m_sealed)
            m_sealed = sealCredentialInput(m_form, values());
        clearFields();
        // The form may have expired since the test at the top, and then the sealed body is dropped
        // instead of posted.
        if (isFinished() || !current()) {
            m_sealed.reset();
            if (!isFinished()) {
                m_busy = false;
                render();
            }
            co_return;
        }
        co_await m_api->request("POST", path() / "submit", m_sealed->json());
        if (!isFinished() && current()) {
            finish();
            co_return;
        }
    } catch (...) {
        // The service may have received the post although no answer came, so a sealed body is kept
        // here and the button changes to the retry label.
        if (!isFinished())
            setError(kSubmitError);
    }
    if (!isFinished()) {
        m_busy = false;
        render();
    }
}

} // namespace dravik
