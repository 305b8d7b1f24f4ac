// The dialog in which a person answers an agent host's credential form: it verifies the form's signature and that
// an administrator paired the host, takes an account and password, an API key or a one-time code, seals them once
// for that host and posts only the sealed body. After a failed post it offers to send the same sealed body again,
// never a new one. What was typed is cleared once it is sealed, when the dialog closes, and as soon as the form
// expires or the opener's context ends.
#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "core/agents/secure_forms.h"
#include "ui/agents/secure_form_context.h"
#include "ui/kit/dialog.h"

#include <memory>
#include <optional>

namespace dravik {

class Api;
class AppState;
class ApiPath;
class CheckBox;
class Label;
class SecureField;

class CredentialInputDialog : public Dialog {
    Q_OBJECT

public:
    static inline const QString kTitle = "安全连接";
    static inline const QString kVerifying = "正在验证管理员配对的设备身份…";
    static inline const QString kVerified = "设备身份已验证，由员工所属组织管理员配对";
    static inline const QString kPairingError = "无法确认管理员配对的当前设备，请联系管理员或刷新后重试";
    static inline const QString kSubmitError = "提交结果未确认，可重试同一份密文；请勿将账号密码发送到聊天";
    static inline const QString kSubmit = "加密提交";
    static inline const QString kRetry = "重试同一密文";
    static inline const QString kSubmitting = "正在提交…";
    static constexpr int kWidth = 500;
    static constexpr Duration kExpiryTick = 1s;

    CredentialInputDialog(AppState &state, std::shared_ptr<Api> api, CredentialForm form, CurrencyCheck openerCurrent,
                          QWidget *parent = nullptr);
    ~CredentialInputDialog() override;

    // The opener's context still holds and the form has not expired.
    bool current() const;
    const CredentialForm &form() const { return m_form; }
    bool trusted() const { return m_trusted; }
    bool hasSealedBody() const { return m_sealed.has_value(); }
    // Closes the dialog, clearing what was typed, once it is no longer current.
    void invalidate();

private:
    AppState &m_state;
    std::shared_ptr<Api> m_api;
    CredentialForm m_form;
    CurrencyCheck m_openerCurrent;
    bool m_busy = false;
    bool m_trusted = false;
    std::optional<SealedInput> m_sealed;
    Timer m_tick;

    Label *m_status;
    SecureField *m_account = nullptr;
    SecureField *m_secret = nullptr;
    CheckBox *m_save = nullptr;
    Label *m_saveNote = nullptr;
    Button *m_close;
    Button *m_submit;

    bool isPending() const;
    ApiPath path() const;
    QWidget *buildContent();
    void render();
    void clearFields();
    Task<> check();
    Task<> submit();
    CredentialValues values() const;
};

} // namespace dravik
