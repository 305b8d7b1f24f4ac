#include "ui/kit/notice_bar.h"

#include "base/errors.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"

#include <QHBoxLayout>
#include <QPainter>

namespace dravik {

namespace {

constexpr int kMaximumWidth = 560;
constexpr int kBottomMargin = 32;
constexpr int kSideMargin = 16;

} // namespace

NoticeBar::NoticeBar(QWidget *navigator)
    : QWidget(navigator)
    , m_label(new Label({}, theme::TextStyle::Body, this))
{
    setObjectName("notice-bar");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setColor(theme::kOnPrimary);
    m_label->setWrapping(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(theme::kGapLarge + 2, theme::kGapMedium, theme::kGapLarge + 2, theme::kGapMedium);
    layout->addWidget(m_label);
    hide();
}

void NoticeBar::show(const QString &text)
{
    m_label->setText(text);
    setAccessibleName(text);
    place();
    QWidget::show();
    raise();
    m_timer.start(kShownFor, [this] { hide(); });
}

QString NoticeBar::text() const
{
    return isVisible() ? m_label->text() : QString();
}

void NoticeBar::place()
{
    const QWidget *area = parentWidget();
    const int room = std::max(0, area->width() - 2 * kSideMargin);
    const QMargins margins = layout()->contentsMargins();
    const int textWidth = m_label->fontMetrics().horizontalAdvance(m_label->text());
    const int width = std::min({kMaximumWidth, room, textWidth + margins.left() + margins.right() + 2});
    const int height = layout()->heightForWidth(width);
    setGeometry((area->width() - width) / 2, area->height() - kBottomMargin - height, width, height);
}

void NoticeBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::kNotice);
    painter.drawRoundedRect(QRectF(rect()), theme::kRadius, theme::kRadius);
}

void showError(const QWidget &context, const QString &message)
{
    Navigator *navigator = Navigator::of(&context);
    if (!navigator) {
        qWarning("A notice was dropped: no navigator shows the widget it was given");
        return;
    }
    navigator->notices().show(message);
}

void showError(const QWidget &context, const std::exception &error)
{
    showError(context, errorText(error));
}

void showError(const QWidget &context, const std::exception_ptr &error)
{
    showError(context, errorText(error));
}

} // namespace dravik
