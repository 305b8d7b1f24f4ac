/*
 * Lays out an icon, a text and, once asked for, a text button in one row over a rounded
 * background. The kind is fixed at construction and picks the icon and all colours. A press of the
 * button is passed on as actionPressed(), so the owner never needs to connect to the button
 * itself.
 */
#include "ui/kit/banner.h"

#include "ui/kit/button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"

#include <QHBoxLayout>
#include <QPainter>

namespace dravik {

namespace {

constexpr int kMostLines = 2;

} // namespace

Banner::Banner(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_text(new Label({}, theme::TextStyle::Body, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(theme::kGapMedium, theme::kGap, theme::kGap, theme::kGap);
    row->setSpacing(theme::kGap);
    const bool error = kind == Kind::Error;
    auto *icon = new IconView(Icon(error ? "alert-circle-outline" : "information-outline"), theme::kIconSize, this);
    icon->setColor(error ? theme::kError : theme::kPrimary);
    // Keeps the icon beside the first line when the text wraps onto a second.
    row->addWidget(icon, 0, Qt::AlignTop);
    m_text->setMaximumLines(kMostLines);
    m_text->setColor(error ? theme::kError.darker(115) : theme::kText);
    row->addWidget(m_text, 1);
}

void Banner::setText(const QString &text)
{
    m_text->setText(text);
    setAccessibleName(text);
}

QString Banner::text() const
{
    return m_text->text();
}

void Banner::setAction(const QString &label)
{
    // Created and connected by the first call only; later calls just change the label, so one
    // press still emits actionPressed() once.
    if (!m_action) {
        m_action = new Button(label, Button::Kind::Text, this);
        m_action->setDense(true);
        // The cast holds because the constructor installs a QHBoxLayout; another kind of layout
        // there would break it.
        static_cast<QHBoxLayout *>(layout())->addWidget(m_action, 0, Qt::AlignVCenter);
        connect(m_action, &QAbstractButton::clicked, this, &Banner::actionPressed);
    }
    m_action->setLabel(label);
}

void Banner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_kind == Kind::Error ? theme::kErrorSoft : theme::kPrimarySoft);
    painter.drawRoundedRect(QRectF(rect()), theme::kRadius, theme::kRadius);
}

} // namespace dravik
