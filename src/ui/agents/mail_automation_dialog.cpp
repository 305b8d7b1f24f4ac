/*
 * Shows a dialog for one of three modes and resolves to the JSON that was composed from it, or to
 * nothing. The mode, worked out from createRule and from whether a rule was passed, picks both the
 * texts and the fields. Each edit is written straight into the form's MailAutomationFields, and a
 * press on the confirm button hands a copy of them to MailAutomation::compose. An error text from
 * there stays in the open dialog, while a composed body is stored and ends it. The waiting
 * coroutine then returns what was stored.
 */
#include "ui/agents/mail_automation_dialog.h"

#include "base/clock.h"
#include "core/agents/mail_automation.h"
#include "ui/agents/form_pane.h"
#include "ui/kit/dialog.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field.h"

#include <QVBoxLayout>

#include <functional>

namespace dravik {

namespace {

constexpr int kWidth = 540;
constexpr int kBodyFewestLines = 3;
constexpr int kBodyMostLines = 6;

struct ModeTexts {
    QString title;
    QString explanation;
    QString confirm;
};

ModeTexts textsOf(MailAutomationMode mode)
{
    // Without a default label, a compiler can warn when a mode is added and not handled here.
    // SearchJob breaks out to the last return, which also gives the function a value at its end.
    switch (mode) {
    case MailAutomationMode::Rule:
        return {"批准自动发信规则", "仅允许以下固定收件人和内容；其他内容需要新规则。规则本身不会发信。", "批准此规则"};
    case MailAutomationMode::SendJob:
        return {"启动自动发信", "按此规则定时发送，启动后首次立即执行。服务商接受不代表收件箱投递成功。", "确认启动"};
    case MailAutomationMode::SearchJob:
        break;
    }
    return {"启动定时收件", "定时只读查询邮件编号、日期和附件数量；不下载邮件正文。", "确认启动"};
}

Label *paragraph(const QString &text, const QColor &color = theme::kText)
{
    auto *label = new Label(text);
    // A wrapping label's height depends on its width, which is why the form stands in a FormPane
    // that measures again once it is laid out.
    label->setWrapping(true);
    label->setColor(color);
    return label;
}

// The fields of the mode, each bound to its text in the form.
class AutomationForm : public QWidget {
public:
    AutomationForm(MailAutomationMode mode, const CredentialConnectionRecord &connection,
                   const std::optional<MailRuleRecord> &rule)
        : m_fields(MailAutomation::initialFields(mode))
    {
        auto *column = new QVBoxLayout(this);
        // Room for the scroll bar beside the fields.
        column->setContentsMargins(0, 0, theme::kGapMedium, 0);
        column->setSpacing(theme::kGapMedium);
        // For a send job the connection comes empty, so its alias is missing and the rule's
        // connection id is shown instead. With neither, the source is an empty text.
        const QString source = connection.alias().value_or(rule ? rule->connectionId() : QString());
        column->addWidget(paragraph("连接：" + source));
        column->addWidget(paragraph(textsOf(mode).explanation, theme::kSecondaryText));
        // A send job cannot change what the rule fixed, so these are paragraphs and not fields.
        // Recipients a and b read as "[a, b]", and a rule without a subject shows "null".
        if (mode == MailAutomationMode::SendJob && rule) {
            const QString recipients = "[" + rule->recipients().join(", ") + "]";
            column->addWidget(paragraph("收件人：" + recipients + "\n主题：" + rule->subject().value_or("null") +
                                        "\n正文：" + rule->body()));
        }
        if (mode == MailAutomationMode::Rule) {
            addLine(column, "to", "收件人邮箱（多个用逗号分隔，最多 10 个）", &MailAutomationFields::to);
            addLine(column, "subject", "主题", &MailAutomationFields::subject);
            addBody(column);
            addLine(column, "daily-limit", "每天最多发送次数（UTC 日）", &MailAutomationFields::dailyLimit);
        } else if (mode == MailAutomationMode::SearchJob) {
            addLine(column, "from", "只查询此发件人（可选）", &MailAutomationFields::from);
            addLine(column, "subject", "主题", &MailAutomationFields::subject);
            addLine(column, "lookback-days", "查询最近几天（1—30）", &MailAutomationFields::lookbackDays);
        }
        // A rule runs nothing by itself, so it has a daily limit and no interval; both kinds of
        // job need one.
        if (mode != MailAutomationMode::Rule)
            addLine(column, "minutes", "运行间隔（分钟，至少 1）", &MailAutomationFields::minutes);
        addLine(column, "days", "有效天数（1—90）", &MailAutomationFields::days);
        column->addWidget(paragraph("关闭客户端后仍继续运行。可在后台任务中暂停或取消；结果未知会暂停，避免重复发送。",
                                    theme::kCaution));
    }

    const MailAutomationFields &fields() const { return m_fields; }

    // Empties every field, once the dialog has its answer.
    void release()
    {
        for (const auto &clear : m_clears)
            clear();
    }

private:
    // Binds one field to one member of m_fields through a pointer to member: with
    // &MailAutomationFields::days, each edit lands in m_fields.days. The name only serves the
    // object name.
    void addLine(QVBoxLayout *column, const QString &name, const QString &label, QString MailAutomationFields::*text)
    {
        auto *field = new TextField(label);
        field->setObjectName("mail-field-" + name);
        // Filled before the connection is made, so that the initial value is not written back as
        // an edit.
        field->setText(m_fields.*text);
        connect(field, &TextField::textEdited, this, [this, text](const QString &typed) { m_fields.*text = typed; });
        m_clears.append([field] { field->setText({}); });
        column->addWidget(field);
    }

    void addBody(QVBoxLayout *column)
    {
        auto *field = new TextArea("固定正文", kBodyFewestLines, kBodyMostLines);
        field->setObjectName("mail-field-body");
        // The text is read from the field itself, so the signal's own arguments are not needed.
        connect(field, &TextArea::textEdited, this, [this, field] { m_fields.body = field->text(); });
        m_clears.append([field] { field->setText({}); });
        column->addWidget(field);
    }

    MailAutomationFields m_fields;
    // One entry for each field made by addLine or addBody. They hold plain pointers, which stay
    // good because the form's layout makes the fields its children.
    QList<std::function<void()>> m_clears;
};

} // namespace

// The records are taken by value because the coroutine outlives the call that started it. The
// context serves only to find the navigator, before the wait begins.
Task<std::optional<OrderedJson>> mailAutomationDialog(QWidget &context, CredentialConnectionRecord connection,
                                                      bool createRule, std::optional<MailRuleRecord> rule)
{
    Navigator *navigator = Navigator::of(&context);
    // Checked before any widget is made, so there is nothing to delete. The caller sees the same
    // result as after a cancel.
    if (!navigator)
        co_return std::nullopt;
    const MailAutomationMode mode = MailAutomation::modeOf(createRule, rule.has_value());
    const ModeTexts texts = textsOf(mode);
    auto *dialog = new Dialog(texts.title);
    dialog->setObjectName("mail-automation-dialog");
    dialog->setPreferredWidth(kWidth);
    // A stray click beside the dialog would otherwise throw away what was typed.
    dialog->setClosesOnClickOutside(false);
    auto *form = new AutomationForm(mode, connection, rule);
    dialog->setContent(new FormPane(form, kWidth));

    // Shared between the click handler and the coroutine, so it can be read after the dialog has
    // closed. It starts without a value, and that is what a cancel returns.
    auto composed = std::make_shared<std::optional<OrderedJson>>();
    dialog->addButton("取消", Button::Kind::Secondary, {})->setObjectName("dialog-cancel");
    Button *confirm = dialog->addButton(texts.confirm, Button::Kind::Primary);
    confirm->setObjectName("dialog-confirm");
    QObject::connect(confirm, &QAbstractButton::clicked, dialog, [=] {
        MailAutomationInput input{mode, connection, rule.value_or(MailRuleRecord()), form->fields()};
        auto result = MailAutomation::compose(input, now());
        // A text means the input was refused: the dialog stays open with its fields as typed, and
        // the person can correct them and confirm again.
        if (auto *message = std::get_if<QString>(&result)) {
            dialog->setError(*message);
            return;
        }
        *composed = std::get<OrderedJson>(std::move(result));
        // Finished only after the body is stored, because the coroutine reads it once the dialog
        // has ended.
        dialog->finish(true);
    });
    QObject::connect(dialog, &Entry::finished, form, [form] { form->release(); });
    co_await navigator->open(dialog);
    co_return *composed;
}

} // namespace dravik
