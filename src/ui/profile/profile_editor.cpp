/*
 * One page serves two forms: the constructor builds either the name field or the three password
 * fields, and the pointers of the other form stay null. save() first asks refusal() whether the
 * input breaks a rule, then locks the form through setSaving() while the directory call is
 * awaited, and shows a failure through setError(). A changed name finishes the page, while a
 * changed password takes the navigator back to its first page.
 */
#include "ui/profile/profile_editor.h"

#include "base/errors.h"
#include "base/text.h"
#include "core/state/app_state.h"
#include "core/state/directory.h"
#include "ui/common/person_avatar.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_field.h"
#include "ui/profile/page_column.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kAvatarSize = 72;
constexpr int kFormWidth = 420;
constexpr auto kNameRule = "姓名不能为空，最多 200 字节";
constexpr auto kPasswordRule = "请填写当前密码，新密码需 12–72 字节且两次输入相同";

TextField *passwordField(const QString &label, const QString &key)
{
    auto *field = new TextField(label, TextField::Mode::Password);
    field->setObjectName(key);
    field->setSecret(true);
    return field;
}

} // namespace

ProfileEditor::ProfileEditor(AppState &state, Form form, QWidget *parent)
    : Page(form == Form::Password ? "修改密码" : "编辑资料", parent)
    , m_state(state)
    , m_form(form)
    , m_error(new Label({}, theme::TextStyle::Body))
    , m_save(new Button(form == Form::Password ? "修改密码并重新登录" : "保存姓名"))
{
    setObjectName(form == Form::Password ? "password-editor" : "profile-editor");
    m_error->setObjectName("profile-editor-error");
    m_error->setColor(theme::kError);
    m_error->setWrapping(true);
    m_error->hide();
    m_save->setObjectName("profile-editor-save");

    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, theme::kGapHuge, 0, theme::kGapHuge);
    column->setSpacing(theme::kGapLarge);
    const auto &user = state.user();
    if (form == Form::Name) {
        column->addWidget(new PersonAvatar(state, user, {.size = kAvatarSize}), 0, Qt::AlignHCenter);
        auto *account = new Label("登录账号：" + (user ? user->username() : QString()));
        account->setColor(theme::kSecondaryText);
        account->setAlignment(Qt::AlignHCenter);
        column->addWidget(account);
        m_name = new TextField("姓名");
        m_name->setObjectName("display-name");
        // No suggestions or corrections, but a name is typed in Chinese: the input method stays as it is.
        m_name->input()->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        // Filled in once. The page does not follow the app state's changes, so a sync can't
        // overwrite what is being typed.
        m_name->setText(user ? user->displayName() : QString());
        column->addWidget(m_name);
    } else {
        auto *note = new Label("修改密码后，所有设备都需要重新登录。");
        note->setColor(theme::kSecondaryText);
        note->setWrapping(true);
        column->addWidget(note);
        m_current = passwordField("当前密码", "current-password");
        m_new = passwordField("新密码", "new-password");
        m_confirm = passwordField("再次输入新密码", "confirm-password");
        for (TextField *field : {m_current, m_new, m_confirm})
            column->addWidget(field);
    }
    column->addWidget(m_error);
    column->addWidget(m_save);
    column->addStretch();

    setBody(centredColumn(fields, kFormWidth));
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
}

QString ProfileEditor::error() const
{
    // Relies on setError() hiding the line for an empty text; the hidden flag is the record that
    // there is no error.
    return m_error->isHidden() ? QString() : m_error->text();
}

void ProfileEditor::setError(const QString &error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

void ProfileEditor::setSaving(bool saving)
{
    m_saving = saving;
    // The fields of the form that was not built are null and are skipped.
    for (TextField *field : {m_name, m_current, m_new, m_confirm}) {
        if (field)
            field->setEnabled(!saving);
    }
    m_save->setEnabled(!saving);
    if (m_form == Form::Password)
        m_save->setLabel(saving ? "正在保存…" : "修改密码并重新登录");
    else
        m_save->setLabel(saving ? "正在保存…" : "保存姓名");
}

// The rule the typed values break, if any. Names count bytes after trimming, passwords as typed.
std::optional<QString> ProfileEditor::refusal() const
{
    if (m_form == Form::Name) {
        const QString name = m_name->text().trimmed();
        // A common Chinese character takes three bytes in UTF-8, so 66 of them fit with 198 bytes
        // and 67 are refused with 201.
        if (name.isEmpty() || utf8Length(name) > kLongestNameBytes)
            return kNameRule;
        return std::nullopt;
    }
    const QString fresh = m_new->text();
    // Bytes count here, not characters: twelve ASCII letters reach the minimum of 12, and so do
    // four Chinese characters of three bytes.
    const qsizetype bytes = utf8Length(fresh);
    if (m_current->text().isEmpty() || bytes < kShortestPasswordBytes || bytes > kLongestPasswordBytes ||
        fresh != m_confirm->text())
        return kPasswordRule;
    return std::nullopt;
}

Task<> ProfileEditor::save()
{
    if (m_saving)
        co_return;
    // Checked before the form is locked, so a refused input can be corrected straight away.
    if (const auto refused = refusal()) {
        setError(*refused);
        co_return;
    }
    setSaving(true);
    setError({});
    // Looked up before the wait, while this page is still in the navigator. The pointer turns null
    // if the navigator is deleted meanwhile.
    const QPointer<Navigator> navigator = Navigator::of(this);
    try {
        if (m_form == Form::Password) {
            // The loop after this call stops when one entry is left, when the navigator has gone
            // or when pop() returns false.
            co_await m_state.directory().changePassword(m_current->text(), m_new->text());
            // Signed out by now: the sign-in screen is the first page, and nothing may stay above it.
            while (navigator && navigator->entries().size() > 1 && navigator->pop()) {
            }
            // pop() can take this page away, so nothing of it is touched after the loop.
            co_return;
        }
        // Trimmed as in refusal(), so the name that is sent is the one that was measured.
        co_await m_state.directory().updateDisplayName(m_name->text().trimmed());
        // The notice and the unlocking come before finish(), while the page is still in place.
        showError(*this, QString("姓名已更新"));
        setSaving(false);
        finish();
        co_return;
    } catch (const std::exception &failure) {
        setError(errorText(failure));
    }
    // Only a failure gets here, as both forms return inside the try; the user can then correct the
    // input and save again.
    setSaving(false);
}

} // namespace dravik
