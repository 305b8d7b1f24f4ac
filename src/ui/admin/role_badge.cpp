/*
 * Paints the role's name on a rounded fill and sizes the widget to that text. The role drives
 * everything: setRole() stores it, and text(), sizeHint() and the colours are worked out from it
 * when asked.
 */
#include "ui/admin/role_badge.h"

#include "ui/kit/theme.h"

#include <QPainter>

namespace dravik {

namespace {

constexpr int kPaddingX = 6;
constexpr int kPaddingY = 1;

} // namespace

RoleBadge::RoleBadge(QWidget *parent)
    : QWidget(parent)
{
    setFont(theme::font(theme::TextStyle::Caption));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RoleBadge::setRole(Role role)
{
    if (role == m_role)
        return;
    m_role = role;
    setAccessibleName(text());
    // The width depends on the text and the size policy is fixed, so the layout has to ask for the
    // new size hint before the repaint fits.
    updateGeometry();
    update();
}

QString RoleBadge::text() const
{
    switch (m_role) {
    case Role::Owner:
        return "群主";
    case Role::Admin:
        return "管理员";
    case Role::Member:
        break;
    }
    return "成员";
}

QSize RoleBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Padding counts on both sides: text 24 wide and 14 high gives a badge of 36 by 16.
    return {metrics.horizontalAdvance(text()) + 2 * kPaddingX, metrics.height() + 2 * kPaddingY};
}

void RoleBadge::paintEvent(QPaintEvent *)
{
    // These are the colours of a plain member; the other two roles replace them.
    QColor fill = theme::kFieldFill;
    QColor ink = theme::kSecondaryText;
    if (m_role == Role::Owner) {
        fill = theme::kOwnerTagFill;
        ink = theme::kOwnerTag;
    } else if (m_role == Role::Admin) {
        fill = theme::kAdminTagFill;
        ink = theme::kAdminTag;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), theme::kRadiusSmall, theme::kRadiusSmall);
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace dravik
