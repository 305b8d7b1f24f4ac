// Typing and pressing keys as a person does, for tests of real widgets.
#pragma once

#include <Qt>

QT_BEGIN_NAMESPACE
class QString;
class QWidget;
QT_END_NAMESPACE

namespace dravik::test {

// Latin letters come as keys, other characters as an input method commits them. Then the events are delivered.
void typeInto(QWidget *target, const QString &text);
// The same into the widget that has the focus; there must be one.
void typeIntoFocus(const QString &text);
void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace dravik::test
