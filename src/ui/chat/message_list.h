// The scrolling column of message rows. Rows are kept by message id and change in place; their heights are measured
// once per width; only rows that meet the viewport are shown. The reading position is a message and an offset into
// it, so rows added above, a picture that arrives late or a new width move what is read by no pixel, while a list
// resting at its end stays at its end. A press and drag on a message's text selects text across rows, from one
// message's position to another's; the selection is kept by message id, so new rows leave it alone.
#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "ui/chat/message_row.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <optional>

namespace dravik {

class AppState;
class AvatarPainter;

class MessageList : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Within this distance of the end the list follows new messages.
    static constexpr int kFollowDistance = 48;
    // Rows within this many viewport heights beyond the viewport are shown ahead, in an idle turn, so that a row
    // coming into view was polished and placed before the frame that brings it.
    static constexpr int kAheadViewports = 1;

    MessageList(AppState &state, QString conversationId, QWidget *parent = nullptr);

    // The rows in order. Rows whose message id is known are updated in place.
    void setRows(QList<MessageRowData> rows);
    // The rows change by parts: the first `dropped` go; the `kept` after them stay, those of `replaced` given fresher
    // data; and all after those give way to `tail`, whose rows that were shown before keep their widgets.
    void changeRows(int dropped, int kept, QList<MessageRowData> replaced, QList<MessageRowData> tail);
    bool followingNewest() const { return m_following; }
    void scrollToEnd();
    // Stops following the newest message and keeps the rows in view where they are.
    void keepPosition();
    // The smallest index of a row of which more than a pixel shows; -1 for an empty list.
    int firstVisibleRow() const;
    const QList<MessageRow *> &rows() const { return m_order; }
    MessageRow *row(const QString &messageId) const { return m_rows.value(messageId); }
    // Where a row's top is, in the list's content.
    std::optional<int> rowTop(const QString &messageId) const;
    void scrollToRow(const QString &messageId);
    // Tints the row of the message; none with an empty id.
    void setHighlighted(const QString &messageId);
    // The room every row keeps free at its right end.
    void setTrailingRoom(int pixels);

    // The selected text in reading order, a line break between messages; "" for none. Only what is marked counts,
    // so a secret hidden again since, or a row whose text changed, gives none.
    QString selectedText() const;
    void selectAll();
    void clearSelection();
    // While a message's options are open, the list offers no menu of its own.
    void setOptionsOpen(bool open);

signals:
    void followingChanged(bool following);
    void retryPressed(const QString &messageId);
    void optionsRequested(const QString &messageId, QPoint globalPosition, bool atPointer);
    void selectionToggled(const QString &messageId);
    void scrolled();
    void selectionChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // A place in a message's text; a message without text is taken whole or not at all.
    struct TextPoint {
        QString id;
        int position = 0;
    };

    // The message read at the top of the viewport and how far into it.
    struct Anchor {
        QString id;
        int offset = 0;
    };

    std::optional<Anchor> anchor() const;
    // The row of the data: one of `pool`, taken out of it, else a new one.
    MessageRow *rowFor(QHash<QString, MessageRow *> &pool, MessageRowData data);
    // After the rows changed: the reading position kept, the rows placed and the text selection marked again.
    void rowsChanged(std::optional<Anchor> kept);
    // Measures, restores the reading position (or the end) and places the rows that meet the viewport.
    void relayout();
    void placeRows();
    void queueShowAhead();
    void queueRelayout();
    void setFollowing(bool following);
    int contentHeight() const;

    int rowIndexAt(int contentY) const;
    TextPoint textPointAt(QPoint point) const;
    bool pressRow(MessageRow &row, QMouseEvent &event);
    void dragTo(QPoint point);
    void scrollWhileDragging();
    void endDrag();
    // Marks the selected characters in every row the selection reaches, and none elsewhere.
    void markSelection();
    // The rows from the selection's start to its end, in order; none without a selection.
    std::pair<int, int> selectedRows() const;
    void copySelection();
    Task<> openSelectionMenu(QPoint globalPosition);

    AppState &m_state;
    // One for all rows, so that a change of the state costs the rows in view only.
    AvatarPainter *m_avatars = nullptr;
    QString m_conversationId;
    int m_trailingRoom = 0;
    QList<MessageRow *> m_order;
    QList<int> m_tops;
    QHash<QString, MessageRow *> m_rows;
    bool m_following = true;
    bool m_programmatic = false;
    bool m_relayoutQueued = false;
    bool m_aheadQueued = false;
    bool m_showingAhead = false;
    std::optional<Anchor> m_anchor;
    QString m_highlighted;

    std::optional<TextPoint> m_selectionStart;
    std::optional<TextPoint> m_selectionEnd;
    QSet<QString> m_markedRows;
    // The row a drag began on holds the pointer, so it stays placed while the drag lasts, even out of view.
    QPointer<MessageRow> m_dragRow;
    QPoint m_dragPoint;
    Timer m_edgeScroll;
    bool m_optionsOpen = false;
};

} // namespace dravik
