/*
 * Renders a widget offscreen at two scales and saves each picture as a PNG.
 */
#include "support/screenshots.h"

#include "support/paths.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace dravik::test {

void saveScreenshots(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariableIsSet("DRAVIK_SCREENSHOTS") ? qEnvironmentVariable("DRAVIK_SCREENSHOTS")
                                                                           : buildPath("screenshots");
    QDir().mkpath(folder);
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(window.size() * scale);
        // A 400 by 300 window at scale 2 gets 800 by 600 pixels, still drawn as 400 by 300 units.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::white);
        window.render(&pixmap);
        const QString path = folder + "/" + name + "@" + QString::number(int(scale * 100)) + ".png";
        // A failed assertion leaves only this function; the calling test runs on.
        ASSERT_TRUE(pixmap.save(path)) << path.toStdString();
    }
}

} // namespace dravik::test
