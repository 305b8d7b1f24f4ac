/*
 * Builds two dialogs out of read-only text fields and a copy button, and puts their values on the
 * platform clipboard on request. The login dialog keeps the whole record as a member and swaps its
 * password field between the real text and a mask, while the credential lives in its field and in
 * the copy handler. Both report a copy through a notice on the dialog itself.
 */
#include "ui/admin/one_time_dialogs.h"

#include "core/state/app_state.h"
#include "platform/clipboard.h"
#include "ui/admin/managed_body.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

TextField *shownValue(const QString &name, const QString &label, const QString &value)
{
    // The field has no parent yet, so the caller must place it in a layout or dialog.
    auto *field = new TextField(label);
    field->setObjectName(name);
    field->setText(value);
    field->setReadOnly(true);
    return field;
}

void copy(AppState &state, const QString &text)
{
    // The platform may come without a clipboard, so the pointer is tested before use.
    if (state.platform().clipboard)
        state.platform().clipboard->setText(text);
}

} // namespace

LoginInformationDialog::LoginInformationDialog(AppState &state, LoginInformation login, QWidget *parent)
    : Dialog("真人同事已添加", parent)
    , m_state(state)
    , m_login(std::move(login))
    , m_password(shownValue("login-password", "初始密码", {}))
    , m_reveal(new IconButton(Icon("eye", Icon::Shape::Outlined), "显示密码"))
{
    setObjectName("login-information-dialog");
    setText("请将以下信息交给同事。在同事自己的手机上打开「维岚」App，填写这四项信息登录，即可从通讯录开始聊天。");
    m_reveal->setObjectName("login-reveal");
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapMedium);
    column->addWidget(shownValue("login-server", "服务地址", m_login.server));
    column->addWidget(shownValue("login-organization", "组织标识", m_login.organizationSlug));
    column->addWidget(shownValue("login-username", "登录账号", m_login.username));
    auto *passwordRow = new QHBoxLayout;
    passwordRow->setSpacing(theme::kGap);
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(m_reveal, 0, Qt::AlignBottom);
    column->addLayout(passwordRow);
    column->addWidget(noteLabel("初始密码只在本次创建后提供，请妥善交接。"));
    setContent(content);

    Button *copyButton = addButton("复制登录信息", Button::Kind::Secondary);
    copyButton->setObjectName("login-copy");
    addButton("完成", Button::Kind::Primary, true)->setObjectName("login-done");
    connect(copyButton, &QAbstractButton::clicked, this, [this] {
        // The text comes from the stored login, not from the fields, so a hidden password is not
        // copied as bullets.
        copy(m_state, m_login.copyText());
        showError(*this, QString("登录信息已复制（包含初始密码）"));
    });
    connect(m_reveal, &QAbstractButton::clicked, this, [this] {
        m_revealed = !m_revealed;
        update();
    });
    // The password field was created empty; this first call fills in the mask.
    update();
}

void LoginInformationDialog::update()
{
    // The text itself is replaced, so while hidden the field holds just the mask, and selecting
    // its content gives away neither the password nor its length. The icon and tooltip name what
    // the next press does, not the current state.
    m_password->setText(m_revealed ? m_login.password : kMaskedPassword);
    m_reveal->setIcon(Icon(m_revealed ? "eye-off" : "eye", Icon::Shape::Outlined));
    m_reveal->setTooltip(m_revealed ? "隐藏密码" : "显示密码");
}

CredentialDialog::CredentialDialog(AppState &state, QString credential, QWidget *parent)
    : Dialog("保存数字员工凭证", parent)
{
    setObjectName("credential-dialog");
    setText("此凭证只在创建时展示，用于在员工运行机器上配置连接。");
    setContent(shownValue("credential-value", "凭证", credential));
    Button *copyButton = addButton("复制凭证", Button::Kind::Secondary);
    copyButton->setObjectName("credential-copy");
    addButton("已保存", Button::Kind::Primary, true)->setObjectName("credential-done");
    // The credential is captured by value because the dialog has no member for it; the state is
    // captured by reference and must outlive the dialog.
    connect(copyButton, &QAbstractButton::clicked, this, [this, &state, credential] {
        copy(state, credential);
        showError(*this, QString("凭证已复制"));
    });
}

} // namespace dravik
