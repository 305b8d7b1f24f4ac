// The program's icon, drawn here: a white speech bubble holding a green peak, on a rounded green square.
#pragma once

#include <QIcon>

namespace dravik::host {

QIcon appIcon();

// One size of it, in device pixels.
QPixmap appIconPixmap(int size);

} // namespace dravik::host
