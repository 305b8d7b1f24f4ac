/*
 * Builds the prompt and turns its result back into a ClientUpdateChoice. Each button carries its
 * choice as an int, which the navigator hands back as a QVariant once the dialog has closed.
 */
#include "ui/update/client_update_prompt.h"

#include "ui/kit/label.h"
#include "ui/kit/navigator.h"

#include <QVBoxLayout>

namespace dravik {
namespace {

// Wide enough that the prompt's first sentence keeps to one line.
constexpr int kDialogWidth = 460;

} // namespace

ClientUpdatePrompt::ClientUpdatePrompt(const AppUpdate &update, bool allowIgnore, QWidget *parent)
    : Dialog("发现新版本 " + update.version, parent)
{
    setObjectName("client-update-prompt");
    setClosesOnClickOutside(false);
    setPreferredWidth(kDialogWidth);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    auto *text = new Label("下载校验完成后打开系统安装界面，保留原有账号和聊天数据。", theme::TextStyle::Body);
    text->setWrapping(true);
    column->addWidget(text);
    // The hint explains the ignore button, so both depend on the same flag and have to come and go
    // together.
    if (allowIgnore) {
        auto *hint =
            new Label("选择“忽略此版本”后不再主动提示，仍可在“我 → 版本更新”中查看并更新。", theme::TextStyle::Caption);
        hint->setObjectName("client-update-ignore-hint");
        hint->setColor(theme::kSecondaryText);
        hint->setWrapping(true);
        column->addWidget(hint);
    }
    setContent(content);
    if (allowIgnore)
        addButton("忽略此版本", Button::Kind::Text, int(ClientUpdateChoice::Ignore))
            ->setObjectName("client-update-ignore");
    addButton("稍后", Button::Kind::Secondary, int(ClientUpdateChoice::Later))->setObjectName("client-update-later");
    addButton("下载更新", Button::Kind::Primary, int(ClientUpdateChoice::Download))
        ->setObjectName("client-update-download");
}

// The update is taken by value, so the coroutine has its own copy, whatever becomes of the
// caller's.
Task<ClientUpdateChoice> showClientUpdatePrompt(Navigator &navigator, AppUpdate update, bool allowIgnore)
{
    const QVariant choice = co_await navigator.open(new ClientUpdatePrompt(update, allowIgnore));
    // This test has to come before the cast: toInt() gives 0 for an invalid variant, and 0 is
    // Download, so closing the prompt without a button would start a download.
    if (!choice.isValid())
        co_return ClientUpdateChoice::Later;
    co_return ClientUpdateChoice(choice.toInt());
}

} // namespace dravik
