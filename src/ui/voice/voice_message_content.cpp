/*
 * Draws a voice message's bubble and passes taps to its owner; it plays nothing itself. The owner
 * answers a tap by calling setState, which swaps the wave for the spinner, runs or stops the
 * wave's step timer and renews the accessible name. The wave animates by changing its number of
 * arcs, and the bubble's width follows from the length in seconds.
 */
#include "ui/voice/voice_message_content.h"

#include "ui/kit/label.h"
#include "ui/kit/progress.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace dravik {

namespace {

const QColor kWaveColor{0x0B, 0x6E, 0x48};
constexpr qreal kArcSpan = 0.78;
constexpr int kStepMilliseconds = VoiceWave::kCycleMilliseconds / 3;

} // namespace

VoiceWave::VoiceWave(bool mine, QWidget *parent)
    : QWidget(parent)
    , m_mine(mine)
{
    setFixedSize(sizeHint());
    // Presses pass through to the bubble, whose release handler runs the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_step, &QTimer::timeout, this, [this] {
        // Goes 1, 2, 3 and back to 1, since 3 % 3 + 1 is 1.
        m_arcs = m_arcs % 3 + 1;
        update();
    });
}

void VoiceWave::setPlaying(bool playing)
{
    // The timer itself tells whether the wave is playing. A repeated call returns here, so it does
    // not throw the animation back to one arc.
    if (playing == m_step.isActive())
        return;
    if (playing) {
        m_arcs = 1;
        m_step.start(kStepMilliseconds);
    } else {
        m_step.stop();
        m_arcs = 3;
    }
    update();
}

void VoiceWave::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_mine) {
        // The arcs point towards the bubble's text.
        painter.translate(width(), 0);
        // Mirrors the drawing within the widget: with a width of 24, the arcs' centre at x 2 lands
        // at 22.
        painter.scale(-1, 1);
    }
    painter.setPen(QPen(kWaveColor, 2.3, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre(2, height() / 2.0);
    // Qt measures arcs in sixteenths of a degree. 0.78 radians is about 44.7 degrees, so the arc
    // starts at 715 and runs 1430 clockwise, evenly about the horizontal.
    const int span = int(2 * kArcSpan * 180 / std::numbers::pi * 16);
    const int start = int(kArcSpan * 180 / std::numbers::pi * 16);
    for (int arc = 0; arc < m_arcs; ++arc) {
        const qreal radius = 6 * arc + 3;
        painter.drawArc(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), start, -span);
    }
}

VoiceMessageContent::VoiceMessageContent(int seconds, bool mine, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_seconds(seconds)
    , m_mine(mine)
    , m_onTap(std::move(onTap))
    , m_wave(new VoiceWave(mine, this))
    , m_spinner(new Spinner(kSpinnerSize, this))
    , m_text(new Label(shownText(), theme::TextStyle::Body, this))
{
    setObjectName("voice-message");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(widthFor(seconds), kHeight);
    m_wave->setObjectName("voice-play");
    m_text->setObjectName("voice-seconds");
    m_spinner->setColor(kWaveColor);
    m_spinner->hide();
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The indicator stands away from the text: first for another's message, last for one's own.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (mine) {
        row->addWidget(m_text);
        row->addStretch(1);
    }
    row->addWidget(m_wave);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    if (!mine) {
        row->addStretch(1);
        row->addWidget(m_text);
    }
    updateAccessibleName();
}

int VoiceMessageContent::widthFor(int seconds)
{
    // The root lets short messages differ more than long ones: 1 second gives 89, 16 give 128, and
    // 60 or more give 177. Zero is treated as 1.
    return int(std::lround(std::sqrt(double(std::clamp(seconds, 1, 60))) * 13 + 76));
}

QString VoiceMessageContent::shownText() const
{
    return QString::number(m_seconds) + QChar(0x2033);
}

QSize VoiceMessageContent::sizeHint() const
{
    return {widthFor(m_seconds), kHeight};
}

void VoiceMessageContent::setState(bool loading, bool playing)
{
    m_loading = loading;
    m_playing = playing;
    // Wave and spinner sit side by side in the row, so just one of them may be visible at a time.
    m_wave->setVisible(!loading);
    m_spinner->setVisible(loading);
    m_wave->setPlaying(playing);
    updateAccessibleName();
}

void VoiceMessageContent::updateAccessibleName()
{
    // Loading takes precedence when both flags are set, as the spinner is what shows then.
    const QString state = m_loading ? "正在加载，点按停止" : m_playing ? "正在播放，点按停止" : "点按播放";
    setAccessibleName(QString::number(m_seconds) + " 秒语音，" + state);
}

void VoiceMessageContent::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the bubble before letting go does not count as a tap.
    if (rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void VoiceMessageContent::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace dravik
