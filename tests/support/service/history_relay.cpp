/*
 * Passes JSON text frames between the connected devices of one member and serves file descriptions
 * and previews from memory. A bearer token stands for a device: enrolling or connecting goes
 * through deviceOf(), which creates the record that relay() and devicesOf() search. A forwarded
 * request is remembered in m_requests by its id, and the answer finds its way back through that
 * entry. Files get in through addFile(), under the same keys that the routes rebuild from the
 * request.
 */
#include "support/service/history_relay.h"

#include "base/digest.h"
#include "base/ids.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace dravik::standin {

namespace {

// File f, version 2, variant preview gives "f|2|preview". Storing and reading must both build the
// key here, or lookups would miss.
QString fileKey(const QString &fileId, qint64 version, const QString &variant)
{
    return fileId + "|" + QString::number(version) + "|" + variant;
}

QString frameText(const QJsonObject &frame)
{
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

} // namespace

HistoryRelay::HistoryRelay(DomainRoutes::Authenticator authenticate, QObject *parent)
    : QObject(parent)
    , m_authenticate(std::move(authenticate))
{
}

void HistoryRelay::addRoutes(DomainRoutes &routes, Server &server)
{
    routes.add("POST", "/history/device", [this](const DomainCall &call) {
        call.integer("version");
        // Has to come first: it gives the device its id, member and place in the listing.
        // Enrolling again keeps the id but replaces the name, and leaving the name out clears it.
        deviceOf(call.token);
        m_devices[call.token].name = call.optionalText("name").value_or(QString());
        return QJsonObject{{"device_id", m_devices[call.token].id}};
    });

    routes.add("GET", "/history/devices", [this](const DomainCall &call) { return devicesOf(call.token); });

    routes.add("GET", "/history/files/{file}", [this](const DomainCall &call) { return description(call); });

    routes.addRaw("GET", "/files/{file}/preview", [this](const DomainCall &call) {
        requireReadable(call);
        // A request without a version looks for version 0, not for the latest one.
        const auto key = fileKey(call.param("file"), call.queryInteger("version").value_or(0), "preview");
        if (!m_previews.contains(key))
            throw DomainRefusal::notFound("预览不存在");
        return HttpResponse::bytes(m_previews.value(key), "image/jpeg");
    });

    server.webSocket(
        kSocketPath,
        [this](const HttpRequest &upgrade) -> std::optional<HttpResponse> {
            // Returning no response lets the upgrade go ahead; a response refuses it, and the
            // attach callback below is meant for accepted sockets.
            if (m_authenticate(upgrade.bearer().value_or(QString())))
                return std::nullopt;
            return DomainRefusal::unauthorized().response();
        },
        [this](QWebSocket *socket, const HttpRequest &upgrade) {
            attach(socket, upgrade.bearer().value_or(QString()));
        });
}

void HistoryRelay::addFile(const QString &fileId, qint64 version, const QString &variant, const QByteArray &bytes,
                           const QJsonObject &extra)
{
    QJsonObject description{{"file_id", fileId},    {"version", version},         {"variant", variant},
                            {"size", bytes.size()}, {"sha256", sha256Hex(bytes)}, {"expired", false}};
    // Inserting replaces fields of the same name, so this loop must stay after the computed
    // values.
    for (auto field = extra.begin(); field != extra.end(); ++field)
        description.insert(field.key(), field.value());
    const auto key = fileKey(fileId, version, variant);
    m_descriptions.insert(key, description);
    if (variant == "preview")
        m_previews.insert(key, bytes);
}

QString HistoryRelay::deviceOf(const QString &token)
{
    auto &device = m_devices[token];
    // The lookup above creates a blank record for a new token, and the empty id marks it as such.
    // The token therefore enters m_order once, and the member is looked up once and kept.
    if (device.id.isEmpty()) {
        m_order.append(token);
        device.id = newUuid();
        device.memberId = m_authenticate(token).value_or(QString());
    }
    return device.id;
}

void HistoryRelay::attach(QWebSocket *socket, const QString &token)
{
    deviceOf(token);
    // A later connection with the same token takes over as the socket that requests are sent to.
    m_devices[token].socket = socket;
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket, token](const QString &text) { relay(socket, token, text); });
}

void HistoryRelay::relay(QWebSocket *from, const QString &token, const QString &text)
{
    // Text that isn't a JSON object yields an empty frame, which is counted under an empty type.
    const auto frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = frame.value("type").toString();
    const QString requestId = frame.value("request_id").toString();
    ++m_received[type];
    if (type == "ping") {
        from->sendTextMessage(frameText({{"type", "pong"}}));
        return;
    }
    if (type == "request" || type == "file_request") {
        const QString memberId = m_devices.value(token).memberId;
        // Devices are keyed by token but the frame names a device id, so they are searched one by
        // one. The target must belong to the same member, have a live socket and not be the
        // sender.
        for (const auto &device : std::as_const(m_devices)) {
            if (device.id == frame.value("device_id").toString() && device.memberId == memberId && device.socket &&
                device.socket != from) {
                // Recorded before sending, so the answer can be matched. The pair of sockets is
                // what later decides who may answer and who receives it.
                m_requests.insert(requestId, Forwarded{.requester = from, .asked = device.socket});
                ++m_forwarded[type];
                device.socket->sendTextMessage(text);
                return;
            }
        }
        from->sendTextMessage(frameText({{"type", "error"}, {"request_id", requestId}, {"code", "peer_unavailable"}}));
        return;
    }
    // Another device knowing the request id can't answer in the asked one's place.
    const auto forwarded = m_requests.constFind(requestId);
    // An answer with an unknown request id, or from a socket that wasn't asked, is dropped without
    // an error frame.
    if (forwarded == m_requests.cend() || forwarded->asked != from)
        return;
    // Taking the entry out means one request gets one answer: a second frame with the same id
    // finds nothing and is dropped.
    const auto requester = m_requests.take(requestId).requester;
    // The pointer turns null once the requester's socket is destroyed. The answer is then lost,
    // and not counted as forwarded.
    if (requester) {
        ++m_forwarded[type];
        requester->sendTextMessage(text);
    }
}

QJsonObject HistoryRelay::devicesOf(const QString &callerToken) const
{
    const QString memberId = m_authenticate(callerToken).value_or(QString());
    QJsonArray items;
    // Walks m_order because a QHash has no dependable order of its own.
    for (const auto &token : m_order) {
        const Device device = m_devices.value(token);
        // Leaves out the caller's own device, other members' devices and those without a live
        // socket, so an enrolled device that is offline isn't listed.
        if (token == callerToken || device.memberId != memberId || !device.socket)
            continue;
        QJsonObject item{{"device_id", device.id}};
        if (!device.name.isEmpty())
            item.insert("name", device.name);
        items.append(item);
    }
    return {{"items", items}};
}

void HistoryRelay::requireReadable(const DomainCall &call) const
{
    // Until checkReads() has supplied a check, nothing is refused here.
    if (m_readCheck)
        m_readCheck(call.param("file"), call);
}

QJsonObject HistoryRelay::description(const DomainCall &call) const
{
    // Checked before the lookup, so a refused caller doesn't learn whether a description exists.
    requireReadable(call);
    const auto key = fileKey(call.param("file"), call.queryInteger("version").value_or(0),
                             call.request.queryValue("variant").value_or(QString()));
    if (!m_descriptions.contains(key))
        throw DomainRefusal::notFound("文件不存在");
    return m_descriptions.value(key);
}

} // namespace dravik::standin
