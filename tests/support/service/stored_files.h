// The stand-in's stored files: the one place that keeps the bytes of every version of every file, whether uploaded,
// put in the shared files or seeded by a test. Versions are served whole or in byte ranges under a strong etag, with
// HEAD, and the attachment sessions send a conversation's large files to an edge node. Tests can hold an answer back
// after a given byte, and reshape an answer before it goes out, to see what a broken or lying server does.
#pragma once

#include "support/service/domain_routes.h"

#include <QHash>

#include <functional>
#include <optional>

namespace dravik::standin {

class EdgeNode;

class StoredFiles {
public:
    // Changes an answer to the content of a file before it is sent.
    using Reshape = std::function<void(const HttpRequest &request, HttpResponse &response)>;

    void addRoutes(DomainRoutes &routes);
    // Asked before a file's record or content is given to a caller.
    void checkReads(DomainRoutes::FileReadCheck check) { m_readCheck = std::move(check); }

    // Stores one version; the newest version is the file's current one. `extra` goes into the file's record last.
    // A version told when it was made lists that time.
    void put(const QString &fileId, qint64 version, const QByteArray &bytes, const QJsonObject &extra = {},
             std::optional<QString> createdAt = std::nullopt);
    // Puts `extra` into the file's record, over what it had; a null value takes the key out.
    void describe(const QString &fileId, const QJsonObject &extra);
    // Stores every version of one file again under another id.
    void copy(const QString &fromId, const QString &toId);
    // Forgets the file with all its versions.
    void remove(const QString &fileId);
    // The file's record as GET /v1/files/{file} gives it.
    QJsonObject record(const QString &fileId) const;
    // The file's versions as GET /v1/files/{file}/versions lists them.
    QJsonObject versions(const QString &fileId) const;
    // 0 for a file that has none.
    qint64 latestVersion(const QString &fileId) const;
    QList<qint64> versionNumbers(const QString &fileId) const { return m_versions.value(fileId).keys(); }
    // The bytes of a version, of the newest when none is named; nothing for one that isn't stored.
    QByteArray bytes(const QString &fileId, std::optional<qint64> version = std::nullopt) const;
    // The strong etag under which a version is served.
    QByteArray etagOf(const QString &fileId, qint64 version) const;

    // With ranges off, a file is served whole, without "accept-ranges".
    void setRangesServed(bool served) { m_rangesServed = served; }
    // An answer that would reach past this byte of the file sends its head and the bytes before it, then nothing
    // more, as a network that stopped would. Nothing lifts it.
    void holdBackFrom(std::optional<qint64> offset) { m_holdBackFrom = offset; }
    void reshape(Reshape reshape) { m_reshape = std::move(reshape); }

    // Sessions for the conversation send its files of at least `minBytes` to the edge.
    void offerEdge(const QString &conversationId, EdgeNode &edge, qint64 minBytes = 0);

    // The answer to a GET or HEAD of a version's content, Range and If-Range honoured; 410 once the file's record
    // says it has expired.
    HttpResponse content(const HttpRequest &request, const QString &fileId, std::optional<qint64> version) const;

private:
    struct Edge {
        EdgeNode *node;
        qint64 minBytes;
    };

    struct Version {
        QByteArray bytes;
        QByteArray etag;
        std::optional<QString> createdAt;
    };

    // By file id, then by version.
    QHash<QString, QMap<qint64, Version>> m_versions;
    QHash<QString, QJsonObject> m_extras;
    QHash<QString, Edge> m_edges;
    bool m_rangesServed = true;
    std::optional<qint64> m_holdBackFrom;
    Reshape m_reshape;
    DomainRoutes::FileReadCheck m_readCheck;

    void requireReadable(const QString &fileId, const DomainCall &call) const;
};

} // namespace dravik::standin
