/*
 * Builds the confirmation as one column (target, total, preview lines and an optional ellipsis)
 * inside a scroll area that grows with its content up to a fixed height. The constructor does all
 * the work; MergeSelection::send() opens the dialog and reads its result as a boolean. The caller
 * cuts the preview lines and decides on the ellipsis, so nothing here compares them with the
 * count.
 */
#include "ui/chat/merge_confirm_dialog.h"

#include "ui/kit/label.h"
#include "ui/kit/theme.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kMostContentHeight = 320;

// Scrolls its content only once that is taller than the room it may take; until then it is as tall as the content.
class FittingScroll : public QScrollArea {
public:
    // Without this a layout would go by sizeHint() and not ask for the height at the width it
    // really gives.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Measured as narrow as it is with the scroll bar, so that the height never brings the bar about by itself.
        const QWidget *inner = widget();
        // With a width of 300 and a bar 14 wide, the content is measured at 286; if it then needs
        // 200 it gets 200, and if it needs 500 it gets 320 and scrolls. The floor of 1 keeps the
        // width positive when the area is narrower than the bar.
        const int narrowest = std::max(1, width - verticalScrollBar()->sizeHint().width());
        const int wrapped = inner->hasHeightForWidth() ? inner->heightForWidth(narrowest) : inner->sizeHint().height();
        const int needed = std::max(wrapped, inner->minimumSizeHint().height());
        return std::min(needed, kMostContentHeight);
    }
    QSize sizeHint() const override
    {
        const int width = widget()->sizeHint().width();
        return {width, heightForWidth(width)};
    }
    // A zero minimum lets the area be squeezed below its hint in a low window; the content then
    // scrolls.
    QSize minimumSizeHint() const override { return {0, 0}; }
};

} // namespace

MergeConfirmDialog::MergeConfirmDialog(const QString &targetTitle, int count, const QStringList &previewLines,
                                       bool more, QWidget *parent)
    : Dialog(kTitle, parent)
{
    setObjectName("merge-confirm");
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::kGap);
    auto *target = new Label("发送到：" + targetTitle, theme::TextStyle::Body, column);
    target->setObjectName("merge-confirm-target");
    target->setWrapping(true);
    target->setMaximumLines(kLinesPerPreview);
    layout->addWidget(target);
    auto *total = new Label("共 " + QString::number(count) + " 条", theme::TextStyle::Body, column);
    total->setObjectName("merge-confirm-count");
    layout->addWidget(total);
    for (const auto &line : previewLines) {
        auto *preview = new Label(line, theme::TextStyle::Caption, column);
        preview->setObjectName("merge-confirm-line");
        preview->setColor(theme::kSecondaryText);
        preview->setWrapping(true);
        preview->setMaximumLines(kLinesPerPreview);
        layout->addWidget(preview);
    }
    if (more) {
        auto *ellipsis = new Label("…", theme::TextStyle::Caption, column);
        ellipsis->setObjectName("merge-confirm-more");
        ellipsis->setColor(theme::kSecondaryText);
        layout->addWidget(ellipsis);
    }
    auto *scroll = new FittingScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(column);
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget() turns the column's background fill on, so this has to come after it.
    column->setAutoFillBackground(false);
    setContent(scroll);

    // The last argument is the result the dialog ends with, which send() tests.
    addButton("取消", Button::Kind::Secondary, false)->setObjectName("merge-confirm-cancel");
    addButton(kConfirmLabel, Button::Kind::Primary, true)->setObjectName("merge-confirm-accept");
    setClosesOnClickOutside(true);
}

} // namespace dravik
