/*
 * Lays out an icon beside two wrapping texts, the request's title and a fixed note, with nothing
 * to click.
 */
#include "ui/chat/placeholders.h"

#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

AgentRequestPlaceholder::AgentRequestPlaceholder(const Icon &icon, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::kGap);
    auto *glyph = new IconView(icon, theme::kIconSize + 4);
    glyph->setColor(theme::kPrimary);
    // Aligned to the top, the icon stays beside the heading's first line when the texts wrap.
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *heading = new Label(title, theme::TextStyle::BodyStrong);
    heading->setWrapping(true);
    column->addWidget(heading);
    auto *note = new Label("此版本暂不能处理这项请求", theme::TextStyle::Caption);
    note->setColor(theme::kSecondaryText);
    note->setWrapping(true);
    column->addWidget(note);
    // The stretch gives the texts the width that the icon leaves.
    row->addLayout(column, 1);
}

} // namespace dravik
