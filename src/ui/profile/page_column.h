// The body of a settings page: a column of at most the given width, centred in the page and scrolling when long.
#pragma once

class QWidget;

namespace dravik {

QWidget *centredColumn(QWidget *content, int maximumWidth);

} // namespace dravik
