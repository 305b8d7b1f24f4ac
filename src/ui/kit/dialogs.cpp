#include "ui/kit/dialogs.h"

#include "base/errors.h"
#include "ui/kit/dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field.h"

namespace dravik {

namespace {

constexpr int kFewestLines = 3;
constexpr int kMostLines = 8;
constexpr int kMenuGap = 4;

// Runs the confirmation's action in place, keeping the dialog open until it succeeds.
class ActionDialog : public Dialog {
public:
    ActionDialog(const QString &title, std::function<Task<>()> action, QString busyLabel)
        : Dialog(title)
        , m_action(std::move(action))
        , m_busyLabel(std::move(busyLabel))
    {
    }

    void setAccept(Button *accept) { m_accept = accept; }

    Task<> run()
    {
        setError({});
        showBusy(true);
        try {
            co_await m_action();
        } catch (const std::exception &error) {
            showBusy(false);
            setError(errorText(error));
            co_return;
        }
        showBusy(false);
        finish(true);
    }

private:
    std::function<Task<>()> m_action;
    QString m_busyLabel;
    QString m_idleLabel;
    Button *m_accept = nullptr;

    // With a busy label the button says what runs, in place of its turning ring.
    void showBusy(bool busy)
    {
        if (m_busyLabel.isEmpty() || !m_accept) {
            setBusy(busy);
            return;
        }
        setBusyButton(nullptr);
        if (busy)
            m_idleLabel = m_accept->label();
        m_accept->setLabel(busy ? m_busyLabel : m_idleLabel);
        setBusy(busy);
    }
};

} // namespace

Task<bool> confirm(QWidget &context, QString title, QString text, ConfirmOptions options)
{
    Navigator *navigator = Navigator::of(&context);
    if (!navigator)
        co_return false;
    auto *dialog = new ActionDialog(title, options.action, options.busyLabel);
    dialog->setObjectName("confirm-dialog");
    dialog->setText(text);
    dialog->setClosesOnClickOutside(options.closesOnClickOutside);
    dialog->addButton(options.cancelLabel, Button::Kind::Secondary, false)->setObjectName("dialog-cancel");
    const auto kind = options.destructive ? Button::Kind::Danger : Button::Kind::Primary;
    Button *accept = options.action ? dialog->addButton(options.confirmLabel, kind)
                                    : dialog->addButton(options.confirmLabel, kind, true);
    if (options.action) {
        dialog->setBusyButton(accept);
        dialog->setAccept(accept);
        QObject::connect(accept, &QAbstractButton::clicked, dialog, [dialog] { dialog->run(); });
    }
    accept->setObjectName("dialog-confirm");
    dialog->setInitialFocus(accept);
    const QVariant result = co_await navigator->open(dialog);
    co_return result.toBool();
}

Task<std::optional<QString>> askText(QWidget &context, QString title, AskTextOptions options)
{
    Navigator *navigator = Navigator::of(&context);
    if (!navigator)
        co_return std::nullopt;
    auto *dialog = new Dialog(title);
    dialog->setObjectName("text-dialog");
    // The field is read when "确定" is pressed, while the dialog still exists.
    QWidget *field = nullptr;
    std::function<QString()> read;
    if (options.multiline) {
        auto *area = new TextArea({}, kFewestLines, kMostLines);
        area->setHint(options.hint);
        area->setText(options.initial);
        read = [area] { return area->text(); };
        field = area;
    } else {
        auto *line = new TextField({}, TextField::Mode::Plain);
        line->setHint(options.hint);
        line->setText(options.initial);
        read = [line] { return line->text(); };
        field = line;
    }
    field->setObjectName("text-dialog-field");
    dialog->setContent(field);
    dialog->setInitialFocus(field);
    dialog->addButton("取消", Button::Kind::Secondary, {})->setObjectName("dialog-cancel");
    Button *accept = dialog->addButton("确定", Button::Kind::Primary);
    accept->setObjectName("dialog-confirm");
    QObject::connect(accept, &QAbstractButton::clicked, dialog, [dialog, read] { dialog->finish(read()); });

    const QVariant result = co_await navigator->open(dialog);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString().trimmed();
}

Task<std::optional<QString>> openMenu(QWidget &context, QPoint globalPosition, QList<MenuItem> items)
{
    Navigator *navigator = Navigator::of(&context);
    if (!navigator)
        co_return std::nullopt;
    const QVariant result = co_await navigator->open(new Menu(std::move(items), globalPosition));
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

namespace {

Task<std::optional<QString>> openBelow(QWidget &anchor, QList<MenuItem> items, QWidget *header, int leastWidth)
{
    const QPoint below = anchor.mapToGlobal(QPoint(0, anchor.height() + kMenuGap));
    Navigator *navigator = Navigator::of(&anchor);
    if (!navigator) {
        delete header;
        co_return std::nullopt;
    }
    auto *menu = new Menu(std::move(items), below);
    menu->setHeader(header);
    menu->setLeastWidth(leastWidth);
    const QVariant result = co_await navigator->open(menu);
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace

Task<std::optional<QString>> openMenuBelow(QWidget &anchor, QList<MenuItem> items, QWidget *header)
{
    return openBelow(anchor, std::move(items), header, 0);
}

Task<std::optional<QString>> openChoicesBelow(QWidget &field, QList<MenuItem> items)
{
    return openBelow(field, std::move(items), nullptr, field.width());
}

} // namespace dravik
