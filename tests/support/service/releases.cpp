/*
 * Keeps release notes and downloads in memory and answers each request from what is set at that
 * moment. The route handlers capture this object, so it must live as long as they can be called.
 * publishUpdate changes the archives and the manifest together, while setManifest and setArchive
 * each change one alone.
 */
#include "support/service/releases.h"

#include "base/digest.h"

namespace dravik::standin {
namespace {

const QString kManifestName = "desktop-manifest.json";

} // namespace

void Releases::addRoutes(DomainRoutes &routes, Server &server)
{
    routes.add("GET", "/releases", [this](const DomainCall &) { return reply(); });
    server.route("GET", "/downloads/{file}", [this](const HttpRequest &request) {
        const QString file = request.params.value("file");
        // The manifest is tried first, so an archive stored under its name is served only while no
        // manifest is set.
        if (file == kManifestName && m_manifest)
            return HttpResponse::json(*m_manifest);
        if (m_archives.contains(file))
            return HttpResponse::bytes(m_archives.value(file), "application/zip");
        return HttpResponse::error(404, "not_found", "Not found");
    });
}

QJsonObject Releases::reply() const
{
    if (m_reply)
        return *m_reply;
    return QJsonObject{{"schema_version", 1}, {"releases", m_releases}};
}

void Releases::addRelease(const QString &version, const QString &title, const QStringList &changes,
                          const QStringList &limitations, const QString &day, const QStringList &platforms)
{
    // Ids count up from "release-1" in the order of the calls.
    m_releases.append(QJsonObject{
        {"id", QString("release-%1").arg(++m_made)},
        {"version", version},
        {"title", title},
        {"platforms", QJsonArray::fromStringList(platforms)},
        {"published_at", day + "T08:00:00Z"},
        {"changes", QJsonArray::fromStringList(changes)},
        {"limitations", QJsonArray::fromStringList(limitations)},
    });
}

void Releases::publishUpdate(const QString &version, const QByteArray &archive)
{
    // Version "1.2.0" gives "velmaro-windows-1.2.0.zip"; archives published earlier stay
    // downloadable under their own names.
    const QString fileName = "velmaro-windows-" + version + ".zip";
    m_archives.insert(fileName, archive);
    m_manifest = QJsonObject{
        {"version", version},     {"filename", fileName},  {"sha256", sha256Hex(archive)},
        {"size", archive.size()}, {"platform", "windows"},
    };
}

} // namespace dravik::standin
