// The one application state of a run: the signed-in session, the organization's lists as last loaded, the local
// marks, and the operations that screens call. Screens read its fields, call its operations and its collaborators'
// (`state.outbox().flush()`), and follow changed(). It is built once at start-up and handed to every screen.
#pragma once

#include "base/async.h"
#include "core/records/department_record.h"
#include "core/records/event_record.h"
#include "core/records/member_record.h"
#include "core/records/organization_record.h"
#include "core/records/session_reply.h"
#include "core/records/task_record.h"
#include "core/state/records_by_id.h"
#include "core/state/session_guard.h"
#include "core/update/client_update.h"
#include "platform/platform.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace dravik {

class AccountCaches;
class Api;
class AvatarCache;
class DeviceHistory;
class EventSync;
class HistoryFiles;
class LocalStore;
class ReleaseNotes;

// Collaborators that own their own fields, each reached through the accessor of its name below. Each is built with
// the AppState, lives as long as it, and says in its header what the AppState calls on it.
class AttachmentDownloads;
class CallTracker;
class ConversationOperations;
class Directory;
class Outbox;
class ReadState;

class AppState : public QObject {
    Q_OBJECT

public:
    using ApiFactory = std::function<std::shared_ptr<Api>(const QString &server)>;

    // Touches neither storage nor the network; initialize() does.
    explicit AppState(Platform platform, QObject *parent = nullptr);
    ~AppState() override;

    const Platform &platform() const { return m_platform; }

    // Collaborators.
    Outbox &outbox() const;
    ReadState &reads() const;
    ConversationOperations &conversationOperations() const;
    Directory &directory() const;
    CallTracker &callTracker() const;
    ClientUpdateChecks &clientUpdateChecks() { return m_clientUpdateChecks; }
    // The one avatar cache of the application, bound to the session in place.
    AvatarCache &avatars() const;
    AttachmentDownloads &attachments() const;

    // The session.
    quint64 sessionGeneration() const { return m_sessionGeneration; }
    const std::shared_ptr<Api> &api() const { return m_api; }
    const std::shared_ptr<LocalStore> &store() const { return m_store; }
    const std::shared_ptr<EventSync> &sync() const { return m_sync; }
    // Only for a human user whose service offers device history, once it has started.
    const std::shared_ptr<HistoryFiles> &historyFiles() const { return m_historyFiles; }
    const std::shared_ptr<DeviceHistory> &deviceHistory() const { return m_deviceHistory; }
    const std::optional<UserRecord> &user() const { return m_user; }
    // Those of the current scope once made; null while signed out.
    const std::shared_ptr<ReleaseNotes> &releaseNotes() const { return m_releaseNotes; }
    // The release notes of the current scope, made anew when the scope has changed. Only while signed in.
    std::shared_ptr<ReleaseNotes> ensureReleaseNotes();
    const std::optional<OrganizationRecord> &organization() const { return m_organization; }
    bool initialized() const { return m_initialized; }
    bool switchingOrganization() const { return m_switchingOrganization; }
    bool syncConnected() const { return m_syncConnected; }
    bool signedIn() const { return m_api && m_store && m_user; }
    // Replaceable so tests can hand every session a client of their own making.
    void setApiFactory(ApiFactory factory) { m_apiFactory = std::move(factory); }
    SessionGuard guard(int checks = SessionGuard::AllChecks) const { return SessionGuard(*this, checks); }

    // The organization's lists.
    const QList<ConversationRecord> &conversations() const { return m_conversations; }
    const QList<MemberRecord> &members() const { return m_members.list(); }
    // Raised by every change of the members' list, whatever made it.
    quint64 membersListRevision() const { return m_members.revision(); }
    const QList<DepartmentRecord> &departments() const { return m_departments; }
    const QList<TaskRecord> &tasks() const { return m_tasks; }
    const QList<CallRecord> &calls() const { return m_calls; }
    const std::optional<CallRecord> &incomingCall() const { return m_incomingCall; }
    const QHash<QString, MessageRecord> &latestMessages() const { return m_latestMessages; }
    const QHash<QString, int> &unreadCounts() const { return m_unreadCounts; }
    const QList<OrganizationRecord> &organizationShortcuts() const { return m_organizationShortcuts; }
    bool listsLoaded() const { return m_listsLoaded; }

    // Revisions, never lowered.
    quint64 accessRevision() const { return m_accessRevision; }
    quint64 memberRevision() const { return m_memberRevision; }
    quint64 departmentsRevision() const { return m_departmentsRevision; }
    quint64 groupAvatarRevision() const { return m_groupAvatarRevision; }
    quint64 shortcutsRevision() const { return m_shortcutsRevision; }
    bool refreshRunning() const { return m_refreshFlight.isRunning(); }

    // Lookups, without side effects.
    QString userId() const;
    std::optional<MemberRecord> member(const QString &id) const;
    bool isConversationDeleted(const QString &id) const { return m_deletedConversations.contains(id); }
    bool isConversationHidden(const QString &id) const { return m_hiddenConversations.contains(id); }
    bool isMemberDeleted(const QString &id) const { return m_deletedMembers.contains(id); }
    int conversationAccessVersion(const QString &id) const { return m_conversationAccessVersions.value(id, 0); }
    bool isOrganizationAdmin() const;
    bool canOpenLocalCacheDirectory() const { return isOrganizationAdmin(); }
    const QSet<QString> &deletedConversations() const { return m_deletedConversations; }
    const QSet<QString> &hiddenConversations() const { return m_hiddenConversations; }
    const QHash<QString, QString> &hiddenTitles() const { return m_hiddenTitles; }
    // The sum over conversations neither deleted nor hidden; each count is clamped, the sum is not.
    qint64 totalUnread() const;

    // The session lifecycle.
    Task<> initialize();
    Task<> login(QString server, QString organizationSlug, QString username, QString password);
    Task<> switchOrganization(QString organizationId);
    Task<> logout();
    // Drops the result of a running sign-in or switch; with a generation, only when it is still the current one.
    void cancelPendingLogin(std::optional<quint64> generation = std::nullopt);

    // Refresh and events.
    Task<> refresh();
    // Applies a batch that event sync has stored already, then starts a refresh.
    void onPersistedEvents(const QList<EventRecord> &events);
    Task<> loadDepartments();
    void invalidateGroupAvatar(const QString &conversationId);
    // The avatar cache found no avatar for the member: its record may be stale, so the lists are reloaded, at most
    // once per member in kAvatarRefreshInterval.
    void avatarNotFound(const QString &memberId);

    // Steps the collaborators share. None of them publishes; the caller does, once per step.
    void rememberMessage(const MessageRecord &message);
    void applyReadSeq(const QString &conversationId, qint64 seq);
    void updateMember(const MemberRecord &record);
    void removeConversation(const QString &conversationId);
    void invalidateAllGroupAvatars();
    void invalidateGroupAvatarSilently(const QString &conversationId);
    void raiseAccessVersion(const QString &conversationId);
    void setUnreadCount(const QString &conversationId, qint64 count);
    void setConversations(QList<ConversationRecord> conversations);
    void setMembers(QList<MemberRecord> members);
    void setCalls(QList<CallRecord> calls);
    void setIncomingCall(std::optional<CallRecord> call);
    void setOrganizationShortcuts(QList<OrganizationRecord> shortcuts);
    quint64 raiseShortcutsRevision() { return ++m_shortcutsRevision; }
    void raiseMemberRevision() { ++m_memberRevision; }
    void raiseAccessRevision() { ++m_accessRevision; }
    void markConversationHidden(const QString &conversationId, const QString &title);
    void unmarkConversationHidden(const QString &conversationId);
    void markMemberDeleted(const QString &memberId);
    // Takes a conversation out of the lists, its latest message and its unread count, without a tombstone.
    void dropConversation(const QString &conversationId);

    // Publishes a change to every screen.
    void publish() { emit changed(); }

signals:
    void changed();

private:
    // Full: the user signs out. Preserve: an organization switch, keeping the stored session and the caches.
    // Release: a restore failed halfway; everything is let go, but the stored session and the databases stay.
    enum class SignOut { Full, Preserve, Release };

    // What a refresh captured when it began.
    struct RefreshStart {
        quint64 memberRevision = 0;
        quint64 departmentsRevision = 0;
        QString organizationId;
        QHash<QString, int> accessVersions;
        quint64 storeRevision = 0;
        QSet<QString> listed;
    };

    void requireCurrent(quint64 generation, const QString &cancelled) const;
    Task<> restoreSession(quint64 generation);
    Task<> adoptRestored(std::shared_ptr<Api> api, SessionReply me, quint64 generation);
    Task<QString> deviceId(quint64 generation, QString cancelled);
    Task<> switchSteps(QString organizationId, quint64 generation);
    Task<> commitSession(std::shared_ptr<Api> api, SessionReply reply, quint64 generation, bool organizationSwitch);
    Task<> commitInChain(std::shared_ptr<Api> api, SessionReply reply, quint64 generation, bool organizationSwitch);
    Task<> activate(UserRecord user, OrganizationRecord organization, bool preserve);
    std::shared_ptr<EventSync> makeEventSync(SessionGuard session);
    Task<> publishWhenFailed(Task<> work, SessionGuard session);
    // Enrols a human user's account for device history when the service offers it, and starts the media archive
    // and the link to the user's other devices. Never fails.
    Task<> startDeviceHistory(QString key);
    Task<> startDeviceHistorySteps(SessionGuard session, QString key);
    Task<> conversationImported(QString conversationId, SessionGuard session);
    // Stops the archive and the device link of the session and forgets them.
    void stopDeviceHistory();
    // Runs to its end whichever step fails; fails afterwards when the stored session could not be deleted.
    Task<> signOut(SignOut kind, QString sparedKey = {});
    void resetSession();

    Task<> refreshPass();
    Task<> refreshSteps(SessionGuard session);
    Task<QStringList> mergeConversations(SessionGuard session, RefreshStart start, QList<ConversationRecord> fetched);
    void mergeMembers(const QList<MemberRecord> &fetched);
    Task<> mergeReads(SessionGuard session, QString organizationId);
    Task<> applySecondaryLists(SessionGuard session, quint64 departmentsRevision, Task<QList<TaskRecord>> tasks,
                               Task<QList<CallRecord>> calls, Task<QList<DepartmentRecord>> departments);
    Task<> saveOrganizationSnapshot(std::optional<quint64> expectedRevision = std::nullopt);
    Task<bool> restoreOrganizationSnapshot(std::shared_ptr<LocalStore> store, QString organizationId);

    void applyListEvent(const EventRecord &event);
    void applyMessageEvent(const EventRecord &event);
    Task<> refreshAfterEvents();
    void invalidateAvatar(const QString &memberId);

    Platform m_platform;
    ApiFactory m_apiFactory;
    std::unique_ptr<AccountCaches> m_caches;
    std::unique_ptr<AvatarCache> m_avatars;
    std::unique_ptr<Outbox> m_outbox;
    std::unique_ptr<ReadState> m_reads;
    std::unique_ptr<ConversationOperations> m_conversationOperations;
    std::unique_ptr<Directory> m_directory;
    std::unique_ptr<CallTracker> m_callTracker;
    std::unique_ptr<AttachmentDownloads> m_attachments;

    quint64 m_sessionGeneration = 0;
    std::shared_ptr<Api> m_api;
    std::shared_ptr<LocalStore> m_store;
    std::shared_ptr<EventSync> m_sync;
    std::shared_ptr<HistoryFiles> m_historyFiles;
    std::shared_ptr<DeviceHistory> m_deviceHistory;
    std::shared_ptr<ReleaseNotes> m_releaseNotes;
    ClientUpdateChecks m_clientUpdateChecks;
    std::optional<UserRecord> m_user;
    std::optional<OrganizationRecord> m_organization;
    bool m_initialized = false;
    bool m_switchingOrganization = false;
    bool m_syncConnected = false;
    SerialQueue m_authChain;

    QList<ConversationRecord> m_conversations;
    RecordsById<MemberRecord> m_members;
    QList<DepartmentRecord> m_departments;
    QList<TaskRecord> m_tasks;
    QList<CallRecord> m_calls;
    std::optional<CallRecord> m_incomingCall;
    QHash<QString, MessageRecord> m_latestMessages;
    QHash<QString, int> m_unreadCounts;
    QList<OrganizationRecord> m_organizationShortcuts;
    bool m_listsLoaded = false;

    quint64 m_accessRevision = 0;
    quint64 m_memberRevision = 0;
    quint64 m_departmentsRevision = 0;
    quint64 m_groupAvatarRevision = 0;
    quint64 m_shortcutsRevision = 0;
    QHash<QString, int> m_conversationAccessVersions;
    SingleFlight m_refreshFlight{SingleFlight::WhenBusy::RunOnceMore};
    // Events of a page that more pages follow wait for the end of their catch-up to refresh the lists.
    bool m_refreshAfterCatchUp = false;
    std::optional<Completer<>> m_firstRefreshPhase;

    QSet<QString> m_deletedConversations;
    QSet<QString> m_hiddenConversations;
    QHash<QString, QString> m_hiddenTitles;
    QSet<QString> m_deletedMembers;

    QHash<QString, Duration> m_avatarRefreshTimes;
};

} // namespace dravik
