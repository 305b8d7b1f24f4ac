// The history navigator's panel, floating at the right edge of the message list: collapsed, a toggle over a strip
// of marks showing where the reader is among their own messages; expanded, those messages with a filter box, to
// jump to one, load earlier ones or go back to the newest. The pointer opens it for as long as it stays over it;
// a click pins it open.
#pragma once

#include "ui/chat/history_navigator.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace dravik {

class Button;
class IconButton;
class Label;
class TextField;

class HistoryPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCollapsedWidth = 44;
    static constexpr int kExpandedWidth = 300;
    static constexpr int kEntryHeight = 44;
    static constexpr int kNarrowWidth = 600;
    static constexpr int kLeastHeight = 180;
    static constexpr int kCollapsedHeight = 200;
    static constexpr int kExpandedHeight = 432;

    struct Actions {
        std::function<void(const MessageRecord &)> jump;
        std::function<void()> loadEarlier;
        std::function<void()> toLatest;
    };

    HistoryPanel(HistoryNavigator &navigator, Actions actions, QWidget *parent);

    void setEarlier(bool hasEarlier, bool loadingEarlier);
    void open(bool pin);
    void collapse();
    bool expanded() const { return m_expanded; }
    bool pinned() const { return m_pinned; }
    // Places the panel in the area it floats over.
    void place(const QRect &area);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape inside the open panel collapses it, and its toggle keeps the focus.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildEntries();
    void updateEarlier();
    void revealActive();

    HistoryNavigator &m_navigator;
    Actions m_actions;
    bool m_expanded = false;
    bool m_pinned = false;
    bool m_hasEarlier = false;
    bool m_loadingEarlier = false;
    QRect m_area;
    // Where the entry list is to be scrolled once it knows its range.
    std::optional<int> m_revealOffset;

    QWidget *m_collapsed = nullptr;
    QWidget *m_strip = nullptr;
    QWidget *m_open = nullptr;
    TextField *m_filter = nullptr;
    QWidget *m_entries = nullptr;
    QWidget *m_scroll = nullptr;
    Label *m_none = nullptr;
    Button *m_earlier = nullptr;
};

} // namespace dravik
