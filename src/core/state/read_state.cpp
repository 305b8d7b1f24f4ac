/*
 * Records how far the user has read each conversation and carries that value to the store, a vault
 * snapshot and the service. Three maps hold the snapshot, the marks waiting to be reported and the
 * sequences the service acknowledged, and new values are merged in by maximum. A mark changes the
 * visible state first, then the store and the snapshot, and last queues a report, whose answer
 * raises the acknowledged value and clears the pending one. Vault writes go through one serial
 * queue and first claim the organization's keys for the account. Waits can outlast a session, so
 * results are checked against the session or organization before use.
 */
#include "core/state/read_state.h"

#include "base/json.h"
#include "core/api/api.h"
#include "core/records/replies.h"
#include "core/state/account_caches.h"
#include "core/state/app_state.h"
#include "core/state/call_tracker.h"
#include "core/state/vault.h"
#include "core/store/local_store.h"

#include <algorithm>

namespace dravik {
namespace {

const QString kSnapshotPrefix = "reads:";
const QString kPendingPrefix = "reads-pending:";
// Names the account whose read state the other two keys of the organization hold.
const QString kOwnerPrefix = "reads-owner:";
constexpr qint64 kMaxUnreadCount = 9999;

ApiPath readPath(const QString &conversationId)
{
    return ApiPath("conversations") / conversationId / "read";
}

} // namespace

QHash<QString, qint64> parseReadMap(const std::optional<QString> &stored)
{
    if (!stored)
        return {};
    const auto object = json::tryParseObject(stored->toUtf8());
    if (!object)
        return {};
    QHash<QString, qint64> reads;
    for (auto entry = object->constBegin(); entry != object->constEnd(); ++entry) {
        // Entries are judged one by one, so a bad one does not cost the others: {"a":5,"b":0}
        // yields a at 5 and nothing for b.
        const auto seq = json::truncated(entry.value());
        if (seq && *seq > 0)
            reads.insert(entry.key(), *seq);
    }
    return reads;
}

QString writeReadMap(const QHash<QString, qint64> &reads)
{
    QJsonObject object;
    for (auto entry = reads.constBegin(); entry != reads.constEnd(); ++entry)
        object.insert(entry.key(), entry.value());
    return QString::fromUtf8(json::write(object));
}

ReadState::ReadState(AppState &state)
    : m_state(state)
{
}

ReadState::~ReadState() = default;

Task<> ReadState::markRead(QString conversationId, qint64 seq)
{
    if (conversationId.isEmpty() || seq <= 0 || m_state.switchingOrganization())
        co_return;
    const auto session = m_state.guard(SessionGuard::StoreCheck | SessionGuard::GenerationCheck);
    if (!session.storePointer())
        co_return;

    const auto listedRead = listedReadSeq(conversationId);
    // A mark never moves the position back: with seq 5, a snapshot at 8 and a listed value of 6,
    // read becomes 8.
    const auto read = std::max({seq, snapshotRead(conversationId), listedRead.value_or(0)});
    m_state.applyReadSeq(conversationId, read);
    // Entered before the first wait, so a flushRead() or captureSnapshot() that runs during the
    // writes below already sees this mark.
    if (reportedRead(conversationId) < read)
        m_pending.insert(conversationId, std::max(pendingRead(conversationId), read));

    // A conversation missing from the list keeps newest equal to read, which gives an unread count
    // of 0.
    qint64 newest = read;
    for (const auto &conversation : m_state.conversations()) {
        if (conversation.id() == conversationId)
            newest = conversation.seq();
    }
    // With newest 12 and read 8 the count is 4; a read position beyond the newest listed sequence
    // gives 0 rather than a negative count.
    const auto unread = std::clamp<qint64>(newest - read, 0, kMaxUnreadCount);
    if (unread != m_state.unreadCounts().value(conversationId, 0)) {
        m_state.setUnreadCount(conversationId, unread);
        m_state.publish();
    }

    co_await session.store().markRead(conversationId, seq);
    if (!session.current())
        co_return;
    co_await recordSnapshot(conversationId, read);
    if (!session.current())
        co_return;
    co_await m_state.callTracker().syncNotificationState();
    if (!session.current())
        co_return;
    queueReport(conversationId, read);
}

Task<> ReadState::flushRead(QString conversationId)
{
    // Dropping the timer first keeps the held-back report from going out as well; this path does
    // not wait for the interval.
    m_timers.erase(conversationId);
    if (m_pending.contains(conversationId))
        co_await sendRead(conversationId, pendingRead(conversationId));
}

// Changes memory only; writing the vault is left to the caller, which can use the result to skip a
// write when nothing rose.
bool ReadState::raiseSnapshotRead(const QString &conversationId, qint64 seq)
{
    if (snapshotRead(conversationId) >= seq)
        return false;
    m_snapshot.insert(conversationId, seq);
    return true;
}

void ReadState::raiseReported(const QString &conversationId, qint64 seq)
{
    // A late, lower acknowledgement leaves the value as it is. A pending 9 survives an
    // acknowledgement of 7 and is removed by one of 9.
    if (reportedRead(conversationId) < seq)
        m_reported.insert(conversationId, seq);
    // What the service has acknowledged, from whichever answer or list, is no longer waiting to be reported.
    if (m_pending.contains(conversationId) && pendingRead(conversationId) <= seq)
        m_pending.remove(conversationId);
}

bool ReadState::snapshotBelongsTo(const QString &organizationId) const
{
    // Before a load the organization is unset and equals no id, not even an empty one.
    return m_snapshotOrganizationId == organizationId;
}

void ReadState::queueReport(const QString &conversationId, qint64 seq)
{
    if (conversationId.isEmpty() || reportedRead(conversationId) >= seq)
        return;
    m_pending.insert(conversationId, std::max(pendingRead(conversationId), seq));

    const auto last = m_lastReports.constFind(conversationId);
    // With no acknowledged report on record, a full interval counts as elapsed and the report goes
    // at once. If the last one was 300 ms ago, the timer below waits the remaining 700 ms.
    const auto sinceLast = last == m_lastReports.cend() ? kReportInterval : uptime() - *last;
    if (sinceLast >= kReportInterval) {
        m_timers.erase(conversationId);
        sendRead(conversationId, pendingRead(conversationId));
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->start(kReportInterval - sinceLast, [this, conversationId] {
        // The timer goes first, and with it this call's captures: what is used afterwards is copied out.
        auto *const self = this;
        const auto id = conversationId; // NOLINT(performance-unnecessary-copy-initialization): outlives the capture
        self->m_timers.erase(id);
        // The value is looked up when the timer fires, so marks at 5, 6 and 9 during the wait go
        // out as one report of 9. If an acknowledgement has removed the entry meanwhile, nothing
        // is sent.
        if (self->m_pending.contains(id))
            self->sendRead(id, self->pendingRead(id));
    });
    // Replacing the entry destroys the conversation's earlier timer, so one conversation never
    // holds two.
    m_timers[conversationId] = std::move(timer);
}

Task<> ReadState::sendRead(QString conversationId, qint64 seq)
{
    const auto client = m_state.api();
    if (!client || reportedRead(conversationId) >= seq || m_state.switchingOrganization())
        co_return;
    const auto session = m_state.guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);

    // A failed report keeps its pending value and records no time, so the next mark or flush sends it again.
    qint64 acknowledged = 0;
    try {
        acknowledged = co_await postRead(client, conversationId, seq);
    } catch (const std::exception &) {
        co_return;
    }
    // After a session change the answer belongs to maps that have been reset, so it must not be
    // recorded in the new session.
    if (!session.current())
        co_return;
    raiseReported(conversationId, acknowledged);
    m_lastReports.insert(conversationId, uptime());
    // The service may answer with a higher sequence: 12 for a report of 10 moves the conversation
    // to 12, while a lower answer leaves it at 10.
    const auto read = std::max(seq, acknowledged);
    m_state.applyReadSeq(conversationId, read);
    if (session.storePointer())
        co_await settled(session.store().markRead(conversationId, acknowledged));
    if (!session.current())
        co_return;
    // The report has already been acknowledged, so a failed store or snapshot write is absorbed by
    // settled() and the notification state is still synchronized.
    co_await settled(recordSnapshot(conversationId, read));
    if (session.current())
        m_state.callTracker().syncNotificationState();
}

Task<qint64> ReadState::postRead(std::shared_ptr<Api> client, QString conversationId, qint64 seq)
{
    const auto reply = co_await client->request("POST", readPath(conversationId), OrderedJson{{"seq", seq}});
    co_return ReadReply(reply).readSeq(seq);
}

Task<> ReadState::recordSnapshot(QString conversationId, qint64 seq)
{
    const auto organizationId = currentOrganizationId();
    if (organizationId.isEmpty() || conversationId.isEmpty() || seq <= 0)
        co_return;
    // The values in memory belong to one organization; mixing in another's conversations would
    // write them under the wrong key.
    if (m_snapshotOrganizationId && *m_snapshotOrganizationId != organizationId)
        co_return;
    raiseSnapshotRead(conversationId, seq);
    // Until the stored snapshot has been merged, the map may be incomplete, and writing it would
    // overwrite stored entries. The value raised above stays in memory meanwhile.
    if (m_snapshotLoaded)
        co_await persistSnapshotOf(organizationId);
}

Task<> ReadState::load(QString organizationId)
{
    if (organizationId.isEmpty())
        co_return;
    // A second call for the same organization joins the load in progress, or returns at once when
    // it has finished.
    if (m_snapshotOrganizationId == organizationId) {
        if (m_snapshotLoad)
            co_await *m_snapshotLoad;
        co_return;
    }
    // Set before the first wait, so later callers find this load and marks made meanwhile are kept
    // for this organization.
    m_snapshotOrganizationId = organizationId;
    m_snapshotLoaded = false;
    m_snapshot.clear();
    // Numbers this load. If another load or reset() follows before it ends, the numbers differ and
    // the cleanup below leaves the newer load's handle alone.
    const auto revision = ++m_snapshotRevision;
    const auto load = readSnapshotFromVault(organizationId, currentOwner());
    m_snapshotLoad = load;
    const auto forget = finally(this, [this, revision] {
        if (revision == m_snapshotRevision)
            m_snapshotLoad.reset();
    });
    co_await load;
}

Task<> ReadState::readSnapshotFromVault(QString organizationId, QString owner)
{
    const auto storage = m_state.platform().secureStorage;
    const auto storedOwner = co_await vaultRead(storage, kOwnerPrefix + organizationId);
    // Another account's snapshot is not this one's: it starts empty and is replaced by the first write.
    std::optional<QString> stored;
    if (!owner.isEmpty() && storedOwner == owner)
        stored = co_await vaultRead(storage, kSnapshotPrefix + organizationId);
    // The organization may have changed during the vault reads, and the map now in memory would
    // then be another's.
    if (!snapshotBelongsTo(organizationId))
        co_return;
    const auto entries = parseReadMap(stored);
    // Raising instead of assigning keeps marks made during the read: 8 in memory stays 8 when the
    // vault holds 5.
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        raiseSnapshotRead(entry.key(), entry.value());
    // Set even when nothing was stored, since an empty snapshot is also a complete one; from here
    // on the map may be written.
    m_snapshotLoaded = true;
}

Task<> ReadState::ensureLoaded()
{
    // Does not wait for a load in progress, because snapshotBelongsTo() is true from the moment
    // one starts.
    const auto organizationId = currentOrganizationId();
    if (!organizationId.isEmpty() && !snapshotBelongsTo(organizationId))
        co_await load(organizationId);
}

Task<> ReadState::persistSnapshot()
{
    const auto organizationId = currentOrganizationId();
    if (!organizationId.isEmpty() && snapshotBelongsTo(organizationId) && m_snapshotLoaded)
        co_await persistSnapshotOf(organizationId);
}

Task<> ReadState::persistSnapshotOf(QString organizationId)
{
    // Text and owner are fixed before queueing, so a write that has to wait its turn still carries
    // this account's values after a reset() or sign-in.
    const auto text = writeReadMap(m_snapshot);
    const auto owner = currentOwner();
    co_await m_writes.run([this, organizationId, owner, text] { return writeSnapshot(organizationId, owner, text); });
}

Task<> ReadState::writeSnapshot(QString organizationId, QString owner, QString text)
{
    if (co_await claim(organizationId, owner))
        co_await vaultWrite(m_state.platform().secureStorage, kSnapshotPrefix + organizationId, text);
}

Task<bool> ReadState::claim(QString organizationId, QString owner)
{
    if (owner.isEmpty())
        co_return false;
    // The map holds the last owner claimed per organization. If account B has claimed after
    // account A, A no longer matches and has to claim again.
    if (m_claimed.value(organizationId) == owner)
        co_return true;
    const auto storage = m_state.platform().secureStorage;
    const auto storedOwner = co_await vaultRead(storage, kOwnerPrefix + organizationId);
    if (storedOwner != owner) {
        // The previous account's unsent reports must never go out under this one's name.
        if (!co_await vaultDelete(storage, kPendingPrefix + organizationId))
            co_return false;
        // The owner is written after the old reports are deleted. If the work stops between the
        // two, the previous owner is still named and the next claim repeats the deletion; in the
        // reverse order, leftover reports would pass as this account's.
        if (!co_await vaultWrite(storage, kOwnerPrefix + organizationId, owner))
            co_return false;
    }
    m_claimed.insert(organizationId, owner);
    co_return true;
}

Task<> ReadState::captureSnapshot()
{
    const auto organizationId = currentOrganizationId();
    if (organizationId.isEmpty())
        co_return;
    // Taken before the waits, so that the check at the end can tell whether the session is still
    // the one that asked.
    const auto generation = m_state.sessionGeneration();
    const auto store = m_state.store();
    co_await load(organizationId);
    QHash<QString, qint64> stored;
    if (store)
        stored = co_await store->readSequences();

    bool rose = false;
    for (const auto &conversation : m_state.conversations()) {
        const auto id = conversation.id();
        if (id.isEmpty())
            continue;
        const auto known = std::max({conversation.readSeq(), pendingRead(id), reportedRead(id), stored.value(id, 0)});
        // The raise must stand left of the ||, or short-circuiting would skip every conversation
        // after the first that rose.
        rose = raiseSnapshotRead(id, known) || rose;
    }
    if (rose && generation == m_state.sessionGeneration() && snapshotBelongsTo(organizationId))
        co_await persistSnapshotOf(organizationId);
}

Task<> ReadState::reportBeforeSwitch(Duration timeout)
{
    const auto client = m_state.api();
    const auto organizationId = currentOrganizationId();
    if (!client || organizationId.isEmpty())
        co_return;
    co_await captureSnapshot();
    if (!snapshotBelongsTo(organizationId))
        co_return;

    // A snapshot at 10 with 7 acknowledged is listed; one at 10 with 10 acknowledged is not.
    QHash<QString, qint64> unacknowledged;
    for (auto entry = m_snapshot.cbegin(); entry != m_snapshot.cend(); ++entry) {
        if (entry.value() > reportedRead(entry.key()))
            unacknowledged.insert(entry.key(), entry.value());
    }
    // Stored before any report is sent, so that reports cut off by the end of the program are
    // still there for retryPending().
    co_await writePending(unacknowledged, organizationId);

    QList<Task<>> reports;
    // The reports are started together and awaited afterwards, so several slow ones share roughly
    // one timeout instead of adding theirs up.
    for (auto entry = unacknowledged.cbegin(); entry != unacknowledged.cend(); ++entry)
        reports.append(reportOne(client, entry.key(), entry.value(), timeout));
    for (const auto &report : std::as_const(reports))
        co_await settled(report);

    // After a reset the acknowledged values are gone and every entry would look undelivered; the
    // list stored above then stands.
    if (!snapshotBelongsTo(organizationId))
        co_return;
    QHash<QString, qint64> still;
    for (auto entry = unacknowledged.cbegin(); entry != unacknowledged.cend(); ++entry) {
        if (entry.value() > reportedRead(entry.key()))
            still.insert(entry.key(), entry.value());
    }
    // Replaces the first list with what is still unacknowledged; an empty map removes the key.
    co_await writePending(still, organizationId);
}

// The acknowledged value rises only if the request succeeds; a failure passes to the caller, and
// both callers take it through settled().
Task<> ReadState::reportOne(std::shared_ptr<Api> client, QString conversationId, qint64 seq, Duration timeout)
{
    raiseReported(conversationId, co_await withTimeout(postRead(client, conversationId, seq), timeout));
}

Task<> ReadState::retryPending()
{
    const auto organizationId = currentOrganizationId();
    if (m_state.api() && !organizationId.isEmpty())
        co_await retryPendingOf(m_state.api(), organizationId, m_state.sessionGeneration());
}

Task<> ReadState::retryPendingOf(std::shared_ptr<Api> client, QString organizationId, quint64 generation)
{
    const auto storage = m_state.platform().secureStorage;
    const auto owner = currentOwner();
    const auto storedOwner = co_await vaultRead(storage, kOwnerPrefix + organizationId);
    // Reading does not claim the keys, so the owner is compared here before another account's
    // reports can be loaded and sent.
    if (owner.isEmpty() || storedOwner != owner)
        co_return;
    const auto entries = parseReadMap(co_await vaultRead(storage, kPendingPrefix + organizationId));
    if (entries.isEmpty())
        co_return;

    // Client and generation must both match, because an answer from an earlier session must not
    // change this one's values.
    const auto current = [this, client, generation] {
        return m_state.api() == client && m_state.sessionGeneration() == generation;
    };
    auto ids = entries.keys();
    // The hash has no fixed order; sorting makes the reports go out in the same sequence for the
    // same ids.
    std::sort(ids.begin(), ids.end());
    QHash<QString, qint64> kept;
    for (const auto &id : std::as_const(ids)) {
        if (!current())
            co_return;
        const auto seq = entries.value(id);
        const auto answer = co_await settled(reportOne(client, id, seq, kPendingReportTimeout));
        // Leaving early keeps the stored list whole. Entries already delivered may then be sent
        // again by a later retry, but none is lost.
        if (!current())
            co_return;
        // settled() yields a value here when the report failed, so exactly the failed ones are
        // kept for another try.
        if (answer)
            kept.insert(id, seq);
    }
    co_await writePending(kept, organizationId);
}

Task<> ReadState::writePending(QHash<QString, qint64> reads, QString organizationId)
{
    const auto owner = currentOwner();
    co_await m_writes.run(
        [this, organizationId, owner, reads] { return writePendingNow(organizationId, owner, reads); });
}

Task<> ReadState::writePendingNow(QString organizationId, QString owner, QHash<QString, qint64> reads)
{
    // The claim runs inside the same queued job as the write, so no other queued write can come
    // between them.
    if (!co_await claim(organizationId, owner))
        co_return;
    const auto storage = m_state.platform().secureStorage;
    if (reads.isEmpty())
        co_await vaultDelete(storage, kPendingPrefix + organizationId);
    else
        co_await vaultWrite(storage, kPendingPrefix + organizationId, writeReadMap(reads));
}

void ReadState::forget(const QString &conversationId)
{
    // Without its timer and pending value the removed conversation is not reported later. Its
    // snapshot entry is left in place.
    m_timers.erase(conversationId);
    m_pending.remove(conversationId);
    m_reported.remove(conversationId);
    m_lastReports.remove(conversationId);
}

void ReadState::reset()
{
    m_timers.clear();
    m_pending.clear();
    m_reported.clear();
    m_lastReports.clear();
    m_snapshot.clear();
    // With no organization set, a vault read still in progress fails its check and drops its
    // result. Writes already queued are unaffected, as they carry their own organization, owner
    // and content.
    m_snapshotOrganizationId.reset();
    m_snapshotLoaded = false;
    m_snapshotLoad.reset();
    ++m_snapshotRevision;
}

QString ReadState::currentOrganizationId() const
{
    return m_state.organization() ? m_state.organization()->id() : QString();
}

// Combines server and user id, so equal user ids on two servers are different owners. It is empty
// when signed out, which claim() refuses.
QString ReadState::currentOwner() const
{
    if (!m_state.api() || m_state.userId().isEmpty())
        return {};
    return accountKey(m_state.api()->server(), m_state.userId());
}

std::optional<qint64> ReadState::listedReadSeq(const QString &conversationId) const
{
    for (const auto &conversation : m_state.conversations()) {
        if (conversation.id() == conversationId)
            return conversation.readSeq();
    }
    return std::nullopt;
}

} // namespace dravik
