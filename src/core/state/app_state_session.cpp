// The session lifecycle of AppState: restoring the stored session, signing in, switching organization, the one
// chain in which every session change is committed, activation and sign-out.
#include "core/state/app_state.h"

#include "base/ids.h"
#include "base/json.h"
#include "core/api/api.h"
#include "core/avatars/avatar_cache.h"
#include "core/history/device_history.h"
#include "core/history/history_files.h"
#include "core/media/archive_originals.h"
#include "core/media/partial_purge.h"
#include "core/records/session_reply.h"
#include "core/state/account_caches.h"
#include "core/state/call_tracker.h"
#include "core/state/conversation_operations.h"
#include "core/state/directory.h"
#include "core/state/outbox.h"
#include "core/state/read_state.h"
#include "core/state/release_notes.h"
#include "core/store/local_store.h"
#include "core/sync/api_sync_service.h"
#include "core/sync/event_sync.h"
#include "platform/channel.h"
#include "platform/secure_storage.h"

#include <QDir>
#include <QPointer>
#include <QUrl>

namespace dravik {

namespace {

const QString kCallsChannel = "com.quenlow.dravik/calls";
const QString kSessionKey = "session";
const QString kDeviceIdKey = "device_id";
const QString kExampleServer = "https://im.example.com";
const QString kLoginCancelled = "登录操作已取消";
const QString kSwitchCancelled = "切换操作已取消";
const QString kHistoryDeviceName = "Windows 电脑";
// startDeviceHistorySteps goes no further when the service's policy names another version.
constexpr int kHistoryVersion = 1;
// How long a session change may be held up to deliver read reports under the old session: the
// first for switchSteps, the second for a sign-in in commitInChain.
constexpr Duration kSwitchReportLimit = 350ms;
constexpr Duration kSignInReportLimit = 3s;

void checkServerAddress(const QString &server)
{
    const QUrl url(server, QUrl::StrictMode);
    const auto scheme = url.scheme();
    // Plain http passes this test and fails the next one, so that the user is told about HTTPS and
    // not about a malformed address. An address with a user name, a query or a fragment is refused
    // here.
    const bool valid = url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https") &&
                       url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
    if (!valid)
        throw ArgumentError("请输入有效的服务地址，例如 " + kExampleServer);
    if (scheme != "https")
        throw ArgumentError("正式版本需要 HTTPS 服务地址");
}

} // namespace

// Login, a switch of organization and a cancel each raise the generation, so work that waited
// calls this before going on. If a login began as 5 and a cancel made it 6, its next check throws
// with the caller's text.
void AppState::requireCurrent(quint64 generation, const QString &cancelled) const
{
    if (m_sessionGeneration != generation)
        throw StateError(cancelled);
}

Task<> AppState::initialize()
{
    const auto generation = m_sessionGeneration;
    m_platform.channels->setHandler(kCallsChannel, [this](QString method, QJsonValue argument) {
        return callTracker().handleChannelCall(method, argument);
    });
    // Not awaited: a slow disk must not hold up the start.
    purgeStalePartialDownloads(m_platform.folders.temporary + "/attachments");
    // A failed restore doesn't stop the start: the state counts as initialized with or without a
    // session.
    co_await settled(restoreSession(generation));
    m_initialized = true;
    publish();
}

Task<> AppState::restoreSession(quint64 generation)
{
    // Secure storage that can't be read counts as holding no session.
    const auto stored = co_await valueOr(m_platform.secureStorage->read(kSessionKey));
    if (!stored)
        co_return;
    const auto session = json::parseObject(stored->toUtf8());
    auto api = m_apiFactory(json::requireText(session.value("server")));
    api->setToken(json::requireText(session.value("token")));
    // Asking for the account proves that the stored token still works and brings the user and
    // organization that activate needs. If it throws, the stored session is left untouched.
    const SessionReply me(co_await api->get(ApiPath("me")));
    co_await m_authChain.run([this, api, me, generation] { return adoptRestored(api, me, generation); });
}

Task<> AppState::adoptRestored(std::shared_ptr<Api> api, SessionReply me, quint64 generation)
{
    // A sign-in begun while the account was being fetched takes precedence over the stored
    // session.
    if (m_sessionGeneration != generation)
        co_return;
    m_api = api;
    // A restore that fails halfway keeps the stored session and the databases for the next start.
    if (const auto failure = co_await settled(activate(me.user(), me.org(), true))) {
        co_await settled(signOut(SignOut::Release));
        std::rethrow_exception(failure);
    }
    // The generation moved while activate ran, so this session was overtaken. Unlike the failure
    // above, this removes the stored session too.
    if (m_sessionGeneration != generation)
        co_await settled(signOut(SignOut::Full));
}

// The id is made once and then reused. Signing out removes only the session key, so the device
// keeps its id from one account to the next.
Task<QString> AppState::deviceId(quint64 generation, QString cancelled)
{
    auto id = co_await m_platform.secureStorage->read(kDeviceIdKey);
    requireCurrent(generation, cancelled);
    if (!id)
        id = newUuid();
    co_await m_platform.secureStorage->write(kDeviceIdKey, *id);
    requireCurrent(generation, cancelled);
    co_return *id;
}

Task<> AppState::login(QString server, QString organizationSlug, QString username, QString password)
{
    // Raised before the address is checked, so that even an attempt with a bad address overtakes
    // one still under way.
    const auto generation = ++m_sessionGeneration;
    checkServerAddress(server);
    const auto device = co_await deviceId(generation, kLoginCancelled);
    auto api = m_apiFactory(server);
    const OrderedJson body{
        {"org_slug", organizationSlug.trimmed()},
        {"username", username.trimmed()},
        {"password", password},
        {"device_id", device},
    };
    const SessionReply reply(co_await api->request("POST", ApiPath("auth/login"), body));
    requireCurrent(generation, kLoginCancelled);
    api->setToken(json::requireText(reply.json().value("token")));
    // Up to here only the generation has changed in the state. The session in place, if there is
    // one, keeps working until the commit.
    co_await commitSession(api, reply, generation, false);
}

Task<> AppState::switchOrganization(QString organizationId)
{
    if (!m_api || !m_user || !m_user->isHuman())
        throw StateError("请使用真人账号切换组织");
    // Choosing the present organization returns before the generation is raised and so cancels
    // nothing.
    if (m_organization && organizationId == m_organization->id())
        co_return;
    if (m_switchingOrganization)
        throw StateError("正在切换组织");
    const auto generation = ++m_sessionGeneration;
    m_switchingOrganization = true;
    publish();
    // The failure is held back until the flag is lowered; otherwise one failed switch would block
    // the next ones with the message above.
    const auto failure = co_await settled(switchSteps(organizationId, generation));
    m_switchingOrganization = false;
    publish();
    if (failure)
        std::rethrow_exception(failure);
}

Task<> AppState::switchSteps(QString organizationId, quint64 generation)
{
    // Must come first: these reports belong to the organization being left and go out while its
    // client is still in place.
    co_await reads().reportBeforeSwitch(kSwitchReportLimit);
    requireCurrent(generation, kSwitchCancelled);
    const auto device = co_await deviceId(generation, kSwitchCancelled);
    const auto api = m_api;
    const SessionReply reply(co_await api->request("POST", ApiPath("organizations") / organizationId / "switch",
                                                   OrderedJson{{"device_id", device}}));
    // The client is compared as well as the generation: the reply was given for the session of
    // this client and is void if another has replaced it.
    if (m_sessionGeneration != generation || m_api != api)
        throw StateError(kSwitchCancelled);
    // The new token goes into a client of its own. The old client keeps its token, which a
    // sign-out still needs and which stays in use if the switch fails before the commit.
    auto next = m_apiFactory(api->server());
    next->setToken(json::requireText(reply.json().value("token")));
    co_await commitSession(next, reply, generation, true);
}

Task<> AppState::commitSession(std::shared_ptr<Api> api, SessionReply reply, quint64 generation,
                               bool organizationSwitch)
{
    co_await m_authChain.run([this, api, reply, generation, organizationSwitch] {
        return commitInChain(api, reply, generation, organizationSwitch);
    });
}

// The old session is signed out, the new one stored, and only then activated. The generation is
// tested after the waits, because a cancel can come at each of them.
Task<> AppState::commitInChain(std::shared_ptr<Api> api, SessionReply reply, quint64 generation,
                               bool organizationSwitch)
{
    requireCurrent(generation, kLoginCancelled);
    // The account signing in keeps its database, and with it the messages it has not sent yet.
    const auto signingIn = accountKey(api->server(), reply.user().id());
    if (m_api) {
        // During a switch, switchSteps has already sent the reports under its own shorter limit.
        if (!m_switchingOrganization) {
            co_await settled(reads().reportBeforeSwitch(kSignInReportLimit));
            requireCurrent(generation, kLoginCancelled);
        }
        co_await settled(signOut(organizationSwitch ? SignOut::Preserve : SignOut::Full, signingIn));
        requireCurrent(generation, kLoginCancelled);
    } else if (!organizationSwitch) {
        // No session is open to be signed out, so the caches that a full sign-out would have
        // cleared are cleared here, again sparing the account signing in.
        co_await m_caches->clear(signingIn);
    }
    // Read after the sign-out: a switch still finds the old session here, while a full sign-out
    // has tried to remove it.
    const auto previous = co_await m_platform.secureStorage->read(kSessionKey);
    requireCurrent(generation, kLoginCancelled);
    co_await m_platform.secureStorage->write(kSessionKey,
                                             OrderedJson{{"server", api->server()}, {"token", *api->token()}}.text());
    // The cancel came while the key was being written. What was stored before is put back, so that
    // the next start doesn't restore a session the user gave up.
    if (m_sessionGeneration != generation) {
        co_await settled(previous ? m_platform.secureStorage->write(kSessionKey, *previous)
                                  : m_platform.secureStorage->remove(kSessionKey));
        throw StateError(kLoginCancelled);
    }
    m_api = api;
    if (const auto failure = co_await settled(activate(reply.user(), reply.org(), organizationSwitch))) {
        // The session is already in secure storage and m_api is set, so a full sign-out is needed
        // to take both back. The spared key keeps the account's database for the next attempt.
        co_await settled(signOut(SignOut::Full, signingIn));
        std::rethrow_exception(failure);
    }
    if (m_sessionGeneration != generation) {
        co_await settled(signOut(SignOut::Full, signingIn));
        throw StateError(kLoginCancelled);
    }
}

// Expects m_api to be set. With preserve, the avatars are kept and the saved lists may be shown at
// once; without it, the call waits for the first phase of the refresh.
Task<> AppState::activate(UserRecord user, OrganizationRecord organization, bool preserve)
{
    const auto generation = m_sessionGeneration;
    user.requireId();
    if (!preserve)
        co_await m_avatars->clear();
    m_user = user;
    m_organization = organization;
    const auto organizationId = organization.id();
    if (!organizationId.isEmpty())
        co_await reads().load(organizationId);
    // After m_organization is set, since the notes remember the organization they were made for.
    ensureReleaseNotes();
    const auto key = accountKey(m_api->server(), user.id());
    m_store = co_await LocalStore::open(LocalStore::databasePath(m_platform.folders.databases(), key));
    co_await m_caches->registerStore(key, m_store->path());
    conversationOperations().restorePeers(co_await m_store->conversationPeers());
    m_avatars->bind(m_api.get(), user.id(), preserve);
    // Made only once the client and the store are both in place, because these are what it checks.
    const auto session = guard(SessionGuard::ApiCheck | SessionGuard::StoreCheck);
    bool restored = false;
    if (preserve)
        restored = co_await restoreOrganizationSnapshot(m_store, organizationId);
    m_sync = makeEventSync(session);
    const Completer<> firstPhase;
    // Set before refresh is called, which completes it as soon as the main lists are published.
    m_firstRefreshPhase = firstPhase;
    const auto refreshed = refresh();
    publishWhenFailed(refreshed, session);
    // Without a snapshot there is nothing to show yet, so this waits until the main lists are
    // there or the refresh has ended. With one, the refresh goes on in the background.
    if (!restored)
        co_await firstOf(refreshed, firstPhase.task());
    // Later refreshes have nobody waiting for their first phase.
    m_firstRefreshPhase.reset();
    // Pending reports go out only under the session that this activation began, never one that overtook it.
    if (!organizationId.isEmpty() && session.current() && m_sessionGeneration == generation)
        reads().retryPending();
    m_sync->start();
    startDeviceHistory(key);
    publish();
}

// The callbacks carry the session they were made for, so events or connection changes that arrive
// late from an ended sync don't touch the next session.
std::shared_ptr<EventSync> AppState::makeEventSync(SessionGuard session)
{
    auto onEvents = [this, session](const QList<EventRecord> &events) {
        if (session.current())
            onPersistedEvents(events);
    };
    auto onConnection = [this, session](bool connected, const std::optional<QString> &) {
        if (!session.current())
            return;
        m_syncConnected = connected;
        publish();
        if (connected)
            outbox().flush();
    };
    auto sync = std::make_shared<EventSync>(std::make_shared<ApiSyncService>(m_api), m_store, m_platform.webSockets,
                                            onEvents, onConnection);
    sync->setCatchUpEnded([this, session] {
        // The flag is lowered as it is read, so a catch-up is followed by one refresh at its end,
        // however often one was asked for during it.
        if (session.current() && std::exchange(m_refreshAfterCatchUp, false))
            refreshAfterEvents();
    });
    return sync;
}

// A refresh that succeeds publishes by itself; this covers the one that fails while nobody awaits
// it.
Task<> AppState::publishWhenFailed(Task<> work, SessionGuard session)
{
    if (co_await settled(work) && session.current())
        publish();
}

Task<> AppState::startDeviceHistory(QString key)
{
    // The archive and the link belong to this session's client and store, not to its generation: a switch that
    // fails leaves both in place and working, and one that succeeds stops them as it signs out.
    const auto session = guard(SessionGuard::ApiCheck | SessionGuard::StoreCheck);
    // Without device history the session goes on as it is, and nothing is shown.
    co_await settled(startDeviceHistorySteps(session, key));
}

Task<> AppState::startDeviceHistorySteps(SessionGuard session, QString key)
{
    const auto policy = co_await session.api().get(ApiPath("history/policy"));
    if (!session.current() || json::integer(policy.value("version")) != kHistoryVersion || !m_user ||
        !m_user->isHuman())
        co_return;
    co_await m_caches->enroll(key);
    if (!session.current())
        co_return;

    // The archive may outlive the state by a little at the end of the run, in work that still holds it.
    auto isCurrent = [alive = QPointer<const AppState>(this), session] { return alive && session.current(); };
    auto files = std::make_shared<HistoryFiles>(session.apiPointer(), session.storePointer(), isCurrent);
    files->setOriginalDownloader(resumableOriginals(session.apiPointer()));
    co_await files->initialize();
    if (!session.current()) {
        // m_historyFiles doesn't hold them yet, so stopDeviceHistory can't reach them and they
        // must be stopped here.
        files->stop();
        co_return;
    }
    // From here on stopDeviceHistory finds and stops them, so the returns below need no cleanup of
    // their own.
    m_historyFiles = files;
    conversationOperations().mergedForwards().setHistoryFiles(files);
    m_sync->setArchivePrefetch(files->prefetchHook());
    co_await files->archivePreviews();
    if (!session.current())
        co_return;

    // The device is made known to the service before DeviceHistory is created and started.
    co_await session.api().request("POST", ApiPath("history/device"),
                                   OrderedJson{{"version", kHistoryVersion}, {"name", kHistoryDeviceName}});
    if (!session.current())
        co_return;
    auto onImported = [alive = QPointer<AppState>(this), session](const QString &conversationId) {
        if (alive)
            alive->conversationImported(conversationId, session);
    };
    m_deviceHistory = std::make_shared<DeviceHistory>(session.apiPointer(), session.storePointer(), files,
                                                      m_platform.webSockets, onImported);
    publish();
    co_await m_deviceHistory->start();
}

Task<> AppState::conversationImported(QString conversationId, SessionGuard session)
{
    if (!session.current())
        co_return;
    // Published at once for the imported messages, and again below when the newest one has been
    // read from the store. If that read fails, the first publish stands.
    publish();
    const auto latest = co_await valueOr(session.store().latestMessage(conversationId));
    if (!latest || !session.current())
        co_return;
    rememberMessage(*latest);
    publish();
}

// Runs twice in a sign-out, from signOut and from resetSession; the second run finds both pointers
// empty and has nothing to stop.
void AppState::stopDeviceHistory()
{
    if (m_historyFiles)
        m_historyFiles->stop();
    m_historyFiles.reset();
    conversationOperations().mergedForwards().setHistoryFiles(nullptr);
    if (m_deviceHistory)
        m_deviceHistory->stop();
    m_deviceHistory.reset();
}

Task<> AppState::logout()
{
    // Done outside the chain, so that a login waiting in it fails at its next check and can't
    // commit ahead of this sign-out unnoticed.
    cancelPendingLogin();
    publish();
    co_await m_authChain.run([this] { return signOut(SignOut::Full); });
}

void AppState::cancelPendingLogin(std::optional<quint64> generation)
{
    // With a generation given, only that attempt is cancelled. If attempt 4 was followed by 5, a
    // late cancel of 4 changes nothing.
    if (generation && *generation != m_sessionGeneration)
        return;
    ++m_sessionGeneration;
}

// Full tells the service, removes the stored session and clears the caches except the one under
// sparedKey. Preserve keeps them and saves the lists and peers for a quick return; the remaining
// kind saves the peers only. Most steps are settled, so that one failure doesn't leave the session
// half closed.
Task<> AppState::signOut(SignOut kind, QString sparedKey)
{
    const bool full = kind == SignOut::Full;
    const bool preserve = kind != SignOut::Full;
    // Must come before resetSession, which resets the read state.
    co_await settled(reads().captureSnapshot());
    m_refreshFlight.reset();
    outbox().reset();
    if (preserve && m_store)
        co_await settled(m_store->saveConversationPeers(conversationOperations().peers()));
    if (full)
        co_await settled(m_avatars->clear());
    m_avatars->detach();
    stopDeviceHistory();
    if (m_sync)
        co_await settled(m_sync->stop());
    // After the sync has stopped, so that the lists no longer change through it, and before the
    // store is closed.
    if (kind == SignOut::Preserve)
        co_await saveOrganizationSnapshot();
    // Needs the client with its token, which resetSession drops. If the service can't be reached,
    // the local sign-out goes on.
    if (full && m_api)
        co_await settled(m_api->request("POST", ApiPath("auth/logout"), OrderedJson()));
    // The one failure that is reported, since the stored session could then be restored at the
    // next start. It is thrown only after everything else has been cleaned up.
    const auto sessionFailure = full ? co_await settled(m_platform.secureStorage->remove(kSessionKey)) : nullptr;
    if (m_store) {
        // The store is closed before the caches are cleared below, and its path is still needed
        // for noteClosed.
        co_await settled(m_store->close());
        m_caches->noteClosed(m_store->path());
    }
    if (full)
        co_await settled(m_caches->clear(sparedKey));
    QDir(m_platform.folders.temporary + "/attachments").removeRecursively();
    resetSession();
    publish();
    if (sessionFailure)
        std::rethrow_exception(sessionFailure);
}

std::shared_ptr<ReleaseNotes> AppState::ensureReleaseNotes()
{
    if (m_releaseNotes && m_releaseNotes->isCurrent())
        return m_releaseNotes;
    if (m_releaseNotes)
        m_releaseNotes->dispose();
    // Held weakly, so that the test doesn't keep an old client alive after the session has let it
    // go.
    const std::weak_ptr<Api> api = m_api;
    const quint64 generation = m_sessionGeneration;
    const quint64 access = m_accessRevision;
    const QString organizationId = m_organization ? m_organization->id() : QString();
    // The object may outlive this state in a screen's hands; the test then answers false.
    const QPointer<const AppState> self(this);
    auto inScope = [self, api, generation, access, organizationId] {
        if (!self || api.expired() || self->m_api != api.lock())
            return false;
        const QString currentOrganization = self->m_organization ? self->m_organization->id() : QString();
        // A switch under way already puts the notes out of scope, before the organization itself
        // has changed.
        return self->m_sessionGeneration == generation && self->m_accessRevision == access &&
               currentOrganization == organizationId && !self->m_switchingOrganization;
    };
    m_releaseNotes = std::make_shared<ReleaseNotes>(m_api, m_platform.secureStorage, inScope);
    return m_releaseNotes;
}

// Leaves m_sessionGeneration alone. commitInChain relies on this: it signs the old session out and
// then goes on under the same generation.
void AppState::resetSession()
{
    // The member is emptied before dispose runs, so nothing called from there finds the old notes.
    if (const auto notes = std::exchange(m_releaseNotes, nullptr))
        notes->dispose();
    m_api.reset();
    m_user.reset();
    m_organization.reset();
    m_store.reset();
    m_sync.reset();
    stopDeviceHistory();
    m_incomingCall.reset();
    m_organizationShortcuts.clear();
    m_conversations.clear();
    m_members.clear();
    m_departments.clear();
    m_tasks.clear();
    m_calls.clear();
    m_listsLoaded = false;
    // Raised, not set back to zero, so that a number remembered from the old session can't match
    // again in the next one.
    ++m_shortcutsRevision;
    ++m_groupAvatarRevision;
    m_latestMessages.clear();
    m_unreadCounts.clear();
    m_deletedConversations.clear();
    m_hiddenConversations.clear();
    m_hiddenTitles.clear();
    m_conversationAccessVersions.clear();
    m_deletedMembers.clear();
    m_syncConnected = false;
    m_refreshAfterCatchUp = false;
    reads().reset();
    conversationOperations().reset();
    directory().reset();
    callTracker().reset();
}

} // namespace dravik
