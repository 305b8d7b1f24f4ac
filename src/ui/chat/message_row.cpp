#include "ui/chat/message_row.h"

#include "ui/chat/message_content.h"
#include "ui/kit/display_text.h"
#include "ui/kit/label.h"
#include "ui/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr qreal kBubbleRadius = 6;
constexpr qreal kHighlightRadius = 12;
constexpr qreal kHighlightOpacity = 0.1;
constexpr int kRowMargin = theme::kGapLarge;
constexpr int kRowGap = theme::kGapSmall;
const QColor kOwnBubble{0x95, 0xEC, 0x69};

// The rounded box behind a message's body.
class Bubble : public QWidget {
public:
    explicit Bubble(QWidget *parent)
        : QWidget(parent)
    {
    }
    void setOwn(bool own)
    {
        m_own = own;
        update();
    }
    void setFlush(bool flush) { layout()->setContentsMargins(flush ? QMargins() : QMargins(10, 8, 10, 8)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_own ? kOwnBubble : theme::kSurface);
        painter.drawRoundedRect(QRectF(rect()), kBubbleRadius, kBubbleRadius);
    }

private:
    bool m_own = false;
};

} // namespace

MessageRow::MessageRow(MessageRowData data, QString conversationId, QWidget *parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_conversationId(std::move(conversationId))
{
    m_sender = new Label({}, theme::TextStyle::Caption, this);
    m_sender->setColor(theme::kSecondaryText);

    auto *bubble = new Bubble(this);
    new QVBoxLayout(bubble);
    m_bubble = bubble;
    m_content = new MessageContent(
        {.conversationId = m_conversationId, .message = m_data.message, .mediaPreview = m_data.mediaPreview}, bubble);
    bubble->layout()->addWidget(m_content);

    m_footer = new Label({}, theme::TextStyle::Caption, this);
    applyData();
}

void MessageRow::setData(MessageRowData data)
{
    m_data = std::move(data);
    applyData();
}

void MessageRow::applyData()
{
    setObjectName((m_data.pending ? "pending-message-" : "message-") + m_data.message.id());
    m_sender->setText(m_data.senderName);
    m_sender->setVisible(!m_data.mine && !m_data.senderName.isEmpty());
    static_cast<Bubble *>(m_bubble)->setOwn(m_data.mine);
    m_content->setOptions({.conversationId = m_conversationId,
                           .message = m_data.message,
                           .mine = m_data.mine,
                           .pending = m_data.pending,
                           .mediaPreview = m_data.mediaPreview,
                           .onOpenMergedForward = m_data.onOpenMergedForward});
    // Only a picture or video reaches the bubble's edges; an expired one is a line of text like any other.
    static_cast<Bubble *>(m_bubble)->setFlush(m_content->contentKind() == ContentKind::Media);
    m_footer->setText(footerText());
    m_footer->adjustSize();
    m_footer->setColor(m_data.pendingStatus ? theme::kError : theme::kSecondaryText);
    m_footer->setCursor(m_data.pending ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(m_data.senderName + " " + m_content->accessibleText());
    m_measuredWidth = -1;
}

QString MessageRow::footerText() const
{
    if (m_data.pending)
        return m_data.pendingStatus.value_or(kSendingText);
    const auto created = m_data.message.createdAt();
    QString text = created ? shortTime(*created) : QString();
    if (m_data.mine)
        text += kSavedSuffix;
    return text;
}

MessageRow::Placement MessageRow::place(int width) const
{
    // The parts are placed by hand: a bubble is as wide as its body wants, up to its share of the row, and its
    // height follows from that width.
    Placement placement;
    const int inner = std::max(1, width - 2 * kRowMargin);
    int top = kRowGap;
    if (!m_sender->isHidden()) {
        placement.sender = QRect(kRowMargin, top, inner, m_sender->sizeHint().height());
        top = placement.sender.bottom() + 1 + kRowGap;
    }
    const int widest = std::max(1, int(width * kBubbleShare));
    const int bubbleWidth = std::clamp(m_bubble->sizeHint().width(), 1, widest);
    const int bubbleHeight =
        m_bubble->hasHeightForWidth() ? m_bubble->heightForWidth(bubbleWidth) : m_bubble->sizeHint().height();
    const int bubbleLeft = m_data.mine ? width - kRowMargin - bubbleWidth : kRowMargin;
    placement.bubble = QRect(bubbleLeft, top, bubbleWidth, bubbleHeight);
    top = placement.bubble.bottom() + 1 + kRowGap;
    const int footerWidth = std::min(inner, m_footer->sizeHint().width());
    const int footerLeft = m_data.mine ? width - kRowMargin - footerWidth : kRowMargin;
    placement.footer = QRect(footerLeft, top, footerWidth, m_footer->sizeHint().height());
    placement.height = placement.footer.bottom() + 1 + kRowGap;
    return placement;
}

int MessageRow::heightAt(int width)
{
    if (width != m_measuredWidth) {
        m_measuredWidth = width;
        m_measuredHeight = place(width).height;
    }
    return m_measuredHeight;
}

void MessageRow::resizeEvent(QResizeEvent *)
{
    const auto placement = place(width());
    m_sender->setGeometry(placement.sender);
    m_bubble->setGeometry(placement.bubble);
    m_footer->setGeometry(placement.footer);
}

void MessageRow::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void MessageRow::paintEvent(QPaintEvent *)
{
    if (!m_highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = theme::kPrimary;
    tint.setAlphaF(kHighlightOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), kHighlightRadius, kHighlightRadius);
}

bool MessageRow::event(QEvent *event)
{
    // A body laid out anew (a picture that arrived, a secret shown) is measured again.
    if (event->type() == QEvent::LayoutRequest) {
        m_measuredWidth = -1;
        resizeEvent(nullptr);
    }
    if (event->type() == QEvent::MouseButtonRelease && m_data.pending) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_footer->geometry().contains(mouse->position().toPoint()))
            emit retryPressed();
    }
    return QWidget::event(event);
}

} // namespace dravik
