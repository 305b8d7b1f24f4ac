// The messages a chat screen shows: the newest stored messages of one conversation and its queued outbox rows, read
// from the local store. The service only fills the store: the first load, a poll every few seconds while the screen
// is shown, and the pages before the window. It also keeps the read mark following the newest message shown.
// Holds no widgets; the screen tells it whether it is shown and whether its list follows the newest message.
#pragma once

#include "base/async.h"
#include "base/clock.h"
#include "core/records/member_record.h"
#include "core/records/message_record.h"
#include "core/state/session_guard.h"
#include "core/store/local_store.h"

#include <functional>
#include <memory>
#include <optional>

namespace dravik {

class Api;
class AppState;

class MessageWindow : public QObject {
    Q_OBJECT

public:
    static constexpr int kPageSize = 20;
    static constexpr Duration kPollInterval = 5s;

    // How the messages changed since the screen last took a change, so that it tells its list only that. The outbox
    // rows follow the messages and are always given again with the new ones.
    struct Change {
        // Nothing below describes it: the rows are given whole.
        bool whole = false;
        // Messages that left the start of the window.
        int dropped = 0;
        // Positions, among the messages now, of those that stayed but whose records differ.
        QList<int> replaced;
        // The messages from this position on are new.
        int appendedFrom = 0;
        bool outboxChanged = false;
    };

    MessageWindow(AppState &state, QString conversationId, QObject *parent = nullptr);
    ~MessageWindow() override;

    // Whether the screen is on top in a window in the foreground; polls and read marks wait for it.
    void setShown(std::function<bool()> shown) { m_shown = std::move(shown); }
    // While the reader is above the newest message, new arrivals grow the window instead of pushing rows out.
    void setFollowingNewest(bool following) { m_followingNewest = following; }

    // Runs the first load, starts the poll and follows the application state's changes.
    void start();
    Task<> load();
    Task<> localRefresh();
    Task<> checkReplies();
    // Grows the window by a page of older messages, from the store or else the service; fails as they fail.
    Task<> loadEarlier();
    void queueMarkRead(qint64 seq);

    const QString &conversationId() const { return m_conversationId; }
    const QList<MessageRecord> &messages() const { return m_messages; }
    const QList<OutboxRow> &outboxRows() const { return m_outboxRows; }
    const QList<MemberRecord> &members() const { return m_members; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    int windowSize() const { return m_windowSize; }
    bool hasEarlier() const { return m_hasEarlier; }
    bool loadingEarlier() const { return m_loadingEarlier; }
    bool leaving() const { return m_leaving; }
    qint64 replyCursor() const { return m_replyCursor; }
    // The change since the last call; whole before the first.
    Change takeChange();
    bool checkingReplies() const { return m_checkingReplies; }

signals:
    // windowChanged: its length, its newest message or the number of outbox rows differ.
    void changed(bool windowChanged);
    // The conversation was deleted or hidden; the window emptied itself.
    void left();

private:
    // Which session and conversation a read mark belongs to.
    struct ReadKey {
        std::shared_ptr<LocalStore> store;
        std::shared_ptr<Api> api;
        quint64 generation = 0;
        friend bool operator==(const ReadKey &, const ReadKey &) = default;
    };

    bool shown() const { return m_shown && m_shown(); }
    void noteChange(const QList<MessageRecord> &window, const QList<OutboxRow> &pending);
    bool leaveIfDeleted();
    bool pollCurrent(const std::shared_ptr<Api> &client, const std::shared_ptr<LocalStore> &store, int access) const;
    Task<> loadSteps(SessionGuard session);
    Task<> poll();
    Task<> markWorker(quint64 token, ReadKey key);
    bool markCurrent(quint64 token, const ReadKey &key) const;

    AppState &m_state;
    const QString m_conversationId;
    std::function<bool()> m_shown;
    bool m_followingNewest = true;

    QList<MessageRecord> m_messages;
    QList<OutboxRow> m_outboxRows;
    QList<MemberRecord> m_members;
    // Taken by the screen; none while nothing changed.
    std::optional<Change> m_change = Change{.whole = true};
    bool m_loading = true;
    std::optional<QString> m_loadError;
    int m_windowSize = kPageSize;
    bool m_hasEarlier = false;
    bool m_loadingEarlier = false;
    quint64 m_refreshGeneration = 0;
    bool m_leaving = false;

    Timer m_pollTimer;
    bool m_checkingReplies = false;
    qint64 m_replyCursor = 0;
    // The session the screen was opened in: polling belongs to it alone.
    std::shared_ptr<Api> m_openedApi;
    quint64 m_openedGeneration = 0;

    std::optional<ReadKey> m_readKey;
    quint64 m_readTokens = 0;
    std::optional<quint64> m_readWorker;
    qint64 m_readRequested = 0;
    qint64 m_readConfirmed = 0;
    // The mark under way, which the last report waits for when the screen closes.
    std::optional<Task<>> m_readMark;
};

} // namespace dravik
