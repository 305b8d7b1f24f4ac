/*
 * Follows calls from first notice to final state, and ties notifications and push registration to
 * the signed-in session. Work that waits on the network notes the client and session generation
 * beforehand and compares them afterwards, so that an answer reaching a changed session is
 * dropped. Calls add a per-id attempt number and a set of finished ids, which attemptCurrent()
 * checks together. A conversation opened from a notification is parked in the pending fields until
 * takeNotificationConversation() claims it or something clears it. reset() ends a session by
 * dropping the notifications object, the pending conversation and the call tables.
 */
#include "core/state/call_tracker.h"

#include "base/record.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "core/state/read_state.h"
#include "core/store/local_store.h"
#include "core/sync/event_sync.h"

namespace dravik {
namespace {

const QString kAccepted = "accepted";
const QString kEnded = "ended";
const QString kMissed = "missed";
const QString kAccept = "accept";
const QString kReject = "reject";

// What the native side sends with a call intent.
class CallIntent : public Record {
public:
    using Record::Record;

    QString callId() const { return text("call_id"); }
    std::optional<QString> action() const { return optionalText("action"); }
};

// The payload of a message notification.
class MessageNotificationPayload : public Record {
public:
    using Record::Record;

    QString userId() const { return text("user_id"); }
    QString organizationId() const { return text("org_id"); }
    QString bindingId() const { return text("binding_id"); }
    QString conversationId() const { return text("conversation_id"); }
};

} // namespace

CallTracker::CallTracker(AppState &state)
    : m_state(state)
{
}

CallTracker::~CallTracker() = default;

// An id without an entry reads as 0 while real attempts start at 1, so clearing the table in
// reset() also outdates a suspended attempt. Numbers can then start again at 1, which is why
// client and generation are compared too.
bool CallTracker::attemptCurrent(const Attempt &attempt) const
{
    return m_state.api() == attempt.client && m_state.sessionGeneration() == attempt.generation &&
           m_callAttempts.value(attempt.callId) == attempt.number && !isCallTerminal(attempt.callId);
}

Task<> CallTracker::incoming(QString callId, std::optional<QString> action)
{
    const auto client = m_state.api();
    if (!client || isCallTerminal(callId))
        co_return;
    // The number is taken before the request goes out. If two notices for one call arrive in quick
    // succession they get 1 and 2; when the first resumes it finds 2 in the table and stops,
    // whichever reply came first.
    const Attempt attempt{client, m_state.sessionGeneration(), callId, ++m_callAttempts[callId]};

    std::optional<CallRecord> fetched;
    try {
        fetched = CallRecord(co_await client->request("GET", ApiPath("calls") / callId));
    } catch (const ApiException &refusal) {
        // Tested before the rethrow, so a failure that belongs to an overtaken attempt or an
        // earlier session does not reach the caller.
        if (!attemptCurrent(attempt))
            co_return;
        // 403 and 404 leave `fetched` empty, which is handled below as a call that has ended.
        // Other statuses go to the caller without marking the call final, so a later notice for
        // the same id can still be tracked.
        if (refusal.status() != 403 && refusal.status() != 404)
            throw;
    }
    if (!attemptCurrent(attempt))
        co_return;
    if (!fetched) {
        terminalCall(CallRecord::ended(callId));
        m_state.publish();
        co_return;
    }

    const auto call = *fetched;
    if (m_state.isConversationDeleted(call.conversationId())) {
        terminalCall(call.withState(kEnded));
        co_return;
    }
    // Past this point a call is either ringing or accepted. A call in another state is recorded
    // with the state the service gave it.
    if (!call.isRinging() && call.state() != kAccepted) {
        terminalCall(call);
        m_state.publish();
        syncNotificationState();
        co_return;
    }
    if (endIfExpired(call))
        co_return;
    co_await trackRinging(attempt, call, action);
}

// Turns a ringing call whose time is up into a missed one and tells the caller to stop. The bound
// is inclusive: a call expiring at 12:00:30 still rings at 12:00:29 and is missed at 12:00:30. An
// accepted call has no deadline here, and a ringing one without a readable expiry raises
// FormatError out of incoming().
bool CallTracker::endIfExpired(const CallRecord &call)
{
    if (!call.isRinging())
        return false;
    const auto expires = call.expiresAt();
    if (!expires)
        throw FormatError("通话的过期时间无效");
    if (*expires > now())
        return false;
    terminalCall(call.withState(kMissed));
    m_state.publish();
    return true;
}

// Handles a call that is still live. The parameters are taken by value because the coroutine frame
// must own them across the request, and `call` is replaced on the way. `action` counts just for a
// ringing call whose callee is the signed-in user; in other cases it is ignored and the call is
// announced as it is.
Task<> CallTracker::trackRinging(Attempt attempt, CallRecord call, std::optional<QString> action)
{
    if (call.isRinging() && call.calleeId() == m_state.userId()) {
        if (action == kReject) {
            const CallRecord rejected(co_await attempt.client->request("POST", ApiPath("calls") / call.id() / "actions",
                                                                       OrderedJson{{"action", kReject}}));
            // If the request throws, this is not reached and the call stays open for another
            // attempt. A reply that comes after the call became final elsewhere is dropped, which
            // avoids a second callEvent().
            if (attemptCurrent(attempt)) {
                terminalCall(rejected);
                m_state.publish();
            }
            co_return;
        }
        call = call.withAcceptRequested(action == kAccept);
        m_state.setIncomingCall(call);
    }
    if (!attemptCurrent(attempt) || m_state.isConversationDeleted(call.conversationId()))
        co_return;
    const auto ringing = m_state.incomingCall();
    // An accepted call no longer rings, so it gives up the incoming slot. The id comparison leaves
    // a different call that is ringing there untouched.
    if (!call.isRinging() && ringing && ringing->id() == call.id())
        m_state.setIncomingCall(std::nullopt);
    emit callEvent(call);
    m_state.publish();
}

// The id enters the set before the signal goes out, so a receiver asking isCallTerminal() already
// gets true. Raising the attempt number makes requests still waiting on this call outdated.
// Calling it again for the same id emits callEvent() again.
void CallTracker::terminalCall(const CallRecord &call)
{
    const auto id = call.id();
    m_terminalCalls.insert(id);
    ++m_callAttempts[id];
    const auto ringing = m_state.incomingCall();
    if (ringing && ringing->id() == id)
        m_state.setIncomingCall(std::nullopt);
    emit callEvent(call);
}

Task<> CallTracker::initializeNotifications()
{
    const auto client = m_state.api();
    const auto user = m_state.user();
    if (!client || !user || !user->isHuman() || m_state.switchingOrganization())
        co_return;
    const auto generation = m_state.sessionGeneration();
    const auto userId = user->id();
    const auto organizationId = m_state.organization() ? m_state.organization()->id() : QString();
    // Holds the identity of this session by value. The notifications object receives it as its
    // test of whether it still belongs to the current user, organization and client, so it turns
    // false during an organization switch as well as after one.
    auto isCurrent = [this, client, generation, userId, organizationId] {
        const auto organization = m_state.organization() ? m_state.organization()->id() : QString();
        return m_state.api() == client && m_state.sessionGeneration() == generation && m_state.userId() == userId &&
               organization == organizationId && !m_state.switchingOrganization();
    };

    disposeNotifications();
    m_notifications = std::make_unique<MessageNotifications>(client, isCurrent, organizationId, userId);
    auto *made = m_notifications.get();
    made->updateContext(m_state.conversationOperations().activeConversationId(), m_appForeground);
    connect(made, &MessageNotifications::changed, this, [this, made] {
        if (made->current())
            m_state.publish();
    });

    if (co_await settled(made->initialize()))
        co_return;
    // The object may have been replaced while initialize() was waiting. The address is compared
    // first, and `made` is used only if it is still the one held here. A failed initialize() has
    // already returned above without an error to the caller.
    if (m_notifications.get() == made && made->current()) {
        co_await syncNotificationState();
        m_state.publish();
    }
}

void CallTracker::disposeNotifications()
{
    if (!m_notifications)
        return;
    m_notifications->dispose();
    // Work of the old object may still be on the stack; it goes when the loop next turns.
    m_notifications.release()->deleteLater();
}

// Gathers read positions and unread counts for the listed conversations and hands them over in one
// update. Reading the store can suspend between entries, so a newer run makes an older one stop at
// its next check and a half-outdated list is not delivered.
Task<> CallTracker::syncNotificationState()
{
    // reset() leaves this counter alone, so a run from before a reset cannot match the number of a
    // later one.
    const auto run = ++m_notificationSyncGeneration;
    // A QPointer becomes null when the object is deleted, which can happen during the waits below.
    const QPointer<MessageNotifications> notifications = m_notifications.get();
    if (!notifications || !notifications->current())
        co_return;
    const auto store = m_state.store();

    // A copy: the list may be replaced while the store is read.
    const auto conversations = m_state.conversations();
    QList<MessageNotifications::ConversationState> entries;
    for (const auto &conversation : conversations) {
        const auto id = conversation.id();
        if (m_state.isConversationDeleted(id))
            continue;
        const auto listedRead = conversation.readSeq();
        qint64 storedRead = 0;
        if (listedRead < 1 && store)
            storedRead = co_await store->readSequence(id);
        // The furthest known position wins. With 0 listed, 4 in the snapshot and 7 stored, the
        // result is 7. With 5 listed the store is not asked, so a snapshot of 9 decides.
        const auto read = std::max({listedRead, m_state.reads().snapshotRead(id), storedRead});
        entries.append({id, read, m_state.unreadCounts().value(id, 0)});
        if (!notifications || !notifications->current() || run != m_notificationSyncGeneration)
            co_return;
    }
    co_await notifications->updateState(m_state.conversationOperations().activeConversationId(), entries,
                                        m_appForeground);
}

void CallTracker::updateNotificationContext()
{
    if (m_notifications)
        m_notifications->updateContext(m_state.conversationOperations().activeConversationId(), m_appForeground);
}

void CallTracker::setAppForeground(bool foreground)
{
    // Set first, because both calls below read the flag.
    m_appForeground = foreground;
    updateNotificationContext();
    syncNotificationState();
    if (foreground && m_notifications)
        settled(m_notifications->refreshNative());
}

// Registers through the notifications object if it is current, otherwise straight with the
// service. A failure is not thrown on: it becomes the text in m_pushError, provided the session is
// still the one that asked.
Task<> CallTracker::registerPush(QString pushId)
{
    const auto session = m_state.guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
    if (!session.apiPointer() || pushId.isEmpty())
        co_return;
    std::exception_ptr failure;
    if (m_notifications && m_notifications->current()) {
        failure = co_await settled(m_notifications->registerPush(pushId));
    } else {
        failure = co_await settled(session.api().request("POST", ApiPath("devices") / "push",
                                                         OrderedJson{{"provider", "getui"}, {"push_id", pushId}}));
        if (!failure && session.current()) {
            m_pushError.reset();
            m_state.publish();
        }
    }
    if (failure && session.current()) {
        m_pushError = "后台推送未就绪：" + errorText(failure);
        m_state.publish();
    }
}

Task<bool> CallTracker::handleMessageNotification(QJsonObject payload)
{
    const MessageNotificationPayload notification(payload);
    const auto *notifications = m_notifications.get();
    // An empty binding of our own is refused before the comparison below, otherwise a payload with
    // an empty binding id would match it.
    if (!notifications || !notifications->current() || notifications->bindingId().isEmpty())
        co_return false;
    const auto organizationId = m_state.organization() ? m_state.organization()->id() : QString();
    if (notification.userId() != m_state.userId() || notification.organizationId() != organizationId ||
        notification.bindingId() != notifications->bindingId())
        co_return false;
    co_return co_await openNotificationConversation(notification.conversationId());
}

// Asks the service for the current list instead of relying on the local one, and answers false
// when the request fails or the conversation is not in it. The access revision and version are
// read before the request, so a change of rights during it makes the answer unusable.
Task<bool> CallTracker::openNotificationConversation(QString conversationId)
{
    const auto session = m_state.guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
    const auto rights = m_state.accessRevision();
    const auto access = m_state.conversationAccessVersion(conversationId);
    if (!session.apiPointer() || conversationId.isEmpty() || m_state.isConversationDeleted(conversationId) ||
        m_state.switchingOrganization())
        co_return false;

    QList<ConversationRecord> listed;
    try {
        listed = co_await session.api().list<ConversationRecord>(ApiPath("conversations"));
    } catch (const std::exception &) {
        co_return false;
    }
    const auto found =
        std::find_if(listed.cbegin(), listed.cend(), [&](const auto &record) { return record.id() == conversationId; });
    if (found == listed.cend())
        co_return false;
    if (!session.current() || rights != m_state.accessRevision() ||
        access != m_state.conversationAccessVersion(conversationId) || m_state.isConversationDeleted(conversationId))
        co_return false;

    auto conversations = m_state.conversations();
    // Removing the old entry before appending keeps one entry per id. The new place in the list
    // does not matter to recentConversations(), which sorts by activity.
    conversations.removeIf([&](const ConversationRecord &record) { return record.id() == conversationId; });
    conversations.append(*found);
    m_state.setConversations(conversations);
    // The pending fields are filled before the signal, so a receiver can call
    // takeNotificationConversation() at once.
    m_pendingConversation = *found;
    m_pendingClient = session.apiPointer();
    m_pendingGeneration = session.generation();
    m_pendingAccessRevision = rights;
    emit notificationOpened(*found);
    m_state.publish();
    co_return true;
}

std::optional<ConversationRecord> CallTracker::takeNotificationConversation(const QString &conversationId)
{
    const auto pending = std::exchange(m_pendingConversation, std::nullopt);
    if (!pending || pending->id() != conversationId)
        return std::nullopt;
    // The client is held weakly so that a conversation nobody collects does not keep it alive. The
    // session and rights are compared again because time may have passed since the notification
    // was opened.
    const auto client = m_pendingClient.lock();
    if (!client || client != m_state.api() || m_pendingGeneration != m_state.sessionGeneration() ||
        m_pendingAccessRevision != m_state.accessRevision() || m_state.isConversationDeleted(conversationId))
        return std::nullopt;
    const auto &listed = m_state.conversations();
    const auto stillListed =
        std::any_of(listed.cbegin(), listed.cend(), [&](const auto &record) { return record.id() == conversationId; });
    return stillListed ? pending : std::nullopt;
}

Task<QJsonValue> CallTracker::handleChannelCall(QString method, QJsonValue argument)
{
    // Each method is answered with nothing; what goes wrong is the application's to show, not the caller's.
    if (method == "pushId") {
        // QJsonValue::toString() gives an empty string for an argument that is not a string, and
        // registerPush() ignores an empty id.
        co_await settled(registerPush(argument.toString()));
    } else if (method == "callIntent") {
        const CallIntent intent(argument.toObject());
        if (m_state.signedIn())
            co_await settled(incoming(intent.callId(), intent.action()));
    } else if (method == "push") {
        // The argument is not read: a push serves as a signal to catch up, and the events
        // themselves come through the sync.
        if (const auto sync = m_state.sync())
            co_await settled(sync->catchUp());
    } else if (method == "messageIntent") {
        co_await settled(handleMessageNotification(argument.toObject()));
    } else if (method == "notificationStatus") {
        if (m_notifications)
            co_await settled(m_notifications->refreshNative());
    }
    co_return QJsonValue();
}

void CallTracker::onEvents(const QList<EventRecord> &events)
{
    if (m_notifications)
        m_notifications->onEvents(events);
}

void CallTracker::forgetConversation(const QString &conversationId)
{
    if (m_pendingConversation && m_pendingConversation->id() == conversationId)
        m_pendingConversation.reset();
}

// Emptying the final-call set lets the same call ids be tracked again in the next session. The
// foreground flag is kept, since it describes the application and not the session.
void CallTracker::reset()
{
    disposeNotifications();
    m_pendingConversation.reset();
    m_pendingClient.reset();
    m_terminalCalls.clear();
    m_callAttempts.clear();
    m_pushError.reset();
}

} // namespace dravik
