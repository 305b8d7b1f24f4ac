/*
 * Keeps each file's versions in a map sorted by number, whose last key is the current version, and
 * the other fields of its record in a separate hash that all versions share. The routes ask the
 * read check first and then call the same const methods that tests call directly, which skip the
 * check. Content is answered in steps: choose the version, narrow it to a range, write the head,
 * cut the body where an answer is held back, and let the reshape hook change the result last.
 */
#include "support/service/stored_files.h"

#include "base/clock.h"
#include "base/digest.h"
#include "base/time.h"
#include "support/service/edge_node.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace dravik::standin {
namespace {

constexpr auto kSessionLifetime = 10min;

// "bytes=a-b", both given.
std::optional<std::pair<qint64, qint64>> parseRange(const QByteArray &header)
{
    // Anchored at both ends, so "bytes=5-", "bytes=-5" and lists such as "bytes=0-1,4-5" do not
    // match and count as no range.
    static const QRegularExpression pattern("\\Abytes=(\\d+)-(\\d+)\\z");
    const auto match = pattern.match(QString::fromLatin1(header));
    if (!match.hasMatch())
        return std::nullopt;
    return std::pair(match.captured(1).toLongLong(), match.captured(2).toLongLong());
}

} // namespace

void StoredFiles::addRoutes(DomainRoutes &routes)
{
    // Raw, because content() gives a finished HttpResponse with its own status and headers, where
    // the other routes return JSON objects.
    routes.addRaw("GET", "/files/{file}/content", [this](const DomainCall &call) {
        requireReadable(call.param("file"), call);
        return content(call.request, call.param("file"), call.queryInteger("version"));
    });

    routes.add("GET", "/files/{file}", [this](const DomainCall &call) {
        requireReadable(call.param("file"), call);
        return record(call.param("file"));
    });

    routes.add("GET", "/files/{file}/versions", [this](const DomainCall &call) {
        requireReadable(call.param("file"), call);
        return versions(call.param("file"));
    });

    routes.add("POST", "/attachment-sessions", [this](const DomainCall &call) {
        const QString conversationId = call.text("conversation_id");
        // Checked first because operator[] on this hash, which is not const here, would insert an
        // Edge with a null node.
        if (!m_edges.contains(conversationId))
            throw DomainRefusal::notFound("此会话没有附件传输节点");
        const Edge &edge = m_edges[conversationId];
        return QJsonObject{
            {"conversation_id", conversationId},
            {"base_url", edge.node->address() + "/"},
            {"token", edge.node->token()},
            {"min_bytes", edge.minBytes},
            {"expires_at", formatTime(now().addSecs(std::chrono::seconds(kSessionLifetime).count()))},
        };
    });
}

void StoredFiles::requireReadable(const QString &fileId, const DomainCall &call) const
{
    // Without a check every read passes. Nothing is returned, so a check can refuse only by
    // throwing.
    if (m_readCheck)
        m_readCheck(fileId, call);
}

void StoredFiles::put(const QString &fileId, qint64 version, const QByteArray &bytes, const QJsonObject &extra,
                      std::optional<QString> createdAt)
{
    // Hashed once here rather than at each request, which for a large file would cost more than the transfer.
    const QByteArray etag = '"' + sha256Hex(bytes).toLatin1() + '"';
    // Storing a version number again replaces its bytes, etag and time.
    m_versions[fileId].insert(version, Version{.bytes = bytes, .etag = etag, .createdAt = std::move(createdAt)});
    describe(fileId, extra);
}

void StoredFiles::describe(const QString &fileId, const QJsonObject &extra)
{
    // Creates the entry when there is none, so a file can be described before its first version is
    // put.
    QJsonObject &kept = m_extras[fileId];
    for (auto field = extra.begin(); field != extra.end(); ++field) {
        // {"a": 1, "b": 2} described with {"a": null, "c": 3} becomes {"b": 2, "c": 3}.
        if (field.value().isNull())
            kept.remove(field.key());
        else
            kept.insert(field.key(), field.value());
    }
}

void StoredFiles::copy(const QString &fromId, const QString &toId)
{
    m_versions.insert(toId, m_versions.value(fromId));
    m_extras.insert(toId, m_extras.value(fromId));
}

void StoredFiles::remove(const QString &fileId)
{
    // Both entries must go: a later file with the same id would otherwise inherit old fields, such
    // as "expired".
    m_versions.remove(fileId);
    m_extras.remove(fileId);
}

QJsonObject StoredFiles::record(const QString &fileId) const
{
    if (!m_versions.contains(fileId))
        throw DomainRefusal::notFound("文件不存在");
    const auto &versions = m_versions[fileId];
    QJsonObject record{
        {"id", fileId},
        {"name", fileId},
        {"version", versions.lastKey()},
        {"size", versions.last().bytes.size()},
    };
    // Inserted last, so these replace the defaults above; the name is the id until a "name" is
    // described.
    const QJsonObject extra = m_extras.value(fileId);
    for (auto field = extra.begin(); field != extra.end(); ++field)
        record.insert(field.key(), field.value());
    return record;
}

QJsonObject StoredFiles::versions(const QString &fileId) const
{
    if (!m_versions.contains(fileId))
        throw DomainRefusal::notFound("文件不存在");
    QJsonArray items;
    const auto &stored = m_versions[fileId];
    for (auto version = stored.begin(); version != stored.end(); ++version) {
        QJsonObject item{{"version", version.key()}, {"size", version->bytes.size()}};
        if (version->createdAt)
            item.insert("created_at", *version->createdAt);
        items.append(item);
    }
    return QJsonObject{{"items", items}};
}

qint64 StoredFiles::latestVersion(const QString &fileId) const
{
    // The newest is the highest number, not the last one put: after 3 and then 2, it is 3.
    const auto versions = m_versions.value(fileId);
    return versions.isEmpty() ? 0 : versions.lastKey();
}

QByteArray StoredFiles::bytes(const QString &fileId, std::optional<qint64> version) const
{
    return m_versions.value(fileId).value(version.value_or(latestVersion(fileId))).bytes;
}

QByteArray StoredFiles::etagOf(const QString &fileId, qint64 version) const
{
    return m_versions.value(fileId).value(version).etag;
}

void StoredFiles::offerEdge(const QString &conversationId, EdgeNode &edge, qint64 minBytes)
{
    // The node is kept as a bare pointer and must outlive the sessions asked for; a second offer
    // for the conversation replaces the first.
    m_edges.insert(conversationId, Edge{.node = &edge, .minBytes = minBytes});
}

HttpResponse StoredFiles::content(const HttpRequest &request, const QString &fileId,
                                  std::optional<qint64> version) const
{
    const auto versions = m_versions.value(fileId);
    if (versions.isEmpty() || (version && !versions.contains(*version)))
        return DomainRefusal::notFound("文件不存在").response();
    // The service no longer holds what has expired.
    if (m_extras.value(fileId).value("expired") == QJsonValue(true))
        return DomainRefusal(410, "file_expired", "文件已过期").response();
    const qint64 chosen = version.value_or(versions.lastKey());
    const Version stored = versions.value(chosen);
    const QByteArray &bytes = stored.bytes;
    const QByteArray &etag = stored.etag;
    const qint64 total = bytes.size();

    qint64 start = 0;
    qint64 end = total - 1;
    int status = 200;
    const auto range = parseRange(request.header("range").value_or(QByteArray()));
    const auto ifRange = request.header("if-range");
    // An If-Range with another etag gets the whole file with 200, so a client never joins bytes of
    // two versions.
    if (m_rangesServed && range && (!ifRange || *ifRange == etag)) {
        if (range->first > range->second || range->second >= total)
            return HttpResponse::empty(416).withHeader("Content-Range", "bytes */" + QByteArray::number(total));
        std::tie(start, end) = *range;
        status = 206;
    }

    // 4-9 gives 6; an empty file has end -1 and so gives 0.
    const qint64 length = end - start + 1;
    HttpResponse response = HttpResponse::bytes({}, "application/octet-stream", status);
    response.withHeader("ETag", etag).withHeader("Content-Length", QByteArray::number(length));
    if (m_rangesServed)
        response.withHeader("Accept-Ranges", "bytes");
    if (status == 206) {
        response.withHeader("Content-Range", "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) +
                                                 '/' + QByteArray::number(total));
    }
    if (request.method != "HEAD") {
        // Content-Length keeps the full length even when less is sent. For 4-9 held back from 6,
        // the head says 6 bytes but only bytes 4 and 5 follow. A range that starts at 6 or later
        // is sent whole, so a resumed transfer gets past the stop.
        qint64 sent = length;
        if (m_holdBackFrom && *m_holdBackFrom > start && *m_holdBackFrom <= end)
            sent = *m_holdBackFrom - start;
        response.body = bytes.mid(start, sent);
    }
    // The refusals above return earlier, so the hook sees only 200 and 206 answers.
    if (m_reshape)
        m_reshape(request, response);
    return response;
}

} // namespace dravik::standin
