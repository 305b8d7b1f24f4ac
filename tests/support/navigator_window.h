// A window laid out as the main window holds its pages: one navigator filling it edge to edge.
#pragma once

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace dravik {
class Navigator;
}

namespace dravik::test {

// Lays a navigator over the whole of the window, which owns it, and hands it back.
Navigator *fillWithNavigator(QWidget &window);

} // namespace dravik::test
