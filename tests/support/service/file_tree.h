// The stand-in's shared files as the files page sees them: folders and files of the organization or of one
// conversation, each under a parent folder or at the root, with their versions. Uploads land here and their bytes in
// the stored files, so that what was uploaded can be downloaded again. An organization's files are only for its
// members and a conversation's only for the conversation's; no entry moves or is copied into a place that doesn't
// exist or into itself.
#pragma once

#include "support/service/conversations.h"
#include "support/service/directory.h"
#include "support/service/domain_routes.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>

#include <functional>
#include <optional>

namespace dravik::standin {

class StoredFiles;

class FileTree {
public:
    FileTree(StoredFiles &stored, const Directory &directory, const Conversations &conversations);

    // Everything but POST /files, which the uploads own; they hand each upload on to adoptUpload().
    void addRoutes(DomainRoutes &routes);
    // Refuses, before anything is stored, an upload into a place or onto a file that the caller may not write to.
    void admitUpload(const DomainCall &call);
    // Puts the uploaded file into its place under the id it was given, or, with a "file_id", adds a version to that
    // file. Returns the record the upload answers with; an upload repeated with its "upload_request_id" changes
    // nothing and gets the first answer again.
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
    // Entries put in here belong to no organization, and every organization sees them, until given to one.
    void giveUnownedTo(const QString &organizationId);
    // Hears every version stored, so that the history archive's descriptions know it too.
    using VersionStored = std::function<void(const QString &fileId, qint64 version, const QByteArray &bytes)>;
    void onVersionStored(VersionStored listener) { m_versionStored = std::move(listener); }

    // Refuses a caller of another organization what it reads of an entry by its id.
    void requireReadable(const QString &fileId, const DomainCall &call) const;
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
        std::optional<QString> organizationId = std::nullopt;
    };

    struct Upload {
        Place place;
        std::optional<QString> fileId;
        std::optional<QString> requestId;
        std::optional<FormPart> file;
    };

    StoredFiles &m_stored;
    const Directory &m_directory;
    const Conversations &m_conversations;
    VersionStored m_versionStored;
    // In the order of creation.
    QList<Node> m_nodes;
    // The answers to uploads by their request ids.
    QHash<QString, QJsonObject> m_answered;

    Node &node(const QString &id);
    static bool visibleTo(const Node &entry, const QString &organizationId);
    void requireAccess(const Place &place, const DomainCall &call) const;
    void requireEntry(const Node &entry, const DomainCall &call) const;
    // A place to put `entryId` into: the conversation's root, or a folder of that conversation outside the entry.
    void requireDestination(const Place &place, const DomainCall &call, const std::optional<QString> &entryId = {});
    // Gives the entry, and everything inside it, to the caller's organization.
    void own(const QString &id, const DomainCall &call);
    static Upload uploadOf(const DomainCall &call);
    QJsonObject putInPlace(const Upload &upload, const DomainCall &call, const QJsonObject &uploaded);
    QJsonObject recordOf(const Node &node) const;
    QList<const Node *> listed(const Place &place) const;
    QString copyInto(const Node &source, Place place);
    void removeWithin(const QString &id);
};

} // namespace dravik::standin
