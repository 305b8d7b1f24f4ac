/*
 * Wraps a text field and a caption in one widget and, on every text change, cuts the field to the
 * limit and rewrites the caption, both counted in graphemes.
 */
#include "ui/admin/length_limit.h"

#include "base/text.h"
#include "ui/kit/label.h"
#include "ui/kit/text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace dravik {

QWidget *withLengthLimit(TextField *field, int limit)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapSmall / 2);
    auto *counter = new Label({}, theme::TextStyle::Caption);
    counter->setObjectName(field->objectName() + "-counter");
    counter->setColor(theme::kSecondaryText);
    counter->setAlignment(Qt::AlignRight);
    column->addWidget(field);
    column->addWidget(counter);
    const auto count = [field, counter, limit] {
        counter->setText(QString::number(graphemeCount(field->text())) + "/" + QString::number(limit));
    };
    // With a limit of 60, a paste of 75 graphemes is cut to the first 60. The count then reads the
    // field again instead of the signal's text, so it shows 60/60.
    QObject::connect(field->input(), &QLineEdit::textChanged, counter, [field, limit, count](const QString &text) {
        if (graphemeCount(text) > limit)
            field->setText(firstGraphemes(text, limit));
        count();
    });
    // textChanged reports only later changes, so the starting count is written here.
    count();
    return block;
}

} // namespace dravik
