// The home screen's first tab: the user's conversations, newest activity first, with their avatars, previews, times
// and unread counts, filtered by the search field. A tap opens one; a long press, the secondary click of the wide
// layout and the swipe of the narrow one hide one on this device. Rows are updated in place, so what comes in from
// the service moves neither the scroll position nor the focus.
#pragma once

#include "base/task.h"
#include "core/records/conversation_record.h"
#include "ui/home/record_list_model.h"

#include <QPersistentModelIndex>
#include <QWidget>

#include <functional>
#include <optional>

namespace dravik {

class AppState;
class AvatarPainter;
class EmptyState;
class PullToRefresh;
class TextField;
class TileList;

struct ConversationRow {
    QString id;
    ConversationRecord record;
    QString title;
    QString subtitle;
    QString time;
    int unread = 0;
    bool selected = false;
};

class ConversationList : public QWidget {
    Q_OBJECT

public:
    ConversationList(AppState &state, std::function<Task<>()> refresh, QWidget *parent = nullptr);

    // Reads the state again.
    void update(const QString &query, const QString &selectedId, bool wide);

    TextField &search() const { return *m_search; }
    TileList &list() const { return *m_list; }
    const RecordListModel<ConversationRow> &model() const { return *m_model; }
    bool showsEmptyState() const;

signals:
    void opened(const dravik::ConversationRecord &conversation);
    void searchEdited(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Task<> hide(ConversationRecord conversation);
    Task<> offerHide(QPersistentModelIndex row, QPoint globalPosition);
    Task<bool> confirmSwipe(QPersistentModelIndex row);
    std::optional<ConversationRecord> recordAt(const QModelIndex &index) const;
    void placeEmptyState();

    AppState &m_state;
    TextField *m_search;
    TileList *m_list;
    RecordListModel<ConversationRow> *m_model;
    AvatarPainter *m_avatars;
    PullToRefresh *m_pull;
    EmptyState *m_empty;
    // Unknown until the first update.
    std::optional<bool> m_wide;
};

} // namespace dravik
