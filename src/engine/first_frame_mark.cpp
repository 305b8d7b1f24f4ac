#include "engine/first_frame_mark.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>

namespace dravik::engine {
namespace {

// Qt paints and flushes an exposed widget window while it handles the exposure, so once that has been handled and
// the display has answered a round trip, the frame is on the display.
class FirstFrameMark : public QObject {
public:
    explicit FirstFrameMark(QWindow *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &FirstFrameMark::report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void report()
    {
        QGuiApplication::sync();
        const auto moment = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(stderr, "first-frame %lld\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(moment).count()));
        std::fflush(stderr);
        deleteLater();
    }
};

} // namespace

void markFirstFrame(QWidget &window)
{
    if (!qEnvironmentVariableIsSet(kFirstFrameMarkVariable))
        return;
    window.winId();
    new FirstFrameMark(window.windowHandle());
}

} // namespace dravik::engine
