// How AppState reloads the organization's lists from the service and merges them with what the account's store
// knows: tombstones, hidden marks and read sequences. Also the organization snapshot that shows the lists at once
// when a session starts again.
#include "core/state/app_state.h"

#include "core/api/api.h"
#include "core/state/call_tracker.h"
#include "core/state/conversation_operations.h"
#include "core/state/read_state.h"
#include "core/store/local_store.h"

namespace dravik {

namespace {

// A record without a text id, or a conversation without a numeric seq, can't be merged: the refresh fails.
void requireIdentity(const QList<ConversationRecord> &conversations, const QList<MemberRecord> &members)
{
    for (const auto &conversation : conversations) {
        conversation.requireId();
        conversation.requireSeq();
    }
    for (const auto &member : members)
        member.requireId();
}

QSet<QString> idsOf(const QList<ConversationRecord> &conversations)
{
    QSet<QString> ids;
    for (const auto &conversation : conversations)
        ids.insert(conversation.id());
    return ids;
}

} // namespace

// Needs both a client and an open store and returns quietly without them. signOut resets the
// flight, so a refresh of the next session doesn't hang on one begun in the last.
Task<> AppState::refresh()
{
    if (!m_api || !m_store)
        co_return;
    co_await m_refreshFlight.run([this] { return refreshPass(); });
}

Task<> AppState::refreshPass()
{
    // A failure of a session that has gone is no failure of the present one.
    const auto session = guard();
    // settled hands the exception over as a value, so the session can be tested before it is
    // thrown on. A failure under a session that has ended finishes here as a normal return.
    if (const auto failure = co_await settled(refreshSteps(session)); failure && session.current())
        std::rethrow_exception(failure);
}

// The order matters: conversations are merged first, because mergeReads counts unread messages
// over the merged list, and the vanished ones are cleared after that. Every wait is followed by a
// session test before the members are touched again, since they may by then belong to another
// account.
Task<> AppState::refreshSteps(SessionGuard session)
{
    // Taken before the first wait. The later steps compare these values with the members to find
    // what changed while the requests were under way.
    const RefreshStart start{
        .memberRevision = m_memberRevision,
        .departmentsRevision = m_departmentsRevision,
        .organizationId = m_organization ? m_organization->id() : QString(),
        .accessVersions = m_conversationAccessVersions,
        .storeRevision = m_store->revision(),
        .listed = idsOf(m_conversations),
    };
    // mergeReads takes the read snapshot into its maximum, so it has to be loaded before the
    // merge.
    co_await reads().ensureLoaded();
    if (!session.current())
        co_return;
    auto &api = session.api();
    // All five lists are asked for before the first is awaited. Tasks, calls and departments are
    // passed on unawaited, so a slow answer there doesn't hold up the conversations and members.
    const auto tasks = api.list<TaskRecord>(ApiPath("tasks"));
    const auto calls = api.list<CallRecord>(ApiPath("calls"));
    const auto departments = api.list<DepartmentRecord>(ApiPath("departments"));
    const auto conversations = api.list<ConversationRecord>(ApiPath("conversations"));
    const auto members = api.list<MemberRecord>(ApiPath("members"));
    auto fetchedConversations = co_await conversations;
    auto fetchedMembers = co_await members;
    // Checked before anything is merged: a malformed record ends the refresh with the lists in
    // memory as they were.
    requireIdentity(fetchedConversations, fetchedMembers);
    if (!session.current())
        co_return;
    const auto vanished = co_await mergeConversations(session, start, fetchedConversations);
    if (!session.current())
        co_return;
    // If the members changed during the requests, the fetched list is older than the one in memory
    // and is dropped whole.
    if (m_memberRevision == start.memberRevision)
        mergeMembers(fetchedMembers);
    co_await mergeReads(session, start.organizationId);
    if (!session.current())
        co_return;
    for (const auto &id : vanished) {
        co_await session.store().clearConversation(id);
        if (!session.current())
            co_return;
        // The memory entries go only after the store is cleared and the session tested again;
        // after a sign-out these maps would be those of the next session.
        m_latestMessages.remove(id);
        m_unreadCounts.remove(id);
    }
    // Must be set before the next call, as saveOrganizationSnapshot writes nothing while it is
    // false.
    m_listsLoaded = true;
    co_await saveOrganizationSnapshot(start.storeRevision);
    if (!session.current())
        co_return;
    publish();
    callTracker().syncNotificationState();
    // An activation without a restored snapshot waits for this point, so the secondary lists below
    // don't delay signing in.
    if (m_firstRefreshPhase)
        m_firstRefreshPhase->complete();
    co_await applySecondaryLists(session, start.departmentsRevision, tasks, calls, departments);
}

// Returns the ids that dropped out of the list, for refreshSteps to clear. With a and b listed at
// the start, b and c fetched and d added meanwhile, the new list is b, c, d and the result is a.
Task<QStringList> AppState::mergeConversations(SessionGuard session, RefreshStart start,
                                               QList<ConversationRecord> fetched)
{
    const auto deleted = co_await session.store().deletedConversations();
    const auto hidden = co_await session.store().hiddenConversations();
    if (!session.current())
        co_return {};
    // United, not assigned: a mark set in memory while the store was being read must not be lost.
    m_deletedConversations.unite(deleted);
    m_hiddenConversations.unite(hidden);
    QList<ConversationRecord> listed;
    for (const auto &conversation : fetched) {
        const auto id = conversation.id();
        if (isConversationHidden(id))
            m_hiddenTitles.insert(id, conversationOperations().conversationTitle(conversation));
        if (isConversationDeleted(id) || isConversationHidden(id))
            continue;
        // A conversation whose access changed during the requests is not taken from the answer.
        // With no entry at the start and version 1 now, 0 and 1 differ and the fetched record is
        // left out.
        if (conversationAccessVersion(id) == start.accessVersions.value(id, 0))
            listed.append(conversation);
    }
    // Only what was listed when the refresh began can have vanished; one added meanwhile is newer than the answer.
    const auto fetchedIds = idsOf(listed);
    QStringList vanished;
    for (const auto &conversation : std::as_const(m_conversations)) {
        const auto id = conversation.id();
        if (fetchedIds.contains(id))
            continue;
        if (start.listed.contains(id))
            vanished.append(id);
        else
            listed.append(conversation);
    }
    for (const auto &id : std::as_const(vanished))
        raiseAccessVersion(id);
    // There is no wait between reading m_conversations above and replacing it here, so nothing
    // added in between can be overwritten.
    m_conversations = listed;
    if (!vanished.isEmpty())
        publish();
    co_return vanished;
}

void AppState::mergeMembers(const QList<MemberRecord> &fetched)
{
    QList<MemberRecord> members;
    for (const auto &record : fetched) {
        if (isMemberDeleted(record.id()))
            continue;
        // Has to run before the list is assigned below, while member still finds the old record. A
        // member not known before has no avatar to invalidate.
        if (const auto known = member(record.id()); known && known->avatarId() != record.avatarId())
            invalidateAvatar(record.id());
        members.append(record);
    }
    m_members.assign(members);
    for (const auto &record : m_members.list()) {
        if (!m_user || record.id() != m_user->id())
            continue;
        // The raised revision puts the current release notes out of scope, because their test in
        // ensureReleaseNotes compares it.
        if (record.role() != m_user->role() || record.kind() != m_user->kind())
            ++m_accessRevision;
        m_user = record;
    }
}

// The stored marks and newest messages of all conversations are read at once and the service's marks written in
// one transaction: a store round trip for each of thousands of conversations would make the refresh crawl.
Task<> AppState::mergeReads(SessionGuard session, QString organizationId)
{
    auto &store = session.store();
    auto &readState = reads();
    // A copy, because m_conversations may change during the waits below. The results are put back
    // into the present list by id.
    const auto conversations = m_conversations;
    QHash<QString, qint64> listedReads;
    for (const auto &conversation : conversations) {
        if (const auto listedRead = conversation.readSeq(); listedRead > 0) {
            readState.raiseReported(conversation.id(), listedRead);
            listedReads.insert(conversation.id(), listedRead);
        }
    }
    if (!listedReads.isEmpty())
        co_await store.markRead(listedReads);
    const auto listed = idsOf(conversations);
    const auto latest = co_await store.latestMessages(listed.values());
    const auto storedReads = co_await store.readSequences();
    if (!session.current())
        co_return;
    for (const auto &message : latest)
        rememberMessage(message);
    bool snapshotChanged = false;
    QHash<QString, qint64> readSeqs;
    for (const auto &conversation : conversations) {
        const auto id = conversation.id();
        // The furthest mark wins, so a late report from one source never moves reading back. With
        // 7 stored, 9 pending, 8 in the snapshot, 5 from the service and a newest seq of 12, read
        // is 9 and the unread count 3.
        const auto read = std::max(
            {storedReads.value(id, 0), readState.pendingRead(id), readState.snapshotRead(id), conversation.readSeq()});
        if (readState.raiseSnapshotRead(id, read))
            snapshotChanged = true;
        // It may have been deleted during the waits; then it gets no unread count again.
        if (isConversationDeleted(id))
            continue;
        readSeqs.insert(id, read);
        setUnreadCount(id, conversation.seq() - read);
    }
    for (auto &conversation : m_conversations) {
        // A conversation that joined the list after the copy was made has no entry here and stays
        // as it is.
        if (const auto read = readSeqs.constFind(conversation.id()); read != readSeqs.cend())
            conversation = conversation.withReadSeqAtLeast(*read);
    }
    if (snapshotChanged && !organizationId.isEmpty() && readState.snapshotBelongsTo(organizationId))
        co_await readState.persistSnapshot();
}

Task<> AppState::applySecondaryLists(SessionGuard session, quint64 departmentsRevision, Task<QList<TaskRecord>> tasks,
                                     Task<QList<CallRecord>> calls, Task<QList<DepartmentRecord>> departments)
{
    // All three are awaited before any is assigned. If one fails, the old secondary lists stay and
    // the failure goes on to the caller of refresh, though the main lists are already published.
    auto fetchedTasks = co_await tasks;
    auto fetchedCalls = co_await calls;
    auto fetchedDepartments = co_await departments;
    if (!session.current())
        co_return;
    // Filtered only now, with the marks as they stand after the waits, so that a conversation
    // deleted meanwhile doesn't come back through its tasks or calls.
    fetchedTasks.removeIf(
        [this](const TaskRecord &task) { return isConversationDeleted(task.conversationId().value_or(QString())); });
    fetchedCalls.removeIf([this](const CallRecord &call) { return isConversationDeleted(call.conversationId()); });
    m_tasks = fetchedTasks;
    m_calls = fetchedCalls;
    if (m_departmentsRevision == departmentsRevision)
        m_departments = fetchedDepartments;
    publish();
}

Task<> AppState::loadDepartments()
{
    // Raised before the request, so that a refresh already under way leaves m_departments alone
    // and, of two overlapping loads, only the later one is applied.
    const auto revision = ++m_departmentsRevision;
    if (!m_api)
        co_return;
    const auto session = guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
    auto departments = co_await session.api().list<DepartmentRecord>(ApiPath("departments"));
    if (!session.current() || revision != m_departmentsRevision)
        co_return;
    m_departments = departments;
    publish();
}

Task<> AppState::saveOrganizationSnapshot(std::optional<quint64> expectedRevision)
{
    // Until the lists have been loaded or restored they are merely empty, and saving them would
    // replace a useful snapshot.
    if (!m_listsLoaded || !m_store || !m_organization || userId().isEmpty())
        co_return;
    if (!m_organization->json().value("id").isString())
        co_return;
    // Saving is a best effort: a failure is dropped here and neither the refresh nor the sign-out
    // that called it fails.
    co_await settled(m_store->saveOrganizationSnapshot(m_organization->id(), userId(), m_conversations,
                                                       m_members.list(), expectedRevision));
}

// Answers true only when the lists were filled from the snapshot; activate then goes on without
// waiting for the service.
Task<bool> AppState::restoreOrganizationSnapshot(std::shared_ptr<LocalStore> store, QString organizationId)
{
    const auto owner = userId();
    const auto generation = m_sessionGeneration;
    const auto current = [this, store, owner, organizationId, generation] {
        return m_store == store && userId() == owner && m_organization && m_organization->id() == organizationId &&
               m_sessionGeneration == generation;
    };
    try {
        const auto snapshot = co_await store->organizationSnapshot(organizationId, owner);
        if (!snapshot || !current())
            co_return false;
        const auto deleted = co_await store->deletedConversations();
        const auto hidden = co_await store->hiddenConversations();
        const auto readSequences = co_await store->readSequences();
        const auto latest = co_await store->latestConversationMessages();
        // Everything is read from the store before the first member changes. From here to publish
        // there is no wait, so another session can't slip in between.
        if (!current())
            co_return false;
        m_deletedConversations.unite(deleted);
        m_hiddenConversations.unite(hidden);
        m_members.assign(snapshot->members);
        m_conversations.clear();
        for (const auto &conversation : snapshot->conversations) {
            if (!isConversationDeleted(conversation.id()) && !isConversationHidden(conversation.id()))
                m_conversations.append(conversation);
        }
        const auto listed = idsOf(m_conversations);
        for (const auto &message : latest) {
            if (listed.contains(message.conversationId()))
                rememberMessage(message);
        }
        for (auto &conversation : m_conversations) {
            const auto id = conversation.id();
            // The stored messages may be newer than the snapshot. With snapshot seq 12, a newest
            // message 14 and read marks 10, 11 and 9, seq becomes 14, read 11 and the unread count
            // 3.
            const auto newest = m_latestMessages.contains(id) ? m_latestMessages.value(id).seq() : 0;
            conversation = conversation.withSeqAtLeast(newest);
            const auto read = std::max({conversation.readSeq(), readSequences.value(id, 0), reads().snapshotRead(id)});
            conversation = conversation.withReadSeqAtLeast(read);
            setUnreadCount(id, conversation.seq() - read);
        }
        m_listsLoaded = true;
        publish();
        co_return true;
    } catch (const std::exception &) {
        // A snapshot that can't be read is no reason to fail the activation: the caller falls back
        // to waiting for the refresh.
        co_return false;
    }
}

} // namespace dravik
