#include "ui/kit/choice_field.h"

#include "ui/kit/dialogs.h"
#include "ui/kit/label.h"
#include "ui/kit/theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kPadding = 12;
constexpr int kChevronSize = 20;

} // namespace

// The rounded box that shows the choice and opens the menu.
class ChoiceField::Box : public QAbstractButton {
public:
    explicit Box(ChoiceField &field)
        : QAbstractButton(&field)
        , m_field(field)
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFont(theme::font(theme::TextStyle::Body));
        setFixedHeight(theme::kControlHeight + 2);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {200, theme::kControlHeight + 2}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const bool focused = hasFocus() && m_keyboardFocus;
        painter.setBrush(isEnabled() ? theme::kSurface : theme::kDisabledFill);
        QColor edge = underMouse() && isEnabled() ? theme::kSecondaryText : theme::kBorder;
        if (focused)
            edge = theme::kPrimary;
        painter.setPen(QPen(edge, focused ? 1.6 : 1.0));
        painter.drawRoundedRect(area, theme::kRadius, theme::kRadius);

        const bool empty = m_field.text().isEmpty();
        const QString shown = empty ? m_field.m_placeholder : m_field.text();
        const QRect text(kPadding, 0, width() - 2 * kPadding - kChevronSize - theme::kGap, height());
        painter.setPen(!isEnabled() ? theme::kDisabledText : empty ? theme::kSecondaryText : theme::kText);
        painter.drawText(text, Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(shown, Qt::ElideRight, text.width(), Qt::TextSingleLine));
        if (m_field.isReadOnly())
            return;
        const QRectF chevron(width() - kPadding - kChevronSize, (height() - kChevronSize) / 2.0, kChevronSize,
                             kChevronSize);
        Icon("chevron-down").paint(painter, chevron, isEnabled() ? theme::kSecondaryText : theme::kDisabledText);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }

private:
    ChoiceField &m_field;
    bool m_keyboardFocus = false;
};

ChoiceField::ChoiceField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_box(new Box(*this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!label.isEmpty()) {
        m_label = new Label(label, theme::TextStyle::BodyStrong, this);
        column->addWidget(m_label);
    }
    column->addWidget(m_box);
    setFocusProxy(m_box);
    m_box->setAccessibleName(label);
    connect(m_box, &QAbstractButton::clicked, this, [this] { open(); });
}

void ChoiceField::setItems(QList<MenuItem> items)
{
    m_items = std::move(items);
    m_box->update();
}

void ChoiceField::setValue(const QString &value)
{
    m_value = value;
    m_box->setAccessibleDescription(text());
    m_box->update();
}

QWidget *ChoiceField::box() const
{
    return m_box;
}

QString ChoiceField::text() const
{
    for (const MenuItem &item : m_items)
        if (item.value == m_value)
            return item.text;
    return {};
}

void ChoiceField::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_box->setCursor(readOnly ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_box->update();
}

void ChoiceField::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    m_box->update();
}

Task<> ChoiceField::open()
{
    if (m_readOnly)
        co_return;
    QList<MenuItem> items = m_items;
    for (MenuItem &item : items)
        item.checked = item.value == m_value;
    const std::optional<QString> picked = co_await openChoicesBelow(*m_box, items);
    if (!picked)
        co_return;
    setValue(*picked);
    emit chosen(*picked);
}

} // namespace dravik
