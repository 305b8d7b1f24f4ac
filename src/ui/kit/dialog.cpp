#include "ui/kit/dialog.h"

#include "ui/kit/card.h"
#include "ui/kit/label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kTitleGap = 12;
constexpr int kButtonsGap = 24;
// A paragraph whose last line would hold no more than about this much is given the room to end a line sooner, so
// that no lone character or two hangs below it.
constexpr int kMostOrphanWidening = 2 * theme::kBodySize;

} // namespace

Dialog::Dialog(const QString &title, QWidget *parent)
    : Entry(Kind::Dialog, parent)
    , m_title(new Label(title, theme::TextStyle::Heading, this))
    , m_column(new QVBoxLayout(this))
    , m_buttons(new QHBoxLayout)
    , m_error(new Label({}, theme::TextStyle::Caption, this))
{
    setAccessibleName(title);
    m_title->setWrapping(true);
    const int margin = kCardShadow + kPadding;
    m_column->setContentsMargins(margin, margin - 2, margin, margin);
    m_column->setSpacing(0);
    m_column->addWidget(m_title);
    m_column->addSpacing(kTitleGap);
    m_buttons->setSpacing(theme::kGap);
    m_buttons->addStretch(1);
    m_error->setObjectName("dialog-error");
    m_error->setColor(theme::kError);
    m_error->setWrapping(true);
    m_error->hide();
    m_column->addSpacing(theme::kGapMedium);
    m_column->addWidget(m_error);
    m_column->addSpacing(kButtonsGap - theme::kGapMedium);
    m_column->addLayout(m_buttons);
}

QString Dialog::title() const
{
    return m_title->text();
}

void Dialog::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void Dialog::setText(const QString &text)
{
    if (!m_text) {
        m_text = new Label({}, theme::TextStyle::Body, this);
        m_text->setWrapping(true);
        m_text->setColor(theme::kSecondaryText);
        m_column->insertWidget(2, m_text);
    }
    m_text->setText(text);
}

void Dialog::setContent(QWidget *content)
{
    const int before = m_column->indexOf(m_error) - 1; // above the gap over the error and the buttons
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    m_column->insertWidget(before, content, 1);
    if (m_text)
        m_column->insertSpacing(before, theme::kGapMedium);
}

Button *Dialog::addButton(const QString &label, Button::Kind kind)
{
    auto *button = new Button(label, kind, this);
    m_buttons->addWidget(button);
    m_buttonList.append(button);
    return button;
}

Button *Dialog::addButton(const QString &label, Button::Kind kind, const QVariant &result)
{
    Button *button = addButton(label, kind);
    connect(button, &QAbstractButton::clicked, this, [this, result] { finish(result); });
    return button;
}

void Dialog::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        m_closableBeforeBusy = isClosable();
    setClosable(busy ? false : m_closableBeforeBusy);
    for (Button *button : m_buttonList) {
        if (button == m_busyButton)
            button->setBusy(busy);
        else
            button->setEnabled(!busy);
    }
}

void Dialog::setError(const QString &error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

QString Dialog::error() const
{
    return m_error->text();
}

void Dialog::setPreferredWidth(int width)
{
    m_preferredWidth = width;
    updateGeometry();
}

int Dialog::widthForText() const
{
    const int textWidth = m_preferredWidth - 2 * kPadding;
    if (!m_text || textWidth <= 0)
        return m_preferredWidth;
    const int height = m_text->heightForWidth(textWidth);
    if (m_text->heightForWidth(textWidth + kMostOrphanWidening) >= height)
        return m_preferredWidth;
    // The least widening that saves the line.
    int low = 0;
    int high = kMostOrphanWidening;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (m_text->heightForWidth(textWidth + middle) < height)
            high = middle;
        else
            low = middle + 1;
    }
    return m_preferredWidth + high;
}

QSize Dialog::sizeHint() const
{
    const int width = widthForText() + 2 * kCardShadow;
    const int height = m_column->hasHeightForWidth() ? m_column->heightForWidth(width) : m_column->sizeHint().height();
    return {width, height};
}

void Dialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCard(painter, QRectF(rect()).adjusted(kCardShadow, kCardShadow, -kCardShadow, -kCardShadow), CardCorners::All);
}

} // namespace dravik
