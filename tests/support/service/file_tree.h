// The stand-in's shared files as the files page sees them: folders and files of the organization or of one
// conversation, each under a parent folder or at the root, with their versions. Uploads land here and their bytes in
// the stored files, so that what was uploaded can be downloaded again.
#pragma once

#include "support/service/domain_routes.h"

#include <QDateTime>
#include <QJsonArray>

#include <functional>
#include <optional>

namespace dravik::standin {

class StoredFiles;

class FileTree {
public:
    explicit FileTree(StoredFiles &stored);

    // Everything but POST /files, which the uploads own; they hand each upload on to adoptUpload().
    void addRoutes(DomainRoutes &routes);
    // Puts the uploaded file into its place under the id it was given, or, with a "file_id", adds a version to that
    // file. Returns the record the upload answers with.
    QJsonObject adoptUpload(const DomainCall &call, const QJsonObject &uploaded);

    struct Place {
        std::optional<QString> conversationId;
        std::optional<QString> parentId;
    };

    // Returns the new entry's id.
    QString addFolder(const QString &name, Place place = {});
    QString addFile(const QString &name, const QByteArray &bytes, Place place = {},
                    std::optional<QDateTime> createdAt = {});
    // A new version of the file, which becomes its current one; returns its number. It is made now unless told when.
    qint64 addVersion(const QString &fileId, const QByteArray &bytes, std::optional<QDateTime> createdAt = {});
    void setExpired(const QString &fileId, bool expired);
    // Hears every version stored, so that the history archive's descriptions know it too.
    using VersionStored = std::function<void(const QString &fileId, qint64 version, const QByteArray &bytes)>;
    void onVersionStored(VersionStored listener) { m_versionStored = std::move(listener); }

    // The entry's record as the listing gives it; nothing once it is gone.
    std::optional<QJsonObject> entry(const QString &id) const;
    // The names in a place, in the order of creation.
    QStringList names(Place place) const;

private:
    struct Version {
        qint64 number;
        QByteArray bytes;
        QString createdAt;
    };

    struct Node {
        QString id;
        QString name;
        bool folder = false;
        Place place;
        bool expired = false;
        QList<Version> versions;
    };

    StoredFiles &m_stored;
    VersionStored m_versionStored;
    // In the order of creation.
    QList<Node> m_nodes;

    Node &node(const QString &id);
    QJsonObject recordOf(const Node &node) const;
    QList<const Node *> listed(const Place &place) const;
    QString copyInto(const Node &source, Place place);
    void removeWithin(const QString &id);
};

} // namespace dravik::standin
