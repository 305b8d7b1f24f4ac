/*
 * Sets up a text field for a secret: its echo is masked, its menu and dragging are off, and input
 * methods are told that the text is sensitive. Destruction empties it.
 */
#include "ui/agents/secure_field.h"

#include <QLineEdit>

namespace dravik {

SecureField::SecureField(const QString &label, QWidget *parent)
    : TextField(label, Mode::Plain, parent)
{
    setSecret(true);
    input()->setEchoMode(QLineEdit::Password);
    input()->setContextMenuPolicy(Qt::NoContextMenu);
    input()->setDragEnabled(false);
    // Added to the hints already set, so that those stay in force.
    input()->setInputMethodHints(input()->inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                 Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
}

SecureField::~SecureField()
{
    clear();
}

void SecureField::clear()
{
    setText({});
    input()->clear();
}

} // namespace dravik
