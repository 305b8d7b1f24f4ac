// Pictures of real widgets for a look at 100 and 200 percent.
#pragma once

QT_BEGIN_NAMESPACE
class QString;
class QWidget;
QT_END_NAMESPACE

namespace dravik::test {

// Writes "NAME@100.png" and "NAME@200.png" into the folder that DRAVIK_SCREENSHOTS names, by default the build's
// "screenshots" folder.
void saveScreenshots(QWidget &window, const QString &name);

} // namespace dravik::test
