// The leading mark of a row on the files screens: the icon on a soft rounded square, as the rows of folders, files
// and versions share it.
#pragma once

#include "ui/kit/icon.h"

class QPainter;
class QRect;

namespace dravik {

void paintEntryIcon(QPainter &painter, const QRect &rect, const Icon &icon);

} // namespace dravik
