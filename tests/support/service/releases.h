// The service's release notes and its public download area: the published notes of every platform, and the
// desktop manifest with the archives it names, which anybody may fetch without a token.
#pragma once

#include "support/service/domain_routes.h"

#include <QHash>
#include <QJsonArray>

#include <optional>

namespace dravik::standin {

class Releases {
public:
    // GET /releases, and the public GET /downloads/{file} beside "/v1".
    void addRoutes(DomainRoutes &routes, Server &server);

    // A release for the given platforms, published on the day given (2026-03-01).
    void addRelease(const QString &version, const QString &title, const QStringList &changes,
                    const QStringList &limitations = {}, const QString &day = "2026-03-01",
                    const QStringList &platforms = {"windows"});
    // The reply of GET /releases as a test writes it, replacing the published list.
    void setReply(QJsonObject reply) { m_reply = std::move(reply); }
    // What GET /releases answers now.
    QJsonObject reply() const;

    // Publishes the archive as the current desktop build, with its true size and digest in the manifest.
    void publishUpdate(const QString &version, const QByteArray &archive);
    // The manifest as a test writes it; none makes the manifest unknown (404).
    void setManifest(std::optional<QJsonObject> manifest) { m_manifest = std::move(manifest); }
    const std::optional<QJsonObject> &manifest() const { return m_manifest; }
    // Serves these bytes under the file name, whatever the manifest says.
    void setArchive(const QString &fileName, const QByteArray &bytes) { m_archives.insert(fileName, bytes); }

private:
    QJsonArray m_releases;
    std::optional<QJsonObject> m_reply;
    std::optional<QJsonObject> m_manifest;
    QHash<QString, QByteArray> m_archives;
    int m_made = 0;
};

} // namespace dravik::standin
