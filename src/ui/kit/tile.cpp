/*
 * Lays out a list row from left to right: an optional leading widget, a stretching column of title
 * over subtitle, a column of meta over badge, then any added widgets. Input handlers turn mouse,
 * key and hover events into signals and a few flags, and paintEvent draws the row's state from
 * those flags beneath the child widgets. The pressed flag ties the handlers together: a left press
 * sets it, and a long press, a drag, a leave or the release clears it, so one press gives at most
 * one click.
 */
#include "ui/kit/tile.h"

#include "ui/kit/badge.h"
#include "ui/kit/gestures.h"
#include "ui/kit/label.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kDenseHeight = 52;
constexpr int kSingleLineHeight = 48;
constexpr int kTextGap = 2;
constexpr qreal kInset = 6; // between the row's highlight and the list's edge

} // namespace

Tile::Tile(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_title(new Label(title, theme::TextStyle::Title, this))
    , m_subtitle(new Label(subtitle, theme::TextStyle::Caption, this))
    , m_trailing(new QVBoxLayout)
    , m_longPress(new LongPress(*this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);

    m_row->setContentsMargins(kHorizontalPadding, 0, kHorizontalPadding, 0);
    m_row->setSpacing(theme::kGapMedium);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTextGap);
    // Equal stretches above and below keep the texts centred in whatever height the row gets.
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch(1);
    m_subtitle->setColor(theme::kSecondaryText);
    // A hidden label takes no room in the layout, so a title without a subtitle is centred alone.
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_row->addLayout(texts, 1);
    m_trailing->setSpacing(theme::kGapSmall);
    m_trailing->setContentsMargins(0, 0, 0, 0);
    m_row->addLayout(m_trailing);

    // Dropping the press here keeps the release that ends a long press from also counting as a
    // click.
    connect(m_longPress, &LongPress::pressed, this, [this] {
        m_pressed = false;
        update();
        emit longPressed();
    });
}

void Tile::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

QString Tile::title() const
{
    return m_title->text();
}

void Tile::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    setAccessibleDescription(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    updateGeometry();
}

QString Tile::subtitle() const
{
    return m_subtitle->text();
}

// The old widget is destroyed later, from the event loop, so this may be called while that widget
// is still handling an event. Null just empties the slot.
void Tile::setLeading(QWidget *leading)
{
    if (m_leading) {
        m_row->removeWidget(m_leading);
        m_leading->deleteLater();
    }
    m_leading = leading;
    updateGeometry();
    if (!leading)
        return;
    leading->setParent(this);
    // Presses on the avatar or icon fall through to the tile, so the whole row acts as one target.
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->insertWidget(0, leading, 0, Qt::AlignVCenter);
    // setParent() hides a widget, so it has to be shown again.
    leading->show();
}

// Makes the label and the badge together, once, so tiles that use neither carry no extra widgets.
// The stretches at both ends centre the pair vertically.
void Tile::ensureMeta()
{
    if (m_meta)
        return;
    m_meta = new Label({}, theme::TextStyle::Caption, this);
    m_meta->setColor(theme::kSecondaryText);
    m_meta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_badge = new Badge(0, this);
    m_trailing->insertStretch(0, 1);
    m_trailing->insertWidget(1, m_meta, 0, Qt::AlignRight);
    m_trailing->insertWidget(2, m_badge, 0, Qt::AlignRight);
    m_trailing->insertStretch(3, 1);
}

void Tile::setMeta(const QString &text)
{
    ensureMeta();
    m_meta->setText(text);
}

QString Tile::meta() const
{
    return m_meta ? m_meta->text() : QString();
}

void Tile::setBadge(int count)
{
    ensureMeta();
    m_badge->setCount(count);
}

// Widgets go after the meta column, in the order they are added.
void Tile::addTrailing(QWidget *widget)
{
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

void Tile::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void Tile::setDense(bool dense)
{
    m_dense = dense;
    updateGeometry();
}

// The vertical size policy is fixed, so this height is the row's height. The single-line case
// comes last and wins over dense: a dense tile with only a title is 48 pixels high, not 52.
QSize Tile::sizeHint() const
{
    int height = m_dense ? kDenseHeight : theme::kTileHeight;
    // A row of one line with nothing beside it needs no more than a control's height and some air.
    if (m_subtitle->text().isEmpty() && !m_leading)
        height = kSingleLineHeight;
    return {QWidget::sizeHint().width(), height};
}

void Tile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(kInset, 2, -kInset, -2);
    painter.setPen(Qt::NoPen);
    if (m_selected) {
        painter.setBrush(theme::kPrimarySoft);
        painter.drawRoundedRect(area, theme::kRadius, theme::kRadius);
    }
    // These colours are translucent, so a selected row still shows its own fill through them.
    if (m_pressed || m_hovered) {
        painter.setBrush(m_pressed ? theme::kPressed : theme::kHover);
        painter.drawRoundedRect(area, theme::kRadius, theme::kRadius);
    }
    // The flag is not cleared when focus leaves, hence the second test.
    if (m_keyboardFocus && hasFocus())
        theme::paintFocusRing(painter, area, theme::kRadius);
}

void Tile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressedAt = event->globalPosition().toPoint();
    update();
}

void Tile::mouseMoveEvent(QMouseEvent *event)
{
    // A press that wanders off is a drag or a swipe, not a click.
    const QPoint moved = event->globalPosition().toPoint() - m_pressedAt;
    // Once dropped, the press stays dropped, even if the pointer comes back to where it began.
    if (m_pressed && moved.manhattanLength() > LongPress::kSlackPixels) {
        m_pressed = false;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void Tile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    update();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void Tile::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The Enter key of the number pad carries KeypadModifier, so that modifier has to pass as
    // none.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            emit clicked();
            return;
        }
        if (key == Qt::Key_Menu) {
            // A key has no pointer position, so the menu is asked for at the row's centre.
            emit menuRequested(mapToGlobal(rect().center()));
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void Tile::contextMenuEvent(QContextMenuEvent *event)
{
    emit menuRequested(event->globalPos());
}

void Tile::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QWidget::focusInEvent(event);
}

void Tile::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void Tile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace dravik
