#include "ui/kit/sheet.h"

#include "ui/kit/card.h"
#include "ui/kit/label.h"
#include "ui/kit/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kPadding = 20;
constexpr QSizeF kHandle{36, 4};

} // namespace

Sheet::Sheet(const QString &title, QWidget *parent)
    : Entry(Kind::Sheet, parent)
    , m_column(new QVBoxLayout(this))
{
    setAccessibleName(title);
    m_column->setContentsMargins(kCardShadow + kPadding, kCardShadow + kPadding + 6, kCardShadow + kPadding, kPadding);
    m_column->setSpacing(theme::kGapMedium);
    if (!title.isEmpty())
        m_column->addWidget(new Label(title, theme::TextStyle::Heading, this));
}

void Sheet::setContent(QWidget *content)
{
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    m_column->addWidget(content, 1);
}

void Sheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF card = QRectF(rect()).adjusted(kCardShadow, kCardShadow, -kCardShadow, 0);
    paintCard(painter, card, CardCorners::Top);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::kDivider);
    const QRectF handle(card.center().x() - kHandle.width() / 2, card.top() + 8, kHandle.width(), kHandle.height());
    painter.drawRoundedRect(handle, 2, 2);
}

} // namespace dravik
