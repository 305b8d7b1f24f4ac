#include "ui/chat/dropped_files_dialog.h"

#include "ui/kit/dialog.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/surfaces.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {
namespace {

// Where the window allows it; the dialog's own padding comes around it.
constexpr int kContentWidth = 420;
constexpr int kGapAfterTarget = 12;
constexpr int kNameLines = 2;
// Beyond this the list scrolls inside the dialog.
constexpr int kTallestContent = 360;

// The list takes the height its wrapped names need at the width it gets, up to a limit beyond which it scrolls.
class FileListPane : public ScrollPane {
public:
    using ScrollPane::ScrollPane;

    bool hasHeightForWidth() const override { return true; }
    // Never lower than the content's least height, so that no scroll bar shows while all fits.
    int heightForWidth(int width) const override
    {
        const int wanted = std::max(widget()->heightForWidth(width), widget()->minimumSizeHint().height());
        return std::min(kTallestContent, wanted);
    }
    QSize sizeHint() const override { return {kContentWidth, heightForWidth(kContentWidth)}; }
};

QWidget *fileRow(const DroppedChatFile &file)
{
    auto *row = new QWidget;
    row->setObjectName("dropped-file");
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, theme::kGapSmall, 0, theme::kGapSmall);
    line->setSpacing(theme::kGap);
    auto *icon = new IconView(Icon("file-outline"), theme::kIconSize, row);
    icon->setColor(theme::kPrimary);
    line->addWidget(icon, 0, Qt::AlignTop);
    auto *name = new Label(file.name, theme::TextStyle::Body, row);
    name->setWrapping(true);
    name->setMaximumLines(kNameLines);
    line->addWidget(name, 1);
    auto *size = new Label(droppedFileSizeText(file.size), theme::TextStyle::Caption, row);
    size->setColor(theme::kSecondaryText);
    line->addWidget(size, 0, Qt::AlignTop);
    return row;
}

QWidget *content(QWidget *capabilities, const QString &targetTitle, const QList<DroppedChatFile> &accepted,
                 const QStringList &rejected)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *target = new Label("发送到：" + targetTitle, theme::TextStyle::Body, column);
    target->setObjectName("dropped-files-target");
    target->setColor(theme::kSecondaryText);
    layout->addWidget(target);
    if (capabilities)
        layout->addWidget(capabilities);
    layout->addSpacing(kGapAfterTarget);
    for (const DroppedChatFile &file : accepted)
        layout->addWidget(fileRow(file));
    if (!rejected.isEmpty()) {
        layout->addSpacing(theme::kGap);
        layout->addWidget(new Divider(Qt::Horizontal, column));
        layout->addSpacing(theme::kGap);
        auto *left = new Label("以下项目未添加：\n" + rejected.join("\n"), theme::TextStyle::Caption, column);
        left->setObjectName("dropped-files-rejected");
        left->setWrapping(true);
        left->setColor(theme::kError);
        layout->addWidget(left);
    }
    layout->addStretch(1);

    auto *pane = new FileListPane(column);
    pane->setObjectName("dropped-files-list");
    // The scroll area paints its content's background unless told not to, after it took the content.
    column->setAutoFillBackground(false);
    pane->setMaximumHeight(kTallestContent);
    // Wrapped names make the list taller than its one-line hint: it is measured at the width it gets.
    const int height =
        column->hasHeightForWidth() ? column->heightForWidth(kContentWidth) : column->sizeHint().height();
    pane->setMinimumHeight(std::min(kTallestContent, height));
    return pane;
}

} // namespace

Task<bool> confirmDroppedFiles(QWidget &context, QWidget *capabilities, QString targetTitle,
                               QList<DroppedChatFile> accepted, QStringList rejected)
{
    Navigator *navigator = Navigator::of(&context);
    if (!navigator) {
        delete capabilities;
        co_return false;
    }
    auto *dialog = new Dialog("发送 " + QString::number(accepted.size()) + " 个文件");
    dialog->setObjectName("dropped-files-dialog");
    dialog->setPreferredWidth(kContentWidth + 2 * theme::kGapHuge);
    dialog->setContent(content(capabilities, targetTitle, accepted, rejected));
    dialog->addButton("取消", Button::Kind::Secondary, false)->setObjectName("dialog-cancel");
    Button *send = dialog->addButton("发送文件", Button::Kind::Primary, true);
    send->setObjectName("dialog-confirm");
    dialog->setInitialFocus(send);
    const QVariant answer = co_await navigator->open(dialog);
    co_return answer.toBool();
}

} // namespace dravik
