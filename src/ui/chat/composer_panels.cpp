/*
 * Builds the grid of emoji cells and the grid of action tiles, and paints both kinds of button by
 * hand. A click on a cell leaves the panel as chosen() with that emoji, and the header's button
 * leaves it as closeRequested(); no code here shows or hides a panel, so that falls to whoever
 * connects to them. Tiles come back from MorePanel::add(), and the caller connects their clicks
 * and sets their selected and enabled states. Layout and painting use the same size constants, so
 * a change to one of these moves both.
 */
#include "ui/chat/composer_panels.h"

#include "core/text/emoji.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/theme.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace dravik {

namespace {

constexpr int kEmojiPanelHeight = 238;
constexpr int kEmojiColumns = 8;
// Six rows take 6 × 40 = 240 pixels, more than the panel's whole 238 even before the header and
// margins are taken off.
constexpr int kEmojiCellHeight = 40;
constexpr int kEmojiGlyphSize = 22;
constexpr int kMoreColumns = 4;
constexpr int kMoreMargin = 12;
constexpr int kTileBox = 58;
constexpr int kTileLabelHeight = 20;

// One emoji of the panel, drawn from the colour emoji face.
class EmojiCell : public QAbstractButton {
public:
    EmojiCell(const QString &emoji, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(emoji);
        setAccessibleName(emoji);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the cell but a click does not focus it, so the widget that had the focus
        // keeps it while emoji are picked with the mouse.
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(kEmojiCellHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Makes Qt repaint the cell when the pointer enters or leaves; paintEvent() reads
        // underMouse() and would otherwise show a stale highlight.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The grid has no spacing, so this inset of two pixels on each side is what keeps the
        // highlights of neighbouring cells apart.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? theme::kPressed : theme::kHover);
            painter.drawRoundedRect(box, theme::kRadiusSmall, theme::kRadiusSmall);
        }
        if (hasFocus())
            theme::paintFocusRing(painter, box, theme::kRadiusSmall);
        painter.setFont(theme::emojiFont(kEmojiGlyphSize));
        painter.setPen(theme::kText);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The divider is painted after the fill, which would otherwise cover it; it takes the top pixel
// row of the panel.
void paintPanel(QWidget &panel)
{
    QPainter painter(&panel);
    painter.fillRect(panel.rect(), theme::kBackground);
    painter.fillRect(QRect(0, 0, panel.width(), 1), theme::kDivider);
}

} // namespace

EmojiPanel::EmojiPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName("emoji-panel");
    setFixedHeight(kEmojiPanelHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(theme::kGapMedium, theme::kGap, theme::kGapMedium, theme::kGap);
    column->setSpacing(theme::kGapSmall);

    auto *header = new QHBoxLayout;
    auto *title = new Label("常用表情", theme::TextStyle::Caption);
    title->setColor(theme::kSecondaryText);
    header->addWidget(title, 1);
    auto *close = new IconButton(Icon("close"), "关闭表情");
    close->setObjectName("emoji-close");
    connect(close, &QAbstractButton::clicked, this, &EmojiPanel::closeRequested);
    header->addWidget(close);
    column->addLayout(header);

    // Six rows of cells are a little taller than the panel: the grid scrolls.
    auto *cells = new QWidget;
    auto *grid = new QGridLayout(cells);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const QStringList &palette = emojiPalette();
    for (qsizetype index = 0; index < palette.size(); ++index) {
        auto *cell = new EmojiCell(palette[index], cells);
        cell->setObjectName("emoji-" + QString::number(index));
        // The lambda keeps its own copy of the emoji, so the signal does not depend on the loop's
        // index.
        connect(cell, &QAbstractButton::clicked, this, [this, emoji = palette[index]] { emit chosen(emoji); });
        // Cells fill row by row: index 10 gives row 10 / 8 = 1 and column 10 % 8 = 2.
        grid->addWidget(cell, static_cast<int>(index / kEmojiColumns), static_cast<int>(index % kEmojiColumns));
    }
    column->addWidget(new ScrollPane(cells, this), 1);
    // The scroll area turns this on when it takes its content, so it can only be turned off
    // afterwards.
    cells->setAutoFillBackground(false);
}

void EmojiPanel::paintEvent(QPaintEvent *)
{
    paintPanel(*this);
}

ActionTile::ActionTile(const Icon &icon, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The layout disregards the hint's width, so a long label cannot widen its column and the
    // equal stretches in MorePanel decide.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(kTileBox + kTileLabelHeight + theme::kGapSmall);
}

// Changes only the glyph's colour. It emits nothing and leaves the button's own checked state
// alone, so the caller keeps the tile in step with the mode it stands for.
void ActionTile::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

// The height must stay the same sum as the fixed height set in the constructor.
QSize ActionTile::sizeHint() const
{
    return {kTileBox + theme::kGap, kTileBox + kTileLabelHeight + theme::kGapSmall};
}

void ActionTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred across the tile and flush with its top: a tile 100 wide puts the box at x = 21.
    const QRectF box((width() - kTileBox) / 2.0, 0, kTileBox, kTileBox);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? theme::kSurface : theme::kDisabledFill);
    painter.drawRoundedRect(box, theme::kRadius, theme::kRadius);
    // Painted over the base fill, with pressed winning over hover. A disabled tile shows neither,
    // even if the pointer is still on it.
    if (isEnabled() && (isDown() || m_hovered)) {
        painter.setBrush(isDown() ? theme::kPressed : theme::kHover);
        painter.drawRoundedRect(box, theme::kRadius, theme::kRadius);
    }
    // Both tests are needed: the flag is set when focus arrives and is not cleared when it leaves.
    if (m_keyboardFocus && hasFocus())
        theme::paintFocusRing(painter, box, theme::kRadius);
    // Disabled wins over selected, so a selected tile that is disabled loses its green.
    const QColor glyph = !isEnabled() ? theme::kDisabledText : m_selected ? theme::kPrimary : theme::kText;
    // The inset leaves 58 - 34 = 24 pixels for the glyph.
    m_icon.paint(painter, box.adjusted(17, 17, -17, -17), glyph);

    painter.setFont(theme::font(theme::TextStyle::Caption));
    painter.setPen(isEnabled() ? theme::kSecondaryText : theme::kDisabledText);
    const QRect labelRect(0, kTileBox + theme::kGapSmall, width(), kTileLabelHeight);
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, width()));
}

void ActionTile::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActionTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ActionTile::focusInEvent(QFocusEvent *event)
{
    // The ring is for keyboard users: focus set by code, or given back when the window is
    // activated, turns the flag off again.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ActionTile::keyPressEvent(QKeyEvent *event)
{
    // The base class presses the button on Space but not on these two keys. Other keys go on to
    // it, and those it ignores, such as Escape, can reach the parent widgets.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

MorePanel::MorePanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName("more-panel");
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(kMoreMargin, kMoreMargin, kMoreMargin, kMoreMargin);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(theme::kGapMedium);
    // Equal stretches keep each column a quarter of the width even when a row has fewer than four
    // tiles.
    for (int column = 0; column < kMoreColumns; ++column)
        grid->setColumnStretch(column, 1);
}

// Tiles fill the grid in the order of the calls: the fifth, with m_count at 4, starts row 1 at
// column 0. The panel owns the tile and the returned pointer is only for use. The cast relies on
// the grid layout that the constructor installs.
ActionTile *MorePanel::add(const QString &name, const Icon &icon, const QString &label)
{
    auto *tile = new ActionTile(icon, label, this);
    tile->setObjectName(name);
    static_cast<QGridLayout *>(layout())->addWidget(tile, m_count / kMoreColumns, m_count % kMoreColumns);
    ++m_count;
    return tile;
}

void MorePanel::paintEvent(QPaintEvent *)
{
    paintPanel(*this);
}

} // namespace dravik
