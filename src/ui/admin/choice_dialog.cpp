/*
 * Shows choices as clickable rows and hands back the chosen value through the navigator. Each row
 * finishes the dialog with its own value, and chooseOne() turns the dialog's result into an
 * optional string. managerChoices() builds the rows for choosing a manager.
 */
#include "ui/admin/choice_dialog.h"

#include "ui/kit/navigator.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tile.h"

#include <QVBoxLayout>

namespace dravik {

ChoiceDialog::ChoiceDialog(const QString &title, const QList<MenuItem> &choices, QWidget *parent)
    : Dialog(title, parent)
{
    setObjectName("choice-dialog");
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < choices.size(); ++i) {
        auto *tile = new Tile(choices.at(i).text);
        tile->setObjectName("choice-" + QString::number(i));
        tile->setDense(true);
        // Copied into the handler, since the list of choices belongs to the caller and may be gone
        // by the click.
        const QString value = choices.at(i).value;
        connect(tile, &Tile::clicked, this, [this, value] { finish(value); });
        column->addWidget(tile);
    }
    column->addStretch();
    auto *pane = new ScrollPane(rows);
    // Short lists keep their natural height and long ones scroll: rows of 120 pixels give a
    // minimum of 120, rows of 500 give 320, which is also the maximum.
    pane->setMinimumHeight(std::min(kListHeight, rows->sizeHint().height()));
    pane->setMaximumHeight(kListHeight);
    setContent(pane);
    addButton("取消", Button::Kind::Secondary, {})->setObjectName("choice-cancel");
}

Task<std::optional<QString>> chooseOne(QWidget &context, QString title, QList<MenuItem> choices)
{
    Navigator *navigator = Navigator::of(&context);
    if (!navigator)
        co_return std::nullopt;
    const QVariant result = co_await navigator->open(new ChoiceDialog(title, choices));
    // Tests for a missing value, not for an empty string, so the empty id from managerChoices()
    // still comes back as a choice.
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return result.toString();
}

QList<MenuItem> managerChoices(const QList<MemberRecord> &members)
{
    QList<MenuItem> choices{{.value = QString(""), .text = "仅由原组织管理员管理"}};
    for (const MemberRecord &member : members) {
        if (member.isHuman())
            choices.append({.value = member.id(), .text = member.displayName()});
    }
    return choices;
}

} // namespace dravik
