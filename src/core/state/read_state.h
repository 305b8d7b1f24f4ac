// What the user has read, per conversation, as a read sequence: shown at once as unread counts, stored in the
// account's database, kept in a snapshot per organization in secure storage, and reported to the service with at
// most one report per conversation in the second after an acknowledged one. Reports that could not be delivered
// before a session change are kept and sent again by the next session of the same account and organization.
//
// The stored snapshot and pending reports carry a third key that names the account they belong to, so that another
// user of the same organization on this device starts without them and never reports them as their own.
//
// AppState calls: captureSnapshot() first thing at sign-out, reset() when the session is released,
// reportBeforeSwitch() before a session change, load() at activation and retryPending() after it,
// forget() when a conversation is removed; refresh reads and raises the values through the accessors.
#pragma once

#include "base/async.h"
#include "base/clock.h"

#include <QHash>

#include <map>
#include <memory>
#include <optional>

namespace dravik {

class Api;
class AppState;

// The stored form of a snapshot or of pending reports: conversation id to read sequence. Only sequences above 0
// are kept; anything unreadable is empty.
QHash<QString, qint64> parseReadMap(const std::optional<QString> &stored);
QString writeReadMap(const QHash<QString, qint64> &reads);

class ReadState : public QObject {
public:
    // An acknowledged report holds back the next one of its conversation for this long.
    static constexpr Duration kReportInterval = 1s;
    static constexpr Duration kPendingReportTimeout = 3s;

    explicit ReadState(AppState &state);
    ~ReadState() override;

    // Marks the conversation read up to seq: the count at once, then the store, the snapshot and a report.
    Task<> markRead(QString conversationId, qint64 seq);
    // Sends the conversation's pending report now.
    Task<> flushRead(QString conversationId);

    // The values refresh merges.
    qint64 snapshotRead(const QString &conversationId) const { return m_snapshot.value(conversationId, 0); }
    qint64 pendingRead(const QString &conversationId) const { return m_pending.value(conversationId, 0); }
    qint64 reportedRead(const QString &conversationId) const { return m_reported.value(conversationId, 0); }
    // True when the entry rose.
    bool raiseSnapshotRead(const QString &conversationId, qint64 seq);
    void raiseReported(const QString &conversationId, qint64 seq);
    bool snapshotBelongsTo(const QString &organizationId) const;

    // Snapshot I/O.
    Task<> load(QString organizationId);
    Task<> ensureLoaded();
    // Writes the in-memory snapshot of the current organization, after the writes asked for before.
    Task<> persistSnapshot();
    Task<> captureSnapshot();

    // Around session changes.
    Task<> reportBeforeSwitch(Duration timeout = kPendingReportTimeout);
    // Resends the reports that an earlier session of this account and organization could not deliver.
    Task<> retryPending();

    void forget(const QString &conversationId);
    void reset();

private:
    void queueReport(const QString &conversationId, qint64 seq);
    Task<> sendRead(QString conversationId, qint64 seq);
    Task<> recordSnapshot(QString conversationId, qint64 seq);
    Task<> persistSnapshotOf(QString organizationId);
    Task<> retryPendingOf(std::shared_ptr<Api> client, QString organizationId, quint64 generation);
    Task<> readSnapshotFromVault(QString organizationId, QString owner);
    Task<> writePending(QHash<QString, qint64> reads, QString organizationId);
    // Runs in the write queue: makes the stored read state the current account's before anything is written.
    Task<bool> claim(QString organizationId, QString owner);
    Task<> writeSnapshot(QString organizationId, QString owner, QString text);
    Task<> writePendingNow(QString organizationId, QString owner, QHash<QString, qint64> reads);
    Task<qint64> postRead(std::shared_ptr<Api> client, QString conversationId, qint64 seq);
    Task<> reportOne(std::shared_ptr<Api> client, QString conversationId, qint64 seq, Duration timeout);
    QString currentOrganizationId() const;
    QString currentOwner() const;
    std::optional<qint64> listedReadSeq(const QString &conversationId) const;

    AppState &m_state;

    QHash<QString, qint64> m_snapshot;
    std::optional<QString> m_snapshotOrganizationId;
    bool m_snapshotLoaded = false;
    std::optional<Task<>> m_snapshotLoad;
    quint64 m_snapshotRevision = 0;
    SerialQueue m_writes;
    // The organizations whose stored read state this account has claimed in this run.
    QHash<QString, QString> m_claimed;

    QHash<QString, qint64> m_pending;
    QHash<QString, qint64> m_reported;
    QHash<QString, Duration> m_lastReports;
    std::map<QString, std::unique_ptr<Timer>> m_timers;
};

} // namespace dravik
