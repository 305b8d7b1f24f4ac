// A long list of tiles that costs only what is visible: a list view over any model, whose rows a delegate paints
// as tiles from the model's roles. It speaks of rows by model index: chosen by click, Enter or Space, long-pressed,
// asked for a menu, and, where the screen allows it, swiped from end to start behind a confirmation.
#pragma once

#include "base/task.h"
#include "ui/kit/icon.h"

#include <QListView>
#include <QPersistentModelIndex>

#include <functional>

class QHelpEvent;

namespace dravik {

class LongPress;

// The model roles a tile row is painted from. The leading slot is painted by the list's leading painter, else from
// Qt::DecorationRole (an icon or a pixmap).
namespace TileRole {
enum : int {
    Title = Qt::DisplayRole,
    Subtitle = Qt::UserRole + 100,
    Meta,           // the trailing short text, such as a time
    Badge,          // the trailing count; 0 leaves its room empty
    Selected,       // marked as the current choice of the screen
    Trailing,       // a short trailing text in place of meta and badge, such as "我"
    Checked,        // a check box before the leading slot, ticked or not; none when absent
    Tag,            // a short tag after the title in the primary colour, such as "Agent"
    TrailingAction, // the icon name of a button at the row's end, such as a menu's dots; its tooltip is ToolTipRole
};
}

class TileList : public QListView {
    Q_OBJECT

public:
    using LeadingPainter = std::function<void(QPainter &, const QRect &, const QModelIndex &)>;
    using SwipeConfirmation = std::function<Task<bool>(QPersistentModelIndex)>;

    static constexpr int kLeadingSize = 40;

    explicit TileList(QWidget *parent = nullptr);

    void setLeadingPainter(LeadingPainter painter);
    const LeadingPainter &leadingPainter() const { return m_leadingPainter; }
    // The leading slot's side, kLeadingSize unless a list asks for its own, such as larger member avatars.
    void setLeadingSize(int pixels);
    int leadingSize() const { return m_leadingSize; }
    void setDense(bool dense);
    bool isDense() const { return m_dense; }
    // A subtitle holds up to this many lines, separated by "\n"; each row is then as tall as its own lines need.
    void setSubtitleLines(int lines);
    int subtitleLines() const { return m_subtitleLines; }
    // Rows stay at most this wide and centred, while the scroll bar stays at the list's edge.
    void setMaximumContentWidth(int width);

    // Rows can be swiped away; the confirmation decides whether the row goes (swipedAway) or comes back.
    void setSwipeAction(const Icon &icon, SwipeConfirmation confirmation);
    const QPersistentModelIndex &swipedRow() const { return m_swipedRow; }
    int swipeOffset() const { return m_swipeOffset; }
    const Icon &swipeIcon() const { return m_swipeIcon; }
    // Where the row's trailing action button stands, in viewport coordinates; empty without one.
    QRect trailingActionRect(const QModelIndex &index) const;
    // The current row is ringed only while the keyboard moves through the list.
    bool showsKeyboardFocus() const { return m_keyboardFocus && hasFocus(); }

signals:
    void chosen(const QModelIndex &index);
    void longPressed(const QModelIndex &index);
    void menuRequested(const QModelIndex &index, QPoint globalPosition);
    void swipedAway(const QModelIndex &index);
    // The row's trailing action button was pressed; the point is the button's bottom left corner.
    void actionRequested(const QModelIndex &index, QPoint globalPosition);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void centreContent();

    LeadingPainter m_leadingPainter;
    int m_leadingSize = kLeadingSize;
    bool m_dense = false;
    int m_subtitleLines = 1;
    int m_maximumContentWidth = QWIDGETSIZE_MAX;
    bool m_keyboardFocus = false;
    LongPress *m_longPress = nullptr;
    Icon m_swipeIcon;
    SwipeConfirmation m_swipeConfirmation;
    QPersistentModelIndex m_pressedRow;
    QPersistentModelIndex m_swipedRow;
    QPoint m_pressedAt;
    QPoint m_lastPress;
    bool m_swiping = false;
    bool m_asking = false;
    int m_swipeOffset = 0;

    bool trackSwipe(QEvent *event);
    void showActionTip(const QHelpEvent *event);
    void setSwipe(const QPersistentModelIndex &row, int offset);
    Task<> askSwipe(QPersistentModelIndex row);
};

} // namespace dravik
