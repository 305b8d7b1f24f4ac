/*
 * Puts content into a row that centres it up to a maximum width, inside a scroll pane.
 */
#include "ui/profile/page_column.h"

#include "ui/kit/surfaces.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>

namespace dravik {

QWidget *centredColumn(QWidget *content, int maximumWidth)
{
    content->setMaximumWidth(maximumWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *centred = new QWidget;
    auto *row = new QHBoxLayout(centred);
    row->setContentsMargins(theme::kGapLarge, 0, theme::kGapLarge, 0);
    row->addStretch(1);
    // With 1000 against 1 and 1, the content gets nearly all the width until it reaches its
    // maximum.
    row->addWidget(content, 1000);
    row->addStretch(1);
    return new ScrollPane(centred);
}

} // namespace dravik
