/*
 * Sends key and input method events straight to a widget, then runs the event loop so that their
 * effects are in place when the caller checks them. typeIntoFocus() leaves the check for a missing
 * widget to typeInto().
 */
#include "support/input.h"

#include "support/wait.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace dravik::test {

void typeInto(QWidget *target, const QString &text)
{
    ASSERT_NE(target, nullptr);
    for (const QChar character : text) {
        // ASCII ends below 0x80: "a" (0x61) goes as a key click, "你" (0x4F60) as committed text.
        if (character.unicode() < 0x80) {
            QTest::keyClick(target, character.toLatin1());
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(character);
        QApplication::sendEvent(target, &commit);
    }
    settle();
}

void typeIntoFocus(const QString &text)
{
    typeInto(QApplication::focusWidget(), text);
}

void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    settle();
}

} // namespace dravik::test
