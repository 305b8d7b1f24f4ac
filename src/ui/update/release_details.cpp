/*
 * Lays a release note out as one column of wrapped labels, a bulleted line for each change and
 * then the limitations in smaller type. The widget comes back without a parent, so the caller has
 * to place it in a layout or own it.
 */
#include "ui/update/release_details.h"

#include "core/state/release_notes.h"
#include "ui/kit/label.h"

#include <QVBoxLayout>

namespace dravik {
namespace {

Label *line(const QString &text, theme::TextStyle style, const QColor &color)
{
    auto *label = new Label(text, style);
    label->setColor(color);
    label->setWrapping(true);
    return label;
}

} // namespace

QWidget *releaseDetails(const ReleaseNote &note)
{
    auto *details = new QWidget;
    details->setObjectName("release-details");
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapSmall);
    for (const QString &change : note.changes)
        column->addWidget(line("• " + change, theme::TextStyle::Body, theme::kText));
    // Without limitations the gap and the heading are left out too: a note with two changes and no
    // limitations gives just two labels.
    if (!note.limitations.isEmpty()) {
        column->addSpacing(theme::kGapSmall);
        auto *heading = line("使用说明", theme::TextStyle::BodyStrong, theme::kText);
        heading->setObjectName("release-limitations-heading");
        column->addWidget(heading);
        for (const QString &limitation : note.limitations)
            column->addWidget(line(limitation, theme::TextStyle::Caption, theme::kSecondaryText));
    }
    return details;
}

} // namespace dravik
