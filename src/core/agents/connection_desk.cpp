/*
 * Loads the lists of the connections page and sends its writes through the API client captured at
 * construction. actOn() and retry() both end in action(), which remembers the write, sends it and
 * then reloads the lists. m_busy keeps action() and addContactChat() from starting while other
 * work runs. After a wait the code asks current() before it updates what the page shows, because
 * the session may have changed meanwhile.
 */
#include "core/agents/connection_desk.h"

#include "base/clock.h"
#include "base/time.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "core/state/session_guard.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace dravik {

namespace {

constexpr int kFirstClientStatus = 400;
constexpr int kLastClientStatus = 499;

// Tells a write that counts as not carried out from one whose outcome is open. A 409 is a refusal,
// and so is an ArgumentError; a 503 or any other exception leaves the outcome open, and action()
// then keeps the write.
bool refusedOutright(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.status() >= kFirstClientStatus && error.status() <= kLastClientStatus;
    } catch (const ArgumentError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// The id of a device's public description: 32 lower-case hex digits, nothing else.
QString deviceIdOf(QJsonObject &description)
{
    // \z, unlike $, does not accept a newline after the last digit.
    static const QRegularExpression pattern("\\A[a-f0-9]{32}\\z");
    // take() also removes the id, so pair() sends it in the path and only the remaining keys in
    // the body.
    const QJsonValue id = description.take("id");
    if (!id.isString() || !pattern.match(id.toString()).hasMatch())
        throw FormatError("设备编号无效");
    return id.toString();
}

} // namespace

ConnectionDesk::ConnectionDesk(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_api(state.api())
    , m_generation(state.sessionGeneration())
{
}

ConnectionDesk::~ConnectionDesk() = default;

// The desk shares ownership of its client, so the client's address cannot be reused by a later one
// while the desk lives, and comparing the pointers is meaningful.
bool ConnectionDesk::current() const
{
    return m_api == m_state.api() && m_generation == m_state.sessionGeneration();
}

void ConnectionDesk::setBusy(bool busy)
{
    m_busy = busy;
    emit changed();
}

void ConnectionDesk::setError(const QString &error)
{
    m_error = error;
    emit changed();
}

Task<> ConnectionDesk::load()
{
    if (!current())
        co_return;
    // Cleared without a signal of its own, as setBusy() emits changed() right after.
    m_error.clear();
    setBusy(true);
    try {
        co_await readTabs();
    } catch (...) {
        // The Cancelled thrown by readTabs() lands here too; this test keeps a changed session
        // from being shown as a failed load.
        if (current())
            m_error = kLoadFailed;
    }
    if (current())
        setBusy(false);
}

Task<> ConnectionDesk::readTabs()
{
    requireClient(m_api);
    for (const auto &tab : connectionTabs()) {
        const QJsonObject reply = co_await m_api->request("GET", ApiPath(tab.key));
        if (!current())
            throw Cancelled();
        const QJsonValue items = reply.value("items");
        if (!items.isArray())
            throw FormatError("列表格式不正确");
        QList<ConnectionTabRecord> records;
        for (const auto &item : items.toArray()) {
            if (!item.isObject())
                throw FormatError("列表格式不正确");
            records.append(ConnectionTabRecord(item.toObject()));
        }
        // A list is replaced only once all its items have passed. If a later tab fails, the
        // earlier tabs are already new and the rest keep their old records.
        m_records.insert(tab.tab, records);
    }
}

Task<> ConnectionDesk::action(ApiPath path, OrderedJson body)
{
    if (!current() || m_busy)
        co_return;
    // The same path with the same body bytes is the same write and may pass; this is how retry()
    // gets through.
    if (m_unconfirmed && (m_unconfirmed->path != path || m_unconfirmed->body.bytes() != body.bytes())) {
        setError(kWritePending);
        co_return;
    }
    // Stored before the request, so that a failure with an open outcome finds the write already
    // kept.
    m_unconfirmed = Write{path, body};
    setBusy(true);
    QString message;
    try {
        requireClient(m_api);
        co_await m_api->request("POST", path, body);
        if (current())
            m_unconfirmed.reset();
    } catch (...) {
        const bool refused = refusedOutright(std::current_exception());
        if (refused)
            m_unconfirmed.reset();
        message = refused ? kRefused : kUnconfirmed;
    }
    if (!current())
        co_return;
    setBusy(false);
    // load() clears the error line, so the write's message can only be set after it.
    co_await load();
    if (current() && !message.isEmpty())
        setError(message);
}

Task<> ConnectionDesk::actOn(const char *collection, QString id, const char *verb, OrderedJson body)
{
    std::optional<ApiPath> path;
    try {
        // Only the building of the path is guarded here. An id that ApiPath rejects ends the call
        // with nothing sent, and a write still waiting for confirmation takes precedence in the
        // message.
        path = ApiPath(collection) / id / verb;
    } catch (const ArgumentError &) {
        if (current() && !m_busy)
            setError(m_unconfirmed ? kWritePending : kRefused);
        co_return;
    }
    co_await action(*path, std::move(body));
}

Task<> ConnectionDesk::retry()
{
    if (!m_unconfirmed)
        co_return;
    // Copied out first, since action() assigns m_unconfirmed anew and may reset it.
    const Write write = *m_unconfirmed;
    co_await action(write.path, write.body);
}

Task<> ConnectionDesk::addContactChat(CredentialContactRecord contact)
{
    if (!current() || m_busy)
        co_return;
    setBusy(true);
    try {
        requireClient(m_api);
        co_await m_api->request("POST", ApiPath("conversations"),
                                OrderedJson{{"kind", "direct"}, {"member_ids", QStringList{contact.agentId()}}});
        if (!current())
            co_return;
        co_await m_state.refresh();
        if (current())
            emit noticed(kChatAdded);
    } catch (...) {
        // No signal is needed here, because setBusy(false) below emits changed().
        if (current())
            m_error = kChatFailed;
    }
    if (current())
        setBusy(false);
}

Task<> ConnectionDesk::pair(QString description)
{
    if (!current())
        co_return;
    try {
        requireClient(m_api);
        QJsonObject host = json::parseObject(description.toUtf8());
        const QString id = deviceIdOf(host);
        co_await m_api->request("PUT", ApiPath("credential-hosts") / id, OrderedJson(host));
        if (!current())
            co_return;
        // load() deals with its own failures, so the message below stands for the parsing, the id
        // check and the PUT, not for a failed reload.
        co_await load();
    } catch (...) {
        if (current())
            setError(kPairingFailed);
    }
}

} // namespace dravik
