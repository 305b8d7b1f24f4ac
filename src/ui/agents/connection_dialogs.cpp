/*
 * Two coroutines that each open a dialog with one field and return its text, or nullopt when it
 * was dismissed or the context has no navigator. The buttons finish the dialog, and the awaited
 * navigator->open brings back the result. The contact's id travels in that result, while the
 * device description goes through a separate shared string.
 */
#include "ui/agents/connection_dialogs.h"

#include "ui/kit/dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field.h"

namespace dravik {

namespace {

constexpr int kPairingWidth = 540;
constexpr int kDescriptionFewestLines = 3;
constexpr int kDescriptionMostLines = 8;

} // namespace

Task<std::optional<QString>> askContactRequest(QWidget &context)
{
    Navigator *navigator = Navigator::of(&context);
    if (!navigator)
        co_return std::nullopt;
    auto *dialog = new Dialog("申请使用跨组织员工");
    dialog->setObjectName("contact-request-dialog");
    auto *field = new TextField("员工编号（由对方组织提供）");
    field->setObjectName("contact-request-field");
    dialog->setContent(field);
    dialog->setInitialFocus(field);
    dialog->addButton("取消", Button::Kind::Secondary, {})->setObjectName("dialog-cancel");
    Button *submit = dialog->addButton("提交申请", Button::Kind::Primary);
    submit->setObjectName("dialog-confirm");
    const auto send = [dialog, field] { dialog->finish(field->text().trimmed()); };
    QObject::connect(submit, &QAbstractButton::clicked, dialog, send);
    QObject::connect(field, &TextField::submitted, dialog, send);
    const QVariant result = co_await navigator->open(dialog);
    // An empty field still gives a valid variant holding an empty string, so it counts as an
    // answer and not as a dismissal.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

Task<std::optional<QString>> askDeviceDescription(QWidget &context)
{
    Navigator *navigator = Navigator::of(&context);
    if (!navigator)
        co_return std::nullopt;
    auto *dialog = new Dialog("配对受保护设备");
    dialog->setObjectName("pairing-dialog");
    dialog->setPreferredWidth(kPairingWidth);
    dialog->setText("粘贴设备管理员独立交付的公有设备描述，并核对其中完整指纹。这里只接受公钥和能力信息，不要粘贴密码、"
                    "私钥或 Token。");
    auto *field = new TextArea("公有设备描述 JSON", kDescriptionFewestLines, kDescriptionMostLines);
    field->setObjectName("pairing-field");
    dialog->setContent(field);
    dialog->setInitialFocus(field);
    // Shared between the button's handler and this coroutine, so the text can be read after the
    // dialog has ended.
    auto pasted = std::make_shared<std::optional<QString>>();
    Button *cancel = dialog->addButton("取消", Button::Kind::Secondary);
    cancel->setObjectName("dialog-cancel");
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog, field] {
        field->setText({});
        dialog->finish(false);
    });
    Button *pair = dialog->addButton("已独立核对指纹，配对", Button::Kind::Primary);
    pair->setObjectName("dialog-confirm");
    QObject::connect(pair, &QAbstractButton::clicked, dialog, [dialog, field, pasted] {
        *pasted = field->text();
        // Cleared only after the copy above; the other order would return an empty description.
        field->setText({});
        dialog->finish(true);
    });
    // Covers closings that press neither button, so the field is emptied then too.
    QObject::connect(dialog, &Entry::finished, field, [field] { field->setText({}); });
    const QVariant result = co_await navigator->open(dialog);
    // An invalid variant converts to false, so a closing without a button also returns nullopt.
    if (!result.toBool())
        co_return std::nullopt;
    co_return *pasted;
}

} // namespace dravik
