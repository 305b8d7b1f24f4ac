// The stand-in's shared files as the files page sees them: folders and files of the organization or of one
// conversation, each under a parent folder or at the root. Uploads land here; the versions and their bytes are the
// stored files', so that what was uploaded can be downloaded again. An organization's files are only for its
// members and a conversation's only for the conversation's; no entry moves or is copied into a place that doesn't
// exist or into itself.
#pragma once

#include "support/service/conversations.h"
#include "support/service/directory.h"
#include "support/service/domain_routes.h"
#include "support/service/upload_form.h"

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

    // Everything but POST /files, which is the service's own; it hands each upload on to adoptUpload().
    void addRoutes(DomainRoutes &routes);
    // Refuses, before anything is stored, an upload into a place or onto a file that the caller may not write to.
    void admitUpload(const UploadForm &form, const DomainCall &call);
    // Puts the uploaded file into its place under the id it was given, or, with a "file_id", adds a version to that
    // file. Returns the record the upload answers with.
    QJsonObject adoptUpload(const UploadForm &form, const DomainCall &call, const QJsonObject &uploaded);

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
    struct Node {
        QString id;
        QString name;
        bool folder = false;
        Place place;
        bool expired = false;
        std::optional<QString> organizationId = std::nullopt;
    };

    StoredFiles &m_stored;
    const Directory &m_directory;
    const Conversations &m_conversations;
    VersionStored m_versionStored;
    // In the order of creation.
    QList<Node> m_nodes;

    Node &node(const QString &id);
    static bool visibleTo(const Node &entry, const QString &organizationId);
    void requireAccess(const Place &place, const DomainCall &call) const;
    void requireEntry(const Node &entry, const DomainCall &call) const;
    // A place to put `entryId` into: the conversation's root, or a folder of that conversation outside the entry.
    void requireDestination(const Place &place, const DomainCall &call, const std::optional<QString> &entryId = {});
    // Gives the entry, and everything inside it, to the caller's organization.
    void own(const QString &id, const DomainCall &call);
    static Place placeOf(const UploadForm &form);
    // Tells the stored files what the file's record says of its name, place and expiry.
    void describeStored(const Node &file);
    void tellStored(const QString &fileId, qint64 version);
    QJsonObject recordOf(const Node &node) const;
    QList<const Node *> listed(const Place &place) const;
    QString copyInto(const Node &source, Place place);
    void removeWithin(const QString &id);
};

} // namespace dravik::standin
