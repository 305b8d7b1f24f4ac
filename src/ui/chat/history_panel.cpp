/*
 * Builds both faces of the panel once and switches between them by hiding one and showing the
 * other. The pointer, the toggle, the strip and Escape all end in open() or collapse(), which set
 * m_expanded and then call place() with the last area, because the geometry depends on that flag.
 * Entry rows exist for the expanded face: rebuildEntries() makes them anew from the navigator on
 * opening, on filter edits and on the navigator's changed() while expanded. Scrolling to the
 * active row may have to wait for layout, so its offset is stored until the scroll bar has a
 * range.
 */
#include "ui/chat/history_panel.h"

#include "ui/kit/button.h"
#include "ui/kit/icon.h"
#include "ui/kit/label.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr qreal kPanelRadius = 18;
constexpr int kPanelInset = 12;

// The collapsed strip's marks, one of them standing out where the reader is.
class MarkStrip : public QWidget {
public:
    MarkStrip(HistoryNavigator &navigator, QWidget *parent)
        : QWidget(parent)
        , m_navigator(navigator)
    {
        setObjectName("history-strip");
        // Each mark has a band 10 pixels high, the same step paintEvent() uses, so seven marks
        // make 70 pixels.
        setFixedSize(HistoryPanel::kCollapsedWidth, HistoryNavigator::kMarks * 10);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int marker = m_navigator.markerPosition();
        for (int mark = 0; mark < HistoryNavigator::kMarks; ++mark) {
            const bool current = mark == marker;
            const QSize size = current ? QSize(16, 3) : QSize(10, 2);
            // Centres the mark in its band. At a width of 44, the current mark 2 lies at x 14, y
            // 23, and an ordinary one in that band would lie at x 17, y 24.
            const QRect box(QPoint((width() - size.width()) / 2, mark * 10 + (10 - size.height()) / 2), size);
            painter.fillRect(box, current ? theme::kPrimary : theme::kBorder);
        }
    }

private:
    HistoryNavigator &m_navigator;
};

// One of the user's messages in the list: its preview on one line, the current one in the primary colour, with a
// mark at the end.
class EntryRow : public QAbstractButton {
public:
    EntryRow(const QString &preview, bool current, QWidget *parent)
        : QAbstractButton(parent)
        , m_current(current)
    {
        setText(preview);
        setAccessibleName(preview);
        // setChecked() has no effect on a button that is not checkable, so this comes first.
        setCheckable(true);
        setChecked(current);
        setFixedHeight(HistoryPanel::kEntryHeight);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? theme::kPressed : theme::kHover);
            painter.drawRoundedRect(QRectF(rect()), theme::kRadiusSmall, theme::kRadiusSmall);
        }
        QFont font = theme::font(theme::TextStyle::Body);
        font.setPixelSize(kEntryTextSize);
        font.setWeight(m_current ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(m_current ? theme::kPrimary : theme::kSecondaryText);
        const QSize mark = m_current ? QSize(12, 3) : QSize(8, 2);
        // The right margin grows with the mark's width, so that even a long preview is elided
        // before it reaches the mark.
        const QRect textBox = rect().adjusted(theme::kGap, 0, -(theme::kGapLarge + mark.width()), 0);
        const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, textBox.width());
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        const QRect markBox(QPoint(width() - theme::kGap - mark.width(), (height() - mark.height()) / 2), mark);
        painter.fillRect(markBox, m_current ? theme::kPrimary : theme::kBorder);
    }
    // The hover fill is chosen from underMouse() while painting, so entering and leaving must each
    // ask for a repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    static constexpr int kEntryTextSize = 13;
    bool m_current;
};

} // namespace

HistoryPanel::HistoryPanel(HistoryNavigator &navigator, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_navigator(navigator)
    , m_actions(std::move(actions))
{
    setObjectName("history-navigator");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, theme::kGap, 0, theme::kGap);

    m_collapsed = new QWidget(this);
    auto *collapsedColumn = new QVBoxLayout(m_collapsed);
    collapsedColumn->setContentsMargins(0, 0, 0, 0);
    auto *toggle = new IconButton(Icon("format-list-bulleted"), "对话导航", m_collapsed);
    toggle->setObjectName("history-toggle");
    connect(toggle, &IconButton::clicked, this, [this] { open(true); });
    collapsedColumn->addWidget(toggle, 0, Qt::AlignHCenter);
    m_strip = new MarkStrip(m_navigator, m_collapsed);
    // The strip has no click signal of its own; eventFilter() watches for the mouse release
    // instead.
    m_strip->installEventFilter(this);
    collapsedColumn->addWidget(m_strip, 0, Qt::AlignHCenter);
    collapsedColumn->addStretch();
    column->addWidget(m_collapsed);

    m_open = new QWidget(this);
    auto *openColumn = new QVBoxLayout(m_open);
    openColumn->setContentsMargins(kPanelInset, 0, kPanelInset, 0);
    auto *header = new QHBoxLayout;
    header->addWidget(new Label("对话导航", theme::TextStyle::Title, m_open), 1);
    auto *close = new IconButton(Icon("close"), "收起对话导航", m_open);
    close->setObjectName("history-close");
    connect(close, &IconButton::clicked, this, &HistoryPanel::collapse);
    header->addWidget(close);
    openColumn->addLayout(header);
    m_filter = new TextField({}, TextField::Mode::Search, m_open);
    m_filter->setObjectName("history-search");
    m_filter->setHint("查找已加载的消息");
    connect(m_filter, &TextField::textEdited, this, [this] {
        // Someone typing a filter may move the pointer away, so the edit pins the panel before the
        // rows change.
        m_pinned = true;
        rebuildEntries();
    });
    openColumn->addWidget(m_filter);
    m_entries = new QWidget;
    m_entries->setObjectName("history-entries");
    new QVBoxLayout(m_entries);
    m_entries->layout()->setContentsMargins(0, 0, 0, 0);
    m_entries->layout()->setSpacing(0);
    m_scroll = new ScrollPane(m_entries, m_open);
    // A range change is the sign that the rows have been laid out, and lets a waiting offset be
    // applied.
    connect(static_cast<ScrollPane *>(m_scroll)->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &HistoryPanel::revealActive);
    static_cast<ScrollPane *>(m_scroll)->viewport()->setAutoFillBackground(false);
    m_entries->setAutoFillBackground(false);
    // The list and the empty notice have the same stretch and are shown in turn by
    // rebuildEntries(), so either one fills the space between filter and footer.
    openColumn->addWidget(m_scroll, 1);
    m_none = new Label({}, theme::TextStyle::Body, m_open);
    m_none->setColor(theme::kSecondaryText);
    m_none->setAlignment(Qt::AlignCenter);
    openColumn->addWidget(m_none, 1);
    openColumn->addWidget(new Divider(Qt::Horizontal, m_open));
    auto *footer = new QHBoxLayout;
    m_earlier = new Button({}, Button::Kind::Text, m_open);
    m_earlier->setObjectName("history-earlier");
    connect(m_earlier, &Button::clicked, this, [this] {
        m_pinned = true;
        m_actions.loadEarlier();
    });
    footer->addWidget(m_earlier);
    auto *latest = new Button("回到最新", Button::Kind::Text, m_open);
    latest->setObjectName("history-latest");
    connect(latest, &Button::clicked, this, [this] {
        m_actions.toLatest();
        collapse();
    });
    footer->addWidget(latest);
    openColumn->addLayout(footer);
    column->addWidget(m_open);
    m_open->hide();

    // The strip is repainted in either state. Rows are skipped while collapsed, since open()
    // builds them afresh.
    connect(&m_navigator, &HistoryNavigator::changed, this, [this] {
        m_strip->update();
        if (m_expanded)
            rebuildEntries();
    });
    updateEarlier();
}

void HistoryPanel::setEarlier(bool hasEarlier, bool loadingEarlier)
{
    m_hasEarlier = hasEarlier;
    m_loadingEarlier = loadingEarlier;
    updateEarlier();
}

void HistoryPanel::updateEarlier()
{
    // Loading takes precedence over whether there is more, so the label shows progress for as long
    // as a load runs. The button is enabled in just one of the three states, which keeps a second
    // load from being started during the first.
    m_earlier->setLabel(m_loadingEarlier ? "加载中…" : m_hasEarlier ? "加载更早消息" : "已到最早记录");
    m_earlier->setEnabled(m_hasEarlier && !m_loadingEarlier);
}

void HistoryPanel::open(bool pin)
{
    // A pin is only ever added here: hovering over a pinned panel, which calls open(false), does
    // not unpin it. This precedes the early return so that a click can also pin a panel the
    // pointer has already opened.
    m_pinned = m_pinned || pin;
    if (m_expanded)
        return;
    m_expanded = true;
    m_collapsed->hide();
    m_open->show();
    // The rows may be out of date, as changes were not followed while collapsed. The filter text
    // survives a collapse and applies again here.
    rebuildEntries();
    place(m_area);
    // The entry where the reader is shows as the third row.
    const int active = m_navigator.activeIndex();
    // The active index counts all entries, so it is a row number only while no filter leaves some
    // out.
    if (active >= 0 && m_filter->text().isEmpty()) {
        // Entry 5 starts at 220 and gives offset 132, leaving two rows of 44 above it. Entry 1
        // gives -44, which revealActive() clamps to 0.
        m_revealOffset = active * kEntryHeight - 2 * kEntryHeight;
        revealActive();
    }
}

void HistoryPanel::revealActive()
{
    // Range changes also come when no reveal is pending, after a filter edit for instance; those
    // must not move the list.
    if (!m_revealOffset)
        return;
    // The list's range is known only once it has been laid out; until then the offset waits for it.
    auto *bar = static_cast<ScrollPane *>(m_scroll)->verticalScrollBar();
    bar->setValue(std::clamp(*m_revealOffset, 0, bar->maximum()));
    // With a maximum of 0 the value set above was 0 as well, so the offset is kept for the next
    // range change. Once used it is dropped, leaving later scrolling to the reader.
    if (bar->maximum() > 0)
        m_revealOffset.reset();
}

void HistoryPanel::collapse()
{
    // An offset still waiting belongs to this opening and must not scroll the next one.
    m_revealOffset.reset();
    m_expanded = false;
    m_pinned = false;
    m_open->hide();
    m_collapsed->show();
    place(m_area);
}

void HistoryPanel::place(const QRect &area)
{
    // Remembered so that open() and collapse() can place the panel again without being given the
    // area.
    m_area = area;
    // Below the least height the panel is hidden altogether, whether expanded or not.
    setVisible(area.height() >= kLeastHeight);
    // Expanded, the panel leaves 24 pixels of the area free: a width of 250 gives 226, and from
    // 324 on it stays at 300. The lower bound keeps a tiny area from giving a negative width.
    const int width = m_expanded ? std::clamp(area.width() - 24, 0, kExpandedWidth) : kCollapsedWidth;
    const int height = std::clamp(area.height(), 0, m_expanded ? kExpandedHeight : kCollapsedHeight);
    // QRect::right() is the last column inside the rectangle, hence the 1. For an area 800 wide
    // from x 0, the collapsed panel starts at 756 and ends flush with the edge. Vertically it is
    // centred.
    setGeometry(area.right() + 1 - width, area.top() + (area.height() - height) / 2, width, height);
    raise();
}

void HistoryPanel::rebuildEntries()
{
    auto *layout = static_cast<QVBoxLayout *>(m_entries->layout());
    // takeAt() hands the item over, and deleting a layout item leaves its widget alive, so both
    // are deleted. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString filter = m_filter->text();
    const auto passing = m_navigator.filtered(filter);
    const int active = m_navigator.activeIndex();
    // The active entry is looked up among all entries and matched by seq, because its index
    // differs in a filtered list. If the filter drops it, or there are no entries, no row is
    // marked as current.
    const auto activeSeq = active >= 0 ? std::optional(m_navigator.entries()[active].message.seq()) : std::nullopt;
    for (const auto &entry : passing) {
        const QString preview = HistoryNavigator::cutPreview(entry.preview);
        auto *row = new EntryRow(preview, entry.message.seq() == activeSeq, m_entries);
        row->setObjectName("history-entry-" + entry.message.id());
        const auto created = entry.message.createdAt();
        row->setToolTip(created ? preview + "\n" + created->toString(Qt::ISODate) : preview);
        // The click handler outlives this loop and the list it runs over, so it captures a message
        // of its own rather than the loop's reference.
        const MessageRecord message = entry.message;
        connect(row, &QAbstractButton::clicked, this, [this, message] {
            m_pinned = true;
            // Read before the jump, so that a change of area during it does not alter the choice.
            // In an area under 600 wide the open panel would cover much of the messages, so it
            // then makes way for the one jumped to.
            const bool narrow = m_area.width() < kNarrowWidth;
            m_actions.jump(message);
            if (narrow)
                collapse();
        });
        layout->addWidget(row);
    }
    // Takes up the spare height, so that a few rows stay together at the top.
    layout->addStretch();
    // Tells an empty history from a filter without matches; a filter of spaces alone counts as
    // none, as it does in filtered().
    m_none->setText(filter.trimmed().isEmpty() ? "当前记录中没有你的消息" : "已加载消息中没有匹配");
    m_none->setVisible(passing.isEmpty());
    m_scroll->setVisible(!passing.isEmpty());
}

void HistoryPanel::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    open(false);
}

void HistoryPanel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Qt sends this when the pointer leaves the panel as a whole, not when it moves onto a child,
    // so using the rows or the filter does not collapse it.
    if (!m_pinned && m_expanded)
        collapse();
}

void HistoryPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_expanded ? Qt::NoPen : QPen(theme::kDivider));
    // Opaque: rows showing through the list of entries read as clutter.
    painter.setBrush(theme::kSurface);
    // The half-pixel inset puts the centre of the one-pixel outline in the middle of the edge
    // pixels; on the bare edge, antialiasing would blur it and half would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius, kPanelRadius);
}

void HistoryPanel::keyPressEvent(QKeyEvent *event)
{
    // Other keys, Escape with a modifier, and Escape while collapsed go to the base class, which
    // leaves them for the parent to handle.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier || !m_expanded) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The focus moves before the open part hides, or hiding would pass it on as if by Tab.
    findChild<QWidget *>("history-toggle")->setFocus(Qt::OtherFocusReason);
    collapse();
}

bool HistoryPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: the result below comes from the base class, so the strip still
    // receives its release.
    if (watched == m_strip && event->type() == QEvent::MouseButtonRelease)
        open(true);
    return QWidget::eventFilter(watched, event);
}

} // namespace dravik
