/*
 * Keeps a searchable list of conversations in step with the app state and lets the user open or
 * hide them. update() turns the state's recent conversations into display rows, drops those whose
 * title doesn't match the query, and hands the rest to a model that the tile list reads through
 * rowData(). Gestures go the other way: an index from the list is turned back into a record by
 * recordAt(), then either emitted as opened() or passed to the hide confirmation. The owner has to
 * call update() after construction and whenever state, query, selection or layout changes, since
 * nothing here listens to the state itself.
 */
#include "ui/home/conversation_list.h"

#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "core/text/message_preview.h"
#include "ui/chat/conversation_confirmations.h"
#include "ui/common/avatar_painter.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/display_text.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/gestures.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace dravik {

namespace {

// The placeholder's box is this share of the window's height, so that an empty list can still be pulled.
constexpr qreal kEmptyShare = 0.55;
constexpr auto kPausedText = "Agent 讨论已暂停";

// Maps a tile role to a field that update() has already computed, so painting does no lookups in
// the state. Unlisted roles get an invalid QVariant, which Qt reads as "no data".
QVariant rowData(const ConversationRow &row, int role)
{
    switch (role) {
    case TileRole::Title:
        return row.title;
    case TileRole::Subtitle:
        return row.subtitle;
    case TileRole::Meta:
        return row.time;
    case TileRole::Badge:
        return row.unread;
    case TileRole::Selected:
        return row.selected;
    case Qt::AccessibleTextRole:
        return row.title;
    default:
        return {};
    }
}

} // namespace

ConversationList::ConversationList(AppState &state, std::function<Task<>()> refresh, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_search(new TextField({}, TextField::Mode::Search))
    , m_list(new TileList)
    , m_model(new RecordListModel<ConversationRow>(rowData, this))
{
    setObjectName("conversation-list");
    m_search->setObjectName("conversation-search");
    m_search->setHint("搜索会话");
    m_list->setObjectName("conversation-tiles");
    m_list->setModel(m_model);
    // Created after the list because it needs the list's viewport.
    m_avatars = new AvatarPainter(state, *m_list->viewport());
    m_list->setLeadingPainter([this](QPainter &painter, const QRect &rect, const QModelIndex &index) {
        // The index may name a row beyond the model's current end, so it's checked before row() is
        // called.
        if (index.row() < m_model->rowCount())
            m_avatars->paintConversation(painter, rect, m_model->row(index.row()).record);
    });
    m_pull = new PullToRefresh(*m_list, std::move(refresh));
    m_empty = new EmptyState(Icon("forum", Icon::Shape::Outlined), "把同事连在一起",
                             "从通讯录开始聊天，或点击右上角创建群聊", m_list->viewport());
    m_empty->setObjectName("conversation-empty");
    // The placeholder lies over the viewport, so mouse events must pass through it for a pull to
    // reach the list beneath.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden until the first update() knows whether there are rows; otherwise "no conversations"
    // would show before the state has been read.
    m_empty->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    auto *searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(theme::kGapLarge, 0, theme::kGapLarge, 0);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    column->addWidget(m_list, 1);

    connect(m_search, &TextField::textEdited, this, &ConversationList::searchEdited);
    connect(m_list, &TileList::chosen, this, [this](const QModelIndex &index) {
        if (const auto record = recordAt(index))
            emit opened(*record);
    });
    // Long press works in both layouts, unlike the menu and the swipe, which depend on m_wide.
    connect(m_list, &TileList::longPressed, this, [this](const QModelIndex &index) {
        if (const auto record = recordAt(index))
            hide(*record);
    });
    connect(m_list, &TileList::menuRequested, this, [this](const QModelIndex &index, QPoint globalPosition) {
        // Before the first update the layout is unknown and counts as narrow. The index is made
        // persistent because the rows can change while the menu is open.
        if (m_wide.value_or(false))
            offerHide(QPersistentModelIndex(index), globalPosition);
    });
}

void ConversationList::update(const QString &query, const QString &selectedId, bool wide)
{
    // An empty optional differs from both true and false, so the first call sets the swipe action
    // whichever layout is given. Later calls touch it only when the layout flips.
    if (wide != m_wide) {
        m_wide = wide;
        if (wide)
            m_list->setSwipeAction({}, {});
        else
            m_list->setSwipeAction(Icon("eye-off"), [this](QPersistentModelIndex row) { return confirmSwipe(row); });
    }
    const auto &operations = m_state.conversationOperations();
    QList<ConversationRow> rows;
    for (const ConversationRecord &conversation : operations.recentConversations()) {
        ConversationRow row;
        row.id = conversation.id();
        row.title = operations.conversationTitle(conversation);
        // The query must already be lower case, as only the title is lowered here: "Team" matches
        // "te" but wouldn't match "Te". An empty query is contained in every title and so filters
        // nothing.
        if (!row.title.toLower().contains(query))
            continue;
        row.record = conversation;
        const auto latest = m_state.latestMessages().constFind(row.id);
        const std::optional<MessageRecord> message =
            latest == m_state.latestMessages().cend() ? std::nullopt : std::optional(*latest);
        // The paused notice replaces the preview only; the time below still comes from the latest
        // message, and is empty when there is none.
        row.subtitle = conversation.automationPaused() ? QString(kPausedText) : messagePreview(message);
        row.time = message ? shortTime(message->createdAtText()) : QString();
        row.unread = m_state.unreadCounts().value(row.id, 0);
        // Selection is marked only in the wide layout, where the chat stands beside the list.
        row.selected = wide && !selectedId.isEmpty() && row.id == selectedId;
        rows.append(std::move(row));
    }

    // A reset would lose the scroll position and the current row: both are kept by id.
    replaceRows(*m_list, *m_model, std::move(rows));
    // Counts the filtered rows, so a search without matches shows the placeholder too.
    m_empty->setVisible(m_model->rowCount() == 0);
    placeEmptyState();
}

bool ConversationList::showsEmptyState() const
{
    // isHidden() tells whether the placeholder itself was hidden. isVisible() would also be false
    // whenever a parent isn't on screen, such as on another tab.
    return !m_empty->isHidden();
}

void ConversationList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEmptyState();
}

void ConversationList::placeEmptyState()
{
    // The box is the smaller of the viewport and the window share: in a window 1000 high the share
    // is 550, so a viewport of 700 gives 550 and one of 400 gives 400.
    const int windowHeight = window() ? window()->height() : height();
    const int height = std::min(m_list->viewport()->height(), static_cast<int>(windowHeight * kEmptyShare));
    m_empty->setGeometry(0, 0, m_list->viewport()->width(), height);
}

std::optional<ConversationRecord> ConversationList::recordAt(const QModelIndex &index) const
{
    // Nothing for an invalid index or a row past the end, which callers treat as "do nothing".
    // Otherwise the record is copied out, so it stays usable after the rows change.
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return std::nullopt;
    return m_model->row(index.row()).record;
}

Task<> ConversationList::hide(ConversationRecord conversation)
{
    // The record was taken by value, so it lives in the coroutine's frame while the confirmation
    // is open.
    co_await confirmHideConversation(*this, &m_state, conversation);
}

Task<> ConversationList::offerHide(QPersistentModelIndex row, QPoint globalPosition)
{
    const auto chosen = co_await openMenu(*this, globalPosition, {{.value = "hide", .text = "隐藏会话（仅本机）"}});
    // The row may have gone while the menu was open; the persistent index is then invalid. If the
    // row merely moved, the index has followed it.
    if (chosen != "hide" || !row.isValid())
        co_return;
    if (const auto record = recordAt(row))
        co_await confirmHideConversation(*this, &m_state, *record);
}

Task<bool> ConversationList::confirmSwipe(QPersistentModelIndex row)
{
    // The result answers the swipe: false when the row no longer exists, otherwise whatever the
    // confirmation returns.
    const auto record = recordAt(row);
    if (!record)
        co_return false;
    co_return co_await confirmHideConversation(*this, &m_state, *record);
}

} // namespace dravik
