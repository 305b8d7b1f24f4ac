/*
 * Paints four colour bars on a timer and recognises them again in a received picture.
 * PatternCameras::open() hands out a source, start() sets it emitting about thirty pictures a
 * second, and showsPattern() samples the middle of each bar. The check allows for changed size and
 * slightly changed colours, as scaling and video compression cause.
 */
#include "support/media/pattern_camera.h"

#include "base/async.h"
#include "base/errors.h"

#include <QPainter>
#include <QTimer>

namespace dravik::test {

namespace {

constexpr std::array<QRgb, 4> kBars{qRgb(200, 40, 40), qRgb(40, 200, 40), qRgb(40, 40, 200), qRgb(200, 200, 40)};
constexpr int kFrameMilliseconds = 33;
// The allowed difference for each colour channel: a wanted 200 accepts 176 to 224.
constexpr int kTolerance = 24;

class PatternSource : public FrameSource {
public:
    Task<> start() override
    {
        // A camera keeps its own time, whatever clock the test runs on.
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { emit frame(picture()); });
        m_timer.start(kFrameMilliseconds);
        return ready();
    }

    void stop() override { m_timer.stop(); }

private:
    QImage picture()
    {
        QImage image(PatternCameras::kSize, QImage::Format_RGBA8888);
        QPainter painter(&image);
        const int width = image.width() / int(kBars.size());
        for (int bar = 0; bar < int(kBars.size()); ++bar)
            painter.fillRect(bar * width, 0, width, image.height() / 2, QColor(kBars[bar]));
        // The lower half changes with every picture, so the encoder keeps sending.
        painter.fillRect(0, image.height() / 2, image.width(), image.height() / 2,
                         QColor::fromHsv(m_count++ % 360, 80, 90));
        return image;
    }

    QTimer m_timer;
    int m_count = 0;
};

} // namespace

std::unique_ptr<FrameSource> PatternCameras::open(bool front)
{
    // With one camera only the front one opens, with two or more either does, and with none both
    // requests fail.
    if (m_count == 0 || (!front && m_count < 2))
        throw StateError("没有可用的摄像头");
    // Only successful requests are recorded, in the order they came.
    m_opened.append(front);
    return std::make_unique<PatternSource>();
}

bool showsPattern(const QImage &picture)
{
    if (picture.isNull())
        return false;
    // A quarter down is the middle of the upper half, well away from the lower half, whose colour
    // keeps changing.
    const int y = picture.height() / 4;
    for (int bar = 0; bar < int(kBars.size()); ++bar) {
        // The middle of each bar, in eighths of the width: a picture 640 wide is sampled at 80,
        // 240, 400 and 560. Staying off the edges avoids colours blended between neighbours.
        const QColor seen = picture.pixelColor((2 * bar + 1) * picture.width() / 8, y);
        const QColor wanted(kBars[bar]);
        if (std::abs(seen.red() - wanted.red()) > kTolerance || std::abs(seen.green() - wanted.green()) > kTolerance ||
            std::abs(seen.blue() - wanted.blue()) > kTolerance)
            return false;
    }
    return true;
}

} // namespace dravik::test
