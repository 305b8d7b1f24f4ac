#include "ui/kit/gestures.h"

#include "ui/kit/progress.h"
#include "ui/kit/theme.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace dravik {

namespace {

constexpr int kIndicatorSize = 40;
constexpr int kIndicatorRing = 20;
constexpr int kSwipeIconSize = 22;

bool isLeft(const QMouseEvent &event)
{
    return event.button() == Qt::LeftButton;
}

// The round badge that follows the pull: a ring that closes as the pull nears the threshold, then turns.
class PullIndicator : public QWidget {
public:
    explicit PullIndicator(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName("pull-indicator");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(kIndicatorSize, kIndicatorSize);
        hide();
    }

    void setProgress(qreal progress)
    {
        m_progress = progress;
        update();
    }

    void setTurning(bool turning) { m_motion.setRunning(turning); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::kShadow);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 2, -1, 0));
        painter.setPen(QPen(theme::kDivider, 1));
        painter.setBrush(theme::kSurface);
        painter.drawEllipse(QRectF(rect()).adjusted(2, 1, -2, -3));
        const QRectF ring(0, 0, kIndicatorRing, kIndicatorRing);
        const QRectF placed = ring.translated(QRectF(rect()).center() - ring.center());
        if (m_motion.isRunning()) {
            paintSpinner(painter, placed, theme::kPrimary, m_motion.phase());
            return;
        }
        QColor color = theme::kPrimary;
        color.setAlphaF(static_cast<float>(0.35 + 0.65 * m_progress));
        painter.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(placed.adjusted(1.2, 1.2, -1.2, -1.2), 90 * 16, -static_cast<int>(m_progress * 300 * 16));
    }

private:
    qreal m_progress = 0;
    SpinnerMotion m_motion{*this};
};

} // namespace

LongPress::LongPress(QWidget &target)
    : QObject(&target)
    , m_target(target)
{
    target.installEventFilter(this);
}

bool LongPress::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!isLeft(*mouse))
            return false;
        m_fired = false;
        m_start = mouse->globalPosition().toPoint();
        m_timer.start(kHoldFor, [this] {
            m_fired = true;
            emit pressed(m_start);
        });
        return false;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if ((mouse->globalPosition().toPoint() - m_start).manhattanLength() > kSlackPixels)
            m_timer.stop();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        m_timer.stop();
        const bool fired = std::exchange(m_fired, false);
        if (fired)
            m_target.update();
        return fired && isLeft(*static_cast<QMouseEvent *>(event));
    }
    case QEvent::Hide:
    case QEvent::MouseButtonDblClick:
        m_timer.stop();
        return false;
    default:
        return false;
    }
}

SwipeAway::SwipeAway(QWidget *row, const Icon &icon, QWidget *parent)
    : QWidget(parent)
    , m_row(row)
    , m_icon(icon)
{
    row->setParent(this);
    row->installEventFilter(this);
    setSizePolicy(row->sizePolicy());
}

QSize SwipeAway::sizeHint() const
{
    return m_row->sizeHint();
}

QSize SwipeAway::minimumSizeHint() const
{
    return m_row->minimumSizeHint();
}

bool SwipeAway::eventFilter(QObject *, QEvent *event)
{
    if (m_asking || m_dismissed)
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
               event->type() == QEvent::MouseMove;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_tracking = isLeft(*mouse);
        m_swiping = false;
        m_start = mouse->globalPosition().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_tracking)
            return false;
        const QPoint moved = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_start;
        if (!m_swiping && moved.x() < -kStartPixels && std::abs(moved.x()) > std::abs(moved.y()))
            m_swiping = true;
        if (m_swiping)
            setOffset(std::min(0, moved.x()));
        // Passed on, so that a long press on the row sees the pointer move and gives way.
        return false;
    }
    case QEvent::MouseButtonRelease: {
        m_tracking = false;
        if (!std::exchange(m_swiping, false))
            return false;
        if (-m_offset >= width() * kThreshold && m_confirmation)
            ask();
        else
            setOffset(0);
        return true; // the end of a swipe is no click
    }
    default:
        return false;
    }
}

void SwipeAway::paintEvent(QPaintEvent *)
{
    if (m_offset == 0)
        return;
    // Only the part the row has left: the row itself has no background to hide the band.
    QPainter painter(this);
    const int room = std::min(-m_offset, width());
    painter.fillRect(QRect(width() - room, 0, room, height()), theme::kError);
    const QRectF glyph(width() - theme::kGapHuge - kSwipeIconSize, (height() - kSwipeIconSize) / 2.0, kSwipeIconSize,
                       kSwipeIconSize);
    if (room > kSwipeIconSize)
        m_icon.paint(painter, glyph, theme::kOnPrimary);
}

void SwipeAway::resizeEvent(QResizeEvent *)
{
    m_row->setGeometry(m_offset, 0, width(), height());
}

void SwipeAway::setOffset(int offset)
{
    m_offset = offset;
    m_row->move(offset, 0);
    update();
}

Task<> SwipeAway::ask()
{
    m_asking = true;
    setOffset(-width());
    bool confirmed = false;
    try {
        confirmed = co_await m_confirmation();
    } catch (const std::exception &) {
        confirmed = false;
    }
    m_asking = false;
    if (!confirmed) {
        setOffset(0);
        co_return;
    }
    m_dismissed = true;
    emit dismissed();
}

PullToRefresh::PullToRefresh(QAbstractScrollArea &list, std::function<Task<>()> refresh)
    : QObject(&list)
    , m_list(list)
    , m_refresh(std::move(refresh))
    , m_indicator(new PullIndicator(&list))
{
    list.viewport()->installEventFilter(this);
}

bool PullToRefresh::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QScrollBar *bar = m_list.verticalScrollBar();
        m_tracking = isLeft(*mouse) && !m_refreshing && bar->value() == bar->minimum();
        m_pulling = false;
        m_start = mouse->globalPosition().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_tracking)
            return false;
        const QPoint moved = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_start;
        if (!m_pulling && moved.y() > SwipeAway::kStartPixels && moved.y() > std::abs(moved.x()))
            m_pulling = true;
        if (m_pulling)
            showPulled(static_cast<int>(std::max(0, moved.y()) * kResistance));
        // Passed on, so that a long press on the list sees the pointer move and gives way.
        return false;
    }
    case QEvent::MouseButtonRelease: {
        m_tracking = false;
        if (!std::exchange(m_pulling, false))
            return false;
        if (m_pulled >= kThresholdPixels && m_refresh)
            run();
        else
            showPulled(0);
        return true;
    }
    default:
        return false;
    }
}

void PullToRefresh::showPulled(int pulled)
{
    m_pulled = pulled;
    auto *indicator = static_cast<PullIndicator *>(m_indicator);
    const int limit = kThresholdPixels;
    const int top = std::min(pulled, limit) - kIndicatorSize + theme::kGapLarge;
    indicator->move((m_list.width() - kIndicatorSize) / 2, top);
    indicator->setProgress(std::min(1.0, static_cast<qreal>(pulled) / limit));
    indicator->setVisible(pulled > 0);
    indicator->raise();
}

Task<> PullToRefresh::run()
{
    m_refreshing = true;
    auto *indicator = static_cast<PullIndicator *>(m_indicator);
    showPulled(kThresholdPixels);
    indicator->setTurning(true);
    const auto end = finally(this, [this, indicator] {
        m_refreshing = false;
        indicator->setTurning(false);
        showPulled(0);
    });
    try {
        co_await m_refresh();
    } catch (const std::exception &) {
        // The refresh shows its own failures; the ring only has to go.
    }
    emit refreshed();
}

} // namespace dravik
