// The dialog in which a person answers an agent host's secure-input request with one text, sealed for that host,
// or withdraws the request. A sealed text whose post failed is kept and only ever sent again as it is. It closes
// with the request's new state after a submit or a withdrawal, and by itself, clearing the field, once the opener's
// context ends.
#pragma once

#include "base/task.h"
#include "core/agents/secure_form_records.h"
#include "ui/agents/secure_form_context.h"
#include "ui/kit/dialog.h"

#include <memory>
#include <optional>

namespace dravik {

class Api;
class ApiPath;
class Label;
class SecureField;

class SecureInputDialog : public Dialog {
    Q_OBJECT

public:
    static inline const QString kNote =
        "内容加密提交给指定宿主，不进入聊天或模型工具结果。表单有效期 10 分钟，领取后只能使用一次。";
    static inline const QString kEmpty = "请输入内容";
    static inline const QString kSubmitError = "提交结果未确认。可重试同一份加密内容，或关闭后刷新状态。";
    static inline const QString kCancelError = "撤销未确认，请关闭后刷新状态";
    static inline const QString kSubmit = "提交";
    static inline const QString kRetry = "重试提交";
    static inline const QString kSubmitting = "正在提交…";
    static constexpr int kWidth = 480;

    // Listens to the change source's changed() signal.
    SecureInputDialog(std::shared_ptr<Api> api, SecureInputRequest request, CurrencyCheck openerCurrent,
                      QObject *changeSource, QWidget *parent = nullptr);
    ~SecureInputDialog() override;

    const SecureInputRequest &request() const { return m_request; }
    bool hasSealedBody() const { return m_sealed.has_value(); }

public slots:
    // Closes the dialog without a result, clearing the field, once the opener's context has ended.
    void invalidated();

private:
    std::shared_ptr<Api> m_api;
    SecureInputRequest m_request;
    CurrencyCheck m_openerCurrent;
    // Fixed when the dialog opens.
    QString m_requestState;
    bool m_busy = false;
    std::optional<SealedInput> m_sealed;

    SecureField *m_field = nullptr;
    Label *m_stateLabel = nullptr;
    Button *m_close;
    Button *m_cancel;
    Button *m_submit = nullptr;

    bool isPending() const;
    ApiPath path() const;
    QWidget *buildContent();
    void render();
    void drop();
    Task<> submit();
    Task<> cancel();
};

} // namespace dravik
