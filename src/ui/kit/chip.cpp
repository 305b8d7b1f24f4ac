#include "ui/kit/chip.h"

#include "ui/kit/theme.h"

#include <QFocusEvent>
#include <QPainter>

namespace dravik {

namespace {

constexpr int kHeight = 30;
constexpr int kPadding = 12;
constexpr int kIconSize = 16;
constexpr int kIconGap = 4;
constexpr int kMaximumLabelWidth = 220;

} // namespace

Chip::Chip(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFont(theme::font(theme::TextStyle::Body));
    setLabel(label);
}

void Chip::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void Chip::setLeadingIcon(const Icon &icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

QSize Chip::sizeHint() const
{
    int width = std::min(fontMetrics().horizontalAdvance(m_label), kMaximumLabelWidth) + 2 * kPadding;
    if (!m_icon.isNull())
        width += kIconSize + kIconGap;
    return {width, kHeight};
}

QSize Chip::minimumSizeHint() const
{
    return {2 * kPadding + fontMetrics().horizontalAdvance("…") * 2, kHeight};
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = area.height() / 2;
    const bool chosen = isChecked();

    painter.setBrush(chosen ? theme::kPrimarySoft : theme::kSurface);
    painter.setPen(QPen(chosen ? theme::kPrimary : theme::kBorder, 1));
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (isEnabled() && (isDown() || m_hovered)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? theme::kPressed : theme::kHover);
        painter.drawRoundedRect(area, radius, radius);
    }
    if (m_keyboardFocus && hasFocus())
        theme::paintFocusRing(painter, QRectF(rect()), radius + 1);

    const QColor color = !isEnabled() ? theme::kDisabledText : chosen ? theme::kPrimaryPressed : theme::kText;
    qreal x = kPadding;
    if (!m_icon.isNull()) {
        m_icon.paint(painter, QRectF(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize), color);
        x += kIconSize + kIconGap;
    }
    const QRectF textRect(x, 0, width() - x - kPadding, height());
    painter.setPen(color);
    painter.drawText(
        textRect, Qt::AlignVCenter | Qt::TextSingleLine,
        fontMetrics().elidedText(m_label, Qt::ElideRight, static_cast<int>(textRect.width()), Qt::TextSingleLine));
}

void Chip::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void Chip::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void Chip::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace dravik
