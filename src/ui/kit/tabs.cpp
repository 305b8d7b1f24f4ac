/*
 * Draws and runs two choosers, each a line of checkable buttons that paint themselves. A new
 * button takes the next index, and its click handler carries that index to setCurrent(), which
 * records it and checks the button, and then emits chosen(). Calling setCurrent() from code
 * changes the choice without that signal, as does adding the first button, which becomes current.
 * Buttons under one parent are exclusive, so checking one unchecks the old one. An index out of
 * range is ignored.
 */
#include "ui/kit/tabs.h"

#include "ui/kit/badge.h"
#include "ui/kit/theme.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QPainter>

namespace dravik {

namespace {

constexpr int kTabHeight = 42;
constexpr int kTabPadding = 14;
constexpr int kUnderline = 3;
constexpr int kRailWidth = 76;
constexpr int kRailItemHeight = 60;
constexpr int kBottomHeight = 60;
constexpr QSize kIndicator{52, 30};
constexpr int kNavigationIcon = 22;
constexpr int kNavigationLabel = 12;

// Exclusive among the buttons that share its parent, so each tab has to be created with the bar
// itself as its parent.
class TextTab : public QAbstractButton {
public:
    TextTab(const QString &label, QWidget *parent)
        : QAbstractButton(parent)
        , m_label(label)
    {
        setCheckable(true);
        setAutoExclusive(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(label);
        setFont(theme::font(theme::TextStyle::BodyStrong));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The padding counts once for each side: a label 60 pixels wide asks for 60 + 2 * 14 = 88 by
    // 42.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_label) + 2 * kTabPadding, kTabHeight}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() && isEnabled() && !isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::kHover);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -6), theme::kRadiusSmall, theme::kRadiusSmall);
        }
        if (hasFocus() && m_keyboardFocus)
            theme::paintFocusRing(painter, QRectF(rect()).adjusted(0, 2, 0, -4), theme::kRadiusSmall);
        painter.setPen(isChecked() ? theme::kPrimary : theme::kSecondaryText);
        // The text is centred in the 39 pixels above the underline strip, chosen or not. A tab
        // squeezed below its size hint shortens the label with an ellipsis.
        painter.drawText(
            rect().adjusted(kTabPadding, 0, -kTabPadding, -kUnderline), Qt::AlignCenter | Qt::TextSingleLine,
            fontMetrics().elidedText(m_label, Qt::ElideRight, width() - 2 * kTabPadding, Qt::TextSingleLine));
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::kPrimary);
            const QRectF line(kTabPadding, height() - kUnderline, width() - 2 * kTabPadding, kUnderline);
            painter.drawRoundedRect(line, kUnderline / 2.0, kUnderline / 2.0);
        }
    }

    void focusInEvent(QFocusEvent *event) override
    {
        // Only focus that came by Tab or Shift+Tab shows the ring; a click focuses the tab without
        // one. The reason is known only during this event, so it is kept for paintEvent().
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }

private:
    QString m_label;
    bool m_keyboardFocus = false;
};

} // namespace

TabBar::TabBar(QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(theme::kGap, 0, theme::kGap, 0);
    m_row->setSpacing(theme::kGapSmall);
    m_row->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int TabBar::addTab(const QString &label)
{
    const int index = count();
    auto *tab = new TextTab(label, this);
    m_buttons.append(tab);
    // The stretch is the last entry and only tabs stand before it, so a tab's index is also its
    // layout position: the third goes in at 2 and the stretch moves to 3.
    m_row->insertWidget(index, tab);
    // setChecked() doesn't emit clicked, so setCurrent() can't bring this handler back. The index
    // is recorded before chosen() goes out, so a receiver that asks current() gets the new one.
    connect(tab, &QAbstractButton::clicked, this, [this, index] {
        setCurrent(index);
        emit chosen(index);
    });
    if (m_current < 0)
        setCurrent(0);
    return index;
}

void TabBar::setCurrent(int index)
{
    if (index < 0 || index >= count())
        return;
    m_current = index;
    m_buttons[index]->setChecked(true);
}

void TabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Children are painted over their parent, so the chosen tab's underline covers the divider
    // where they meet.
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme::kDivider);
}

class NavigationBar::Item : public QAbstractButton {
public:
    Item(const QString &icon, const QString &label, Placement placement, QWidget *parent)
        : QAbstractButton(parent)
        , m_filled(icon, Icon::Shape::Filled)
        , m_outlined(icon, Icon::Shape::Outlined)
        , m_label(label)
    {
        setCheckable(true);
        setAutoExclusive(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(label);
        QFont font = theme::font(theme::TextStyle::Caption);
        font.setPixelSize(kNavigationLabel);
        setFont(font);
        if (placement == Placement::Rail)
            setFixedSize(kRailWidth, kRailItemHeight);
        else
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void setBadge(int count)
    {
        m_badge = count;
        update();
    }

    // An empty text brings the label back as the accessible name.
    void setAnnounced(const QString &text) { setAccessibleName(text.isEmpty() ? m_label : text); }
    int badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(rect());
        // The pill, a gap of 2 and one line of text are centred as a block. In an item 60 high
        // with a text line of 16, half the block is (30 + 2 + 16) / 2 = 24, so the pill spans 6 to
        // 36 and the text starts at 38. The line height comes from the widget's own font, not the
        // heavier one below, so choosing an item doesn't shift it.
        const qreal top = area.center().y() - (kIndicator.height() + 2 + fontMetrics().height()) / 2.0;
        const QRectF pill(area.center().x() - kIndicator.width() / 2.0, top, kIndicator.width(), kIndicator.height());
        painter.setPen(Qt::NoPen);
        if (isChecked()) {
            painter.setBrush(theme::kPrimarySoft);
            painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        } else if (underMouse() || isDown()) {
            painter.setBrush(isDown() ? theme::kPressed : theme::kHover);
            painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        }
        if (hasFocus() && m_keyboardFocus)
            theme::paintFocusRing(painter, pill.adjusted(-2, -2, 2, 2), pill.height() / 2 + 2);

        const QColor color = isChecked() ? theme::kPrimary : theme::kSecondaryText;
        const QRectF glyph(pill.center().x() - kNavigationIcon / 2.0, pill.center().y() - kNavigationIcon / 2.0,
                           kNavigationIcon, kNavigationIcon);
        (isChecked() ? m_filled : m_outlined).paint(painter, glyph, color);
        paintBadge(painter, glyph.topRight() + QPointF(3, 2), m_badge);

        // The weight follows the choice, so the label has to be elided with the metrics of this
        // font and not those of the widget's.
        QFont font = this->font();
        font.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(isChecked() ? theme::kPrimaryPressed : theme::kSecondaryText);
        const QRectF text(2, pill.bottom() + 2, area.width() - 4, QFontMetricsF(font).height() + 2);
        painter.drawText(
            text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
            QFontMetrics(font).elidedText(m_label, Qt::ElideRight, static_cast<int>(text.width()), Qt::TextSingleLine));
    }

    void focusInEvent(QFocusEvent *event) override
    {
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }

private:
    Icon m_filled;
    Icon m_outlined;
    QString m_label;
    int m_badge = 0;
    bool m_keyboardFocus = false;
};

NavigationBar::NavigationBar(Placement placement, QWidget *parent)
    : QWidget(parent)
    , m_placement(placement)
{
    if (placement == Placement::Rail) {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, theme::kGapLarge, 0, theme::kGapLarge);
        setFixedWidth(kRailWidth);
    } else {
        m_column = new QHBoxLayout(this);
        m_column->setContentsMargins(theme::kGapSmall, 0, theme::kGapSmall, 0);
        setFixedHeight(kBottomHeight);
    }
    m_column->setSpacing(theme::kGapSmall);
    // This stretch stays the last entry of a rail and pushes the items up; addItem() counts on it.
    if (placement == Placement::Rail)
        m_column->addStretch(1);
}

int NavigationBar::addItem(const QString &icon, const QString &label)
{
    const int index = count();
    auto *item = new Item(icon, label, m_placement, this);
    m_items.append(item);
    // A rail item goes in just before the closing stretch. With a header, its spacing and one item
    // in place, the stretch is entry 3 of 4, so the next item goes in at 3. A bottom bar has no
    // stretch and appends.
    const int position = m_placement == Placement::Rail ? m_column->count() - 1 : m_column->count();
    m_column->insertWidget(position, item, 0, m_placement == Placement::Rail ? Qt::AlignHCenter : Qt::Alignment());
    connect(item, &QAbstractButton::clicked, this, [this, index] {
        setCurrent(index);
        emit chosen(index);
    });
    if (m_current < 0)
        setCurrent(0);
    return index;
}

// A bottom bar leaves the header with the caller, its parent unchanged; a rail becomes its parent
// and so its owner. Items already there move down two layout entries but keep their indices, which
// count items and not entries.
void NavigationBar::setHeader(QWidget *header)
{
    if (m_placement != Placement::Rail)
        return;
    header->setParent(this);
    m_column->insertWidget(0, header, 0, Qt::AlignHCenter);
    m_column->insertSpacing(1, theme::kGapMedium);
}

void NavigationBar::setCurrent(int index)
{
    if (index < 0 || index >= count())
        return;
    m_current = index;
    m_items[index]->setChecked(true);
}

void NavigationBar::setBadge(int index, int count)
{
    if (index >= 0 && index < this->count())
        m_items[index]->setBadge(count);
}

int NavigationBar::badge(int index) const
{
    return index >= 0 && index < count() ? m_items[index]->badge() : 0;
}

void NavigationBar::setAccessibleText(int index, const QString &text)
{
    if (index >= 0 && index < count())
        m_items[index]->setAnnounced(text);
}

QAbstractButton *NavigationBar::item(int index) const
{
    return m_items.value(index);
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::kSurface);
    if (m_placement == Placement::Rail)
        painter.fillRect(QRect(width() - 1, 0, 1, height()), theme::kDivider);
    else
        painter.fillRect(QRect(0, 0, width(), 1), theme::kDivider);
}

} // namespace dravik
