/*
 * Builds the widgets for two sorts of card message, entirely in their constructors. One stacks
 * title, status, text and a row of action buttons, leaving out what the card lacks; the other
 * turns a forwarded chat record into a single tappable preview. Clicks and taps go to the handlers
 * given at construction.
 */
#include "ui/chat/card_content.h"

#include "ui/chat/tap_area.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/surfaces.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

// The label starts without a parent; the layout it is added to hands it to the widget that layout
// is installed on, which then owns it.
Label *wrapped(const QString &text, theme::TextStyle style, const QColor &color = theme::kText)
{
    auto *label = new Label(text, style);
    label->setWrapping(true);
    label->setColor(color);
    return label;
}

} // namespace

CardContent::CardContent(CardMessageBody card, ActionHandler onAction, bool pending, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapSmall);
    auto *heading = wrapped(card.title().value_or("卡片"), theme::TextStyle::BodyStrong);
    heading->setObjectName("card-title");
    column->addWidget(heading);
    if (const auto status = card.status()) {
        auto *line = wrapped(*status, theme::TextStyle::Caption, theme::kPrimary);
        line->setObjectName("card-status");
        column->addWidget(line);
    }
    if (const auto text = card.text())
        column->addWidget(wrapped(*text, theme::TextStyle::Body));

    const auto actions = card.actions();
    if (actions.isEmpty())
        return;
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(theme::kGapSmall);
    // Worked out once for all buttons: a pending card or a missing handler still shows its
    // actions, but greyed out.
    const bool enabled = !pending && onAction;
    for (const auto &action : actions) {
        auto *button = new Button(action.label(), Button::Kind::Text);
        button->setDense(true);
        button->setObjectName("card-action-" + action.id());
        button->setEnabled(enabled);
        // Captures copies, because the card, the handler and the loop's action are gone by the
        // time of a click.
        connect(button, &Button::clicked, this, [card, action, onAction] {
            if (onAction)
                onAction(card, action);
        });
        buttons->addWidget(button);
    }
    // Takes up the spare width, so the buttons keep their own size at the leading edge.
    buttons->addStretch();
    column->addLayout(buttons);
}

MergedForwardContent::MergedForwardContent(const CardMessageBody &card, std::function<void()> onOpen, QWidget *parent)
    : QWidget(parent)
{
    auto *area = new TapArea;
    area->setObjectName("merged-forward");
    area->setMinimumWidth(kMinimumWidth);
    connect(area, &TapArea::tapped, this, [onOpen] {
        if (onOpen)
            onOpen();
    });
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(theme::kGapSmall, theme::kGapSmall, theme::kGapSmall, theme::kGapSmall);
    column->setSpacing(theme::kGapSmall);
    column->addWidget(wrapped(card.title().value_or("聊天记录"), theme::TextStyle::BodyStrong));
    if (const auto text = card.text()) {
        auto *summary = wrapped(*text, theme::TextStyle::Body, theme::kSecondaryText);
        // Caps the preview's height however long the forwarded text is.
        summary->setMaximumLines(kMostTextLines);
        summary->setObjectName("merged-forward-text");
        column->addWidget(summary);
    }
    column->addWidget(new Divider);
    // A card without a forward record falls back to a default one, so the count line is still
    // built.
    const auto count = card.mergedForward().value_or(MergedForwardRecord()).entryCount();
    auto *open = new Label("查看 " + QString::number(count) + " 条聊天记录", theme::TextStyle::Caption);
    open->setColor(theme::kPrimary);
    open->setObjectName("merged-forward-count");
    column->addWidget(open);
    // The title is a child label, so the tap area needs a name of its own for assistive tools.
    area->setAccessibleName(card.title().value_or("聊天记录"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
}

} // namespace dravik
