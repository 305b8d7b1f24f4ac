#include "ui/chat/message_window.h"

#include "base/errors.h"
#include "core/api/api.h"
#include "core/api/api_path.h"
#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "core/state/outbox.h"
#include "core/state/read_state.h"
#include "core/state/session_guard.h"

namespace dravik {

namespace {

// The last read report waits in its delay when the screen closes: it is sent at once, after the mark under way, as
// long as the session is the one the screen read in. Failures are of no use to anyone by then. It belongs to the state,
// which outlives the screen, so it is never resumed once the state is gone.
Task<> flushReadAfter(AppState &state, std::optional<Task<>> running, std::shared_ptr<LocalStore> store,
                      std::shared_ptr<Api> api, quint64 generation, QString conversationId)
{
    try {
        if (running)
            co_await *running;
    } catch (const std::exception &) {
    }
    if (state.store() != store || state.api() != api || state.sessionGeneration() != generation)
        co_return;
    try {
        co_await state.reads().flushRead(conversationId);
    } catch (const std::exception &) {
    }
}

QList<MemberRecord> withoutDeleted(const AppState &state, QList<MemberRecord> members)
{
    members.removeIf([&state](const MemberRecord &member) { return state.isMemberDeleted(member.id()); });
    return members;
}

} // namespace

MessageWindow::MessageWindow(AppState &state, QString conversationId, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_conversationId(std::move(conversationId))
{
}

MessageWindow::~MessageWindow()
{
    m_pollTimer.stop();
    if (m_readKey)
        flushReadAfter(m_state, m_readMark, m_state.store(), m_state.api(), m_state.sessionGeneration(),
                       m_conversationId);
}

void MessageWindow::start()
{
    m_openedApi = m_state.api();
    m_openedGeneration = m_state.sessionGeneration();
    connect(&m_state, &AppState::changed, this, [this] { localRefresh(); });
    connect(&m_state.outbox(), &Outbox::queued, this, [this](const QString &conversationId) {
        if (conversationId == m_conversationId)
            localRefresh();
    });
    m_pollTimer.startRepeating(kPollInterval, [this] { checkReplies(); });
    load();
}

Task<> MessageWindow::load()
{
    const auto session = m_state.guard();
    // A failing first refresh is a failed load like any other: it shows, and the load still ends. A failure of a
    // session that has gone since is nobody's concern.
    try {
        co_await loadSteps(session);
    } catch (const std::exception &error) {
        if (session.current()) {
            m_loadError = errorText(error);
            emit changed(false);
        }
    }
    m_loading = false;
    emit changed(false);
}

Task<> MessageWindow::loadSteps(SessionGuard session)
{
    co_await localRefresh();
    if (!session.current())
        co_return;
    session.requireApi();
    auto members = co_await session.api().list<MemberRecord>(ApiPath("conversations") / m_conversationId / "members");
    if (!session.current())
        co_return;
    co_await m_state.conversationOperations().fetchNewest(m_conversationId);
    if (!session.current() || leaveIfDeleted())
        co_return;
    m_members = withoutDeleted(m_state, std::move(members));
    m_loadError.reset();
    emit changed(false);
    co_await localRefresh();
}

Task<> MessageWindow::localRefresh()
{
    const auto generation = ++m_refreshGeneration;
    if (leaveIfDeleted())
        co_return;
    const auto session = m_state.guard();
    if (!session.storePointer())
        co_return;
    const auto current = [&] { return session.current() && generation == m_refreshGeneration; };

    // Both reads are asked for at once, so that the store's thread takes the outbox right after the messages rather
    // than a turn of the event loop later; the send waits for this to show its row.
    auto windowRead = session.store().messagesPage(m_conversationId, m_windowSize + 1);
    auto pendingRead = session.store().pending();
    auto window = co_await windowRead;
    if (!current())
        co_return;
    // Reading history keeps its rows: what arrived grows the window by the gap in seqs.
    if (!m_followingNewest && !m_messages.isEmpty() && !window.isEmpty() &&
        m_messages.last().seq() < window.last().seq()) {
        m_windowSize += int(window.last().seq() - m_messages.last().seq());
        window = co_await session.store().messagesPage(m_conversationId, m_windowSize + 1);
        pendingRead = session.store().pending();
        if (!current())
            co_return;
    }
    const bool more = window.size() > m_windowSize;
    if (more)
        window.remove(0, window.size() - m_windowSize);

    auto pending = co_await pendingRead;
    if (!current() || leaveIfDeleted())
        co_return;
    pending.removeIf([this](const OutboxRow &row) { return row.conversationId != m_conversationId; });

    const bool windowChanged = window.size() != m_messages.size() || pending.size() != m_outboxRows.size() ||
                               (!window.isEmpty() && window.last().id() != m_messages.last().id());
    noteChange(window, pending);
    m_messages = std::move(window);
    m_outboxRows = std::move(pending);
    m_hasEarlier = more || m_state.conversationOperations().hasEarlier(m_conversationId);
    m_members = withoutDeleted(m_state, std::move(m_members));
    emit changed(windowChanged);
    if (!m_messages.isEmpty() && shown())
        queueMarkRead(m_messages.last().seq());
}

MessageWindow::Change MessageWindow::takeChange()
{
    auto change = std::exchange(m_change, std::nullopt);
    return change.value_or(Change{.appendedFrom = int(m_messages.size())});
}

void MessageWindow::noteChange(const QList<MessageRecord> &window, const QList<OutboxRow> &pending)
{
    // Two changes not taken in between are told as one, whole.
    if (m_change) {
        m_change->whole = true;
        return;
    }
    Change change;
    change.outboxChanged = pending != m_outboxRows;
    // The messages that stayed are a run of the old ones from some start, at the start of the new ones.
    qsizetype dropped = 0;
    const QString first = window.isEmpty() ? QString() : window.first().id();
    while (dropped < m_messages.size() && (first.isEmpty() || m_messages[dropped].id() != first))
        ++dropped;
    const qsizetype kept = std::min(m_messages.size() - dropped, window.size());
    for (qsizetype index = 0; index < kept; ++index) {
        const MessageRecord &before = m_messages[dropped + index];
        if (before.id() != window[index].id()) {
            change.whole = true;
            break;
        }
        if (before != window[index])
            change.replaced.append(int(index));
    }
    // Messages gone from the end are no append.
    if (dropped + kept != m_messages.size())
        change.whole = true;
    change.dropped = int(dropped);
    change.appendedFrom = int(kept);
    if (change.whole || change.outboxChanged || !change.replaced.isEmpty() || dropped > 0 || kept != window.size())
        m_change = std::move(change);
}

bool MessageWindow::leaveIfDeleted()
{
    if (!m_state.isConversationDeleted(m_conversationId) && !m_state.isConversationHidden(m_conversationId))
        return false;
    if (m_leaving)
        return true;
    m_leaving = true;
    m_change = Change{.whole = true};
    m_messages.clear();
    m_outboxRows.clear();
    m_members.clear();
    emit changed(true);
    emit left();
    return true;
}

Task<> MessageWindow::checkReplies()
{
    if (m_checkingReplies || m_loading)
        co_return;
    const auto client = m_openedApi;
    const auto store = m_state.store();
    const int access = m_state.conversationAccessVersion(m_conversationId);
    if (!client || !store || !pollCurrent(client, store, access))
        co_return;
    m_checkingReplies = true;
    try {
        co_await poll();
    } catch (const std::exception &) {
        // The next tick tries again; a poll shows nothing.
    }
    m_checkingReplies = false;
}

Task<> MessageWindow::poll()
{
    const auto client = m_openedApi;
    const auto store = m_state.store();
    const int access = m_state.conversationAccessVersion(m_conversationId);
    MessagePageQuery query;
    if (m_replyCursor == 0)
        query.backwards = true;
    else
        query.afterSeq = m_replyCursor;
    const auto page = co_await client->messagePage(m_conversationId, query);
    if (!pollCurrent(client, store, access) || page.items.isEmpty())
        co_return;
    const auto messages = toRecords<MessageRecord>(page.items);
    co_await store->saveMessages(messages);
    if (!pollCurrent(client, store, access))
        co_return;
    m_replyCursor = messages.last().seq();
    co_await localRefresh();
}

bool MessageWindow::pollCurrent(const std::shared_ptr<Api> &client, const std::shared_ptr<LocalStore> &store,
                                int access) const
{
    const auto listed = std::ranges::any_of(m_state.conversations(), [this](const ConversationRecord &conversation) {
        return conversation.id() == m_conversationId;
    });
    return m_state.api() == client && m_state.store() == store && m_state.sessionGeneration() == m_openedGeneration &&
           m_state.conversationAccessVersion(m_conversationId) == access && listed &&
           !m_state.isConversationHidden(m_conversationId) && !m_state.isConversationDeleted(m_conversationId) &&
           shown();
}

Task<> MessageWindow::loadEarlier()
{
    if (m_loadingEarlier || !m_hasEarlier || leaveIfDeleted())
        co_return;
    const auto session = m_state.guard();
    if (!session.storePointer())
        co_return;
    m_loadingEarlier = true;
    emit changed(false);
    std::exception_ptr failure;
    try {
        const auto stored = co_await session.store().messagesPage(m_conversationId, m_windowSize + 1);
        bool more = stored.size() > m_windowSize;
        if (session.current() && !more && !m_messages.isEmpty()) {
            const auto earlier =
                co_await m_state.conversationOperations().moreMessages(m_conversationId, m_messages.first().seq());
            more = !earlier.isEmpty();
        }
        if (session.current() && !leaveIfDeleted()) {
            if (more) {
                m_windowSize += kPageSize;
                co_await localRefresh();
            } else {
                m_hasEarlier = false;
            }
        }
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    m_loadingEarlier = false;
    emit changed(false);
    if (failure)
        std::rethrow_exception(failure);
}

void MessageWindow::queueMarkRead(qint64 seq)
{
    const ReadKey key{m_state.store(), m_state.api(), m_state.sessionGeneration()};
    if (m_readKey != key) {
        m_readKey = key;
        m_readWorker.reset();
        m_readRequested = 0;
        m_readConfirmed = 0;
    }
    m_readRequested = std::max(m_readRequested, seq);
    if (m_readWorker || m_readConfirmed >= m_readRequested)
        return;
    const auto token = ++m_readTokens;
    m_readWorker = token;
    markWorker(token, key);
}

bool MessageWindow::markCurrent(quint64 token, const ReadKey &key) const
{
    return m_readWorker == token && m_state.store() == key.store && m_state.api() == key.api &&
           m_state.sessionGeneration() == key.generation && !m_state.switchingOrganization();
}

Task<> MessageWindow::markWorker(quint64 token, ReadKey key)
{
    try {
        while (markCurrent(token, key) && m_readConfirmed < m_readRequested) {
            const auto seq = m_readRequested;
            // The mark itself belongs to the read state, so it completes even when the screen closes meanwhile.
            m_readMark = m_state.reads().markRead(m_conversationId, seq);
            co_await *m_readMark;
            if (!markCurrent(token, key))
                break;
            m_readConfirmed = seq;
        }
    } catch (const std::exception &) {
        // The next refresh of a shown screen asks again.
    }
    if (m_readWorker == token)
        m_readWorker.reset();
}

} // namespace dravik
