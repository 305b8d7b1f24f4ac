// A signed-in state against the stand-in in a shown window with a navigator, for the media pages and previews, and
// pictures to serve as originals and previews.
#pragma once

#include "../../core/state/session_fixture.h"
#include "support/navigator_window.h"
#include "support/pictures.h"
#include "support/screenshots.h"

#include "support/paths.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace dravik::test {

class MediaFixture : public SessionFixture {
protected:
    static constexpr QSize kWindowSize{900, 640};

    MediaFixture()
    {
        wait(state->initialize());
        signIn(*state);
        window = std::make_unique<QWidget>();
        navigator = fillWithNavigator(*window);
        window->resize(kWindowSize);
        root = new Page;
        navigator->open(root);
        window->show();
        settle();
    }

    ~MediaFixture() override
    {
        window.reset();
        settle();
    }

    // A picture with a gradient and a frame, so that its placement shows.
    static QByteArray picture(QSize size, const char *format = "PNG")
    {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, QColor(0x2E, 0x86, 0xDE));
        gradient.setColorAt(1, QColor(0xF3, 0x9C, 0x12));
        painter.fillRect(image.rect(), gradient);
        painter.setPen(QPen(Qt::white, 6));
        painter.drawRect(image.rect().adjusted(3, 3, -3, -3));
        painter.end();
        return encoded(image, format);
    }

    QStringList copies() const
    {
        return QDir(platform.platform().folders.temporary + "/attachments").entryList({"media-*"}, QDir::Dirs);
    }

    template <class T = QWidget>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    static void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        settle();
    }

    // Renders the window at 100 % and 200 % into the build folder's "screenshots", to be looked at.
    void saveScreenshots(const QString &name) const { test::saveScreenshots(*window, name); }

    StatePointer state = newState();
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    Page *root = nullptr;
};

} // namespace dravik::test
