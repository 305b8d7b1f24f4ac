// The session lifecycle of AppState: restoring the stored session, signing in, switching organization, the one
// chain in which every session change is committed, activation and sign-out.
#include "core/state/app_state.h"

#include "base/ids.h"
#include "base/json.h"
#include "core/api/api.h"
#include "core/media/partial_purge.h"
#include "core/records/session_reply.h"
#include "core/state/account_caches.h"
#include "core/state/call_tracker.h"
#include "core/state/conversation_operations.h"
#include "core/state/directory.h"
#include "core/state/outbox.h"
#include "core/state/read_state.h"
#include "core/store/local_store.h"
#include "core/sync/api_sync_service.h"
#include "core/sync/event_sync.h"
#include "platform/channel.h"
#include "platform/secure_storage.h"

#include <QDir>
#include <QUrl>

namespace dravik {

namespace {

const QString kCallsChannel = "com.quenlow.dravik/calls";
const QString kSessionKey = "session";
const QString kDeviceIdKey = "device_id";
const QString kExampleServer = "https://im.example.com";
const QString kLoginCancelled = "登录操作已取消";
const QString kSwitchCancelled = "切换操作已取消";
constexpr Duration kSwitchReportLimit = 350ms;
constexpr Duration kSignInReportLimit = 3s;

void checkServerAddress(const QString &server)
{
    const QUrl url(server, QUrl::StrictMode);
    const auto scheme = url.scheme();
    const bool valid = url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https") &&
                       url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
    if (!valid)
        throw ArgumentError("请输入有效的服务地址，例如 " + kExampleServer);
    if (scheme != "https")
        throw ArgumentError("正式版本需要 HTTPS 服务地址");
}

} // namespace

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
    const SessionReply me(co_await api->get(ApiPath("me")));
    co_await m_authChain.run([this, api, me, generation] { return adoptRestored(api, me, generation); });
}

Task<> AppState::adoptRestored(std::shared_ptr<Api> api, SessionReply me, quint64 generation)
{
    if (m_sessionGeneration != generation)
        co_return;
    m_api = api;
    // A restore that fails halfway keeps the stored session and the databases for the next start.
    if (const auto failure = co_await settled(activate(me.user(), me.org(), true))) {
        co_await settled(signOut(SignOut::Release));
        std::rethrow_exception(failure);
    }
    if (m_sessionGeneration != generation)
        co_await settled(signOut(SignOut::Full));
}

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
    co_await commitSession(api, reply, generation, false);
}

Task<> AppState::switchOrganization(QString organizationId)
{
    if (!m_api || !m_user || !m_user->isHuman())
        throw StateError("请使用真人账号切换组织");
    if (m_organization && organizationId == m_organization->id())
        co_return;
    if (m_switchingOrganization)
        throw StateError("正在切换组织");
    const auto generation = ++m_sessionGeneration;
    m_switchingOrganization = true;
    publish();
    const auto failure = co_await settled(switchSteps(organizationId, generation));
    m_switchingOrganization = false;
    publish();
    if (failure)
        std::rethrow_exception(failure);
}

Task<> AppState::switchSteps(QString organizationId, quint64 generation)
{
    co_await reads().reportBeforeSwitch(kSwitchReportLimit);
    requireCurrent(generation, kSwitchCancelled);
    const auto device = co_await deviceId(generation, kSwitchCancelled);
    const auto api = m_api;
    const SessionReply reply(co_await api->request("POST", ApiPath("organizations") / organizationId / "switch",
                                                   OrderedJson{{"device_id", device}}));
    if (m_sessionGeneration != generation || m_api != api)
        throw StateError(kSwitchCancelled);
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

Task<> AppState::commitInChain(std::shared_ptr<Api> api, SessionReply reply, quint64 generation,
                               bool organizationSwitch)
{
    requireCurrent(generation, kLoginCancelled);
    // The account signing in keeps its database, and with it the messages it has not sent yet.
    const auto signingIn = accountKey(api->server(), reply.user().id());
    if (m_api) {
        if (!m_switchingOrganization) {
            co_await settled(reads().reportBeforeSwitch(kSignInReportLimit));
            requireCurrent(generation, kLoginCancelled);
        }
        co_await settled(signOut(organizationSwitch ? SignOut::Preserve : SignOut::Full, signingIn));
        requireCurrent(generation, kLoginCancelled);
    } else if (!organizationSwitch) {
        co_await m_caches->clear(signingIn);
    }
    const auto previous = co_await m_platform.secureStorage->read(kSessionKey);
    requireCurrent(generation, kLoginCancelled);
    co_await m_platform.secureStorage->write(kSessionKey,
                                             OrderedJson{{"server", api->server()}, {"token", *api->token()}}.text());
    if (m_sessionGeneration != generation) {
        co_await settled(previous ? m_platform.secureStorage->write(kSessionKey, *previous)
                                  : m_platform.secureStorage->remove(kSessionKey));
        throw StateError(kLoginCancelled);
    }
    m_api = api;
    if (const auto failure = co_await settled(activate(reply.user(), reply.org(), organizationSwitch))) {
        co_await settled(signOut(SignOut::Full, signingIn));
        std::rethrow_exception(failure);
    }
    if (m_sessionGeneration != generation) {
        co_await settled(signOut(SignOut::Full, signingIn));
        throw StateError(kLoginCancelled);
    }
}

Task<> AppState::activate(UserRecord user, OrganizationRecord organization, bool preserve)
{
    // The avatar cache and the release notes are bound to a session here once they exist.
    user.requireId();
    m_user = user;
    m_organization = organization;
    const auto organizationId = organization.id();
    if (!organizationId.isEmpty())
        co_await reads().load(organizationId);
    const auto key = accountKey(m_api->server(), user.id());
    m_store = co_await LocalStore::open(LocalStore::databasePath(m_platform.folders.databases(), key));
    co_await m_caches->registerStore(key, m_store->path());
    conversationOperations().restorePeers(co_await m_store->conversationPeers());
    const auto session = guard(SessionGuard::ApiCheck | SessionGuard::StoreCheck);
    bool restored = false;
    if (preserve)
        restored = co_await restoreOrganizationSnapshot(m_store, organizationId);
    m_sync = makeEventSync(session);
    const Completer<> firstPhase;
    m_firstRefreshPhase = firstPhase;
    const auto refreshed = refresh();
    publishWhenFailed(refreshed, session);
    if (!restored)
        co_await firstOf(refreshed, firstPhase.task());
    m_firstRefreshPhase.reset();
    if (!organizationId.isEmpty() && guard().current())
        reads().retryPending();
    m_sync->start();
    startDeviceHistory(key);
    publish();
}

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
    return std::make_shared<EventSync>(std::make_shared<ApiSyncService>(m_api), m_store, m_platform.webSockets,
                                       onEvents, onConnection);
}

Task<> AppState::publishWhenFailed(Task<> work, SessionGuard session)
{
    if (co_await settled(work) && session.current())
        publish();
}

Task<> AppState::startDeviceHistory(QString key)
{
    const auto session = guard();
    try {
        const auto policy = co_await session.api().get(ApiPath("history/policy"));
        if (!session.current() || json::integer(policy.value("version")) != 1 || !m_user || !m_user->isHuman())
            co_return;
        co_await m_caches->enroll(key);
        // The archive and the link to the user's other devices come with their own issue; until then an enrolled
        // session runs without them, and its database is kept for when they come.
        // WIRE(files): the session's archive also goes to conversationOperations().mergedForwards().
    } catch (const std::exception &) {
        // The session goes on without device history.
    }
}

Task<> AppState::logout()
{
    cancelPendingLogin();
    publish();
    co_await m_authChain.run([this] { return signOut(SignOut::Full); });
}

void AppState::cancelPendingLogin(std::optional<quint64> generation)
{
    if (generation && *generation != m_sessionGeneration)
        return;
    ++m_sessionGeneration;
}

Task<> AppState::signOut(SignOut kind, QString sparedKey)
{
    const bool full = kind == SignOut::Full;
    const bool preserve = kind != SignOut::Full;
    co_await settled(reads().captureSnapshot());
    m_refreshFlight.reset();
    outbox().reset();
    if (preserve && m_store)
        co_await settled(m_store->saveConversationPeers(conversationOperations().peers()));
    if (m_sync)
        co_await settled(m_sync->stop());
    if (kind == SignOut::Preserve)
        co_await saveOrganizationSnapshot();
    if (full && m_api)
        co_await settled(m_api->request("POST", ApiPath("auth/logout"), OrderedJson()));
    const auto sessionFailure = full ? co_await settled(m_platform.secureStorage->remove(kSessionKey)) : nullptr;
    if (m_store) {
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

void AppState::resetSession()
{
    m_api.reset();
    m_user.reset();
    m_organization.reset();
    m_store.reset();
    m_sync.reset();
    m_incomingCall.reset();
    m_organizationShortcuts.clear();
    m_conversations.clear();
    m_members.clear();
    m_departments.clear();
    m_tasks.clear();
    m_calls.clear();
    m_listsLoaded = false;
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
    reads().reset();
    conversationOperations().reset();
    directory().reset();
    callTracker().reset();
}

} // namespace dravik
