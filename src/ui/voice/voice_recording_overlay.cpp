/*
 * Paints a veil over the whole widget and a panel from the state last handed to setState. The
 * title, hint and remaining time are worked out from that state on demand, and title and hint also
 * serve as the accessible description. In texts and indicator, preparing goes before armed. No
 * timer runs here, so the shown time and level move only when setState is called again.
 */
#include "ui/voice/voice_recording_overlay.h"

#include "ui/kit/icon.h"
#include "ui/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace dravik {

namespace {

const QColor kVeil{0, 0, 0, 20};
const QColor kPanel{0x2A, 0x2F, 0x2D, 0xF0};
const QColor kArmedPanel{0xD9, 0x3F, 0x3F, 0xF0};
const QColor kWarning{0xFF, 0xC2, 0x7A};
constexpr int kPanelHeight = 168;
constexpr QSizeF kMeter{60, 48};
constexpr int kBars = 7;

} // namespace

VoiceRecordingOverlay::VoiceRecordingOverlay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("voice-recording-overlay");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName("录音");
}

void VoiceRecordingOverlay::setState(bool preparing, bool armed, Duration elapsed, qreal level)
{
    m_preparing = preparing;
    m_armed = armed;
    m_elapsed = elapsed;
    // Keeps the count of lit bars within 0 to kBars.
    m_level = std::clamp(level, 0.0, 1.0);
    setAccessibleDescription(title() + " " + hint());
    update();
}

QString VoiceRecordingOverlay::title() const
{
    return m_preparing ? "正在准备麦克风" : m_armed ? "松开取消" : "松开发送";
}

QString VoiceRecordingOverlay::hint() const
{
    if (m_preparing)
        return "松开即可取消";
    if (m_armed)
        return "移回按住区继续录音";
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_elapsed).count();
    return QString::number(seconds) + " 秒 · 上滑取消";
}

QString VoiceRecordingOverlay::remaining() const
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_elapsed).count();
    // Whole seconds are counted, cut down: at 49.9 s elapsed 11 are left and nothing shows, at
    // 50.0 s the warning starts with 10. Past 60 s it stays at 0.
    const auto left = std::clamp<qint64>(kMaxSeconds - seconds, 0, kMaxSeconds);
    if (m_preparing || left > kWarnSeconds)
        return {};
    return "还可录制 " + QString::number(left) + " 秒";
}

QRectF VoiceRecordingOverlay::panel() const
{
    // A quarter of the way from the centre to the bottom edge.
    const QPointF centre(width() / 2.0, height() / 2.0 + height() / 8.0);
    // In a widget 800 high the centre is at 400 + 100 = 500, so the panel spans 416 to 584.
    return {centre.x() - kPanelWidth / 2.0, centre.y() - kPanelHeight / 2.0, double(kPanelWidth), double(kPanelHeight)};
}

void VoiceRecordingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), kVeil);
    const auto box = panel();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_armed ? kArmedPanel : kPanel);
    painter.drawRoundedRect(box, theme::kRadiusLarge, theme::kRadiusLarge);

    // Twice the meter's width, centred: the left half holds the microphone and the right half the
    // bars. It ends 66 below the panel's top, clear of the title at 76.
    const QRectF indicator(box.center().x() - kMeter.width(), box.top() + 18, kMeter.width() * 2, kMeter.height());
    if (m_preparing) {
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        // Starts at twelve o'clock and runs 270 degrees clockwise, leaving the upper left quarter
        // open.
        painter.drawArc(QRectF(indicator.center() - QPointF(16, 16), QSizeF(32, 32)), 90 * 16, -270 * 16);
    } else if (m_armed) {
        Icon("undo").paint(painter, QRectF(indicator.center() - QPointF(20, 20), QSizeF(40, 40)), Qt::white);
    } else {
        Icon("microphone").paint(painter, QRectF(indicator.left(), indicator.top() + 6, 36, 36), Qt::white);
        const QPointF meter(indicator.center().x() - 6, indicator.top());
        // Rounding up lights a bar for the faintest sound: level 0.1 lights 1 of 7, 0.5 lights 4,
        // and only 0 lights none.
        const int lit = int(std::ceil(m_level * kBars));
        for (int bar = 0; bar < kBars; ++bar) {
            // Bars grow from 7 to 40 high, within the meter's 48, and are centred vertically.
            const qreal height = 7 + 5.5 * bar;
            painter.setBrush(bar < lit ? QColor(Qt::white) : QColor(255, 255, 255, 61));
            painter.drawRoundedRect(QRectF(meter.x() + 8 * bar, meter.y() + (kMeter.height() - height) / 2, 5, height),
                                    2, 2);
        }
    }

    painter.setPen(Qt::white);
    painter.setFont(theme::font(theme::TextStyle::Title));
    painter.drawText(QRectF(box.left(), box.top() + 76, box.width(), 24), Qt::AlignCenter, title());
    painter.setFont(theme::font(theme::TextStyle::Caption));
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawText(QRectF(box.left(), box.top() + 104, box.width(), 20), Qt::AlignCenter, hint());
    if (const auto left = remaining(); !left.isEmpty()) {
        painter.setPen(kWarning);
        painter.drawText(QRectF(box.left(), box.top() + 128, box.width(), 20), Qt::AlignCenter, left);
    }
}

} // namespace dravik
