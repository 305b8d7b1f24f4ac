// A text field that takes at most so many characters, as a person counts them, with a counter under its right end.
#pragma once

#include <QWidget>

namespace dravik {

class TextField;

// The field and its counter in one widget; what is typed or pasted beyond the limit is cut off.
QWidget *withLengthLimit(TextField *field, int limit);

} // namespace dravik
