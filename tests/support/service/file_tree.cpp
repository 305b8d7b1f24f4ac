/*
 * Keeps folders and files as one flat list of nodes, where the tree exists only through each
 * node's parent id and conversation id. Route handlers first check the caller's access to the
 * entry and the destination, then change the nodes, and pass names, places and bytes on to the
 * stored files. An upload takes two steps: admitUpload() does the checking, and adoptUpload()
 * relies on it and checks nothing again. New nodes start without an organization, so the routes
 * that create them call own() before answering.
 */
#include "support/service/file_tree.h"

#include "base/clock.h"
#include "base/ids.h"
#include "base/time.h"
#include "support/service/stored_files.h"

namespace dravik::standin {
namespace {

// A missing key and an explicit null both come back as no value, which in a place means the root
// or no conversation. A caller that must tell the two apart has to look at the body itself.
std::optional<QString> nullableText(const QJsonObject &body, const char *key)
{
    const auto value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw DomainRefusal::badRequest(QString("%1 必须是文本").arg(key));
    return value.toString();
}

// Both ids must match, and two absent ids count as equal. That is how the entries at the root,
// which have no parent, are found.
bool samePlace(const FileTree::Place &a, const FileTree::Place &b)
{
    return a.conversationId == b.conversationId && a.parentId == b.parentId;
}

} // namespace

FileTree::FileTree(StoredFiles &stored, const Directory &directory, const Conversations &conversations)
    : m_stored(stored)
    , m_directory(directory)
    , m_conversations(conversations)
{
}

void FileTree::addRoutes(DomainRoutes &routes)
{
    routes.add("GET", "/files", [this](const DomainCall &call) {
        const Place place{call.request.queryValue("conversation_id"), call.request.queryValue("parent_id")};
        requireAccess(place, call);
        const QString organizationId = m_directory.organizationOf(call.callerId);
        QJsonArray items;
        for (const Node *listedNode : listed(place)) {
            // Outside conversations, the root entries of all organizations have the same place, so
            // the place alone doesn't separate them.
            if (visibleTo(*listedNode, organizationId))
                items.append(recordOf(*listedNode));
        }
        return QJsonObject{{"items", items}};
    });

    routes.add("POST", "/files/folders", [this](const DomainCall &call) {
        const QString name = call.text("name");
        if (name.trimmed().isEmpty())
            throw DomainRefusal::badRequest("名称不能为空");
        const Place place{call.optionalText("conversation_id"), call.optionalText("parent_id")};
        requireAccess(place, call);
        requireDestination(place, call);
        const auto id = addFolder(name, place);
        // A new folder has no organization and would be visible to all of them until this call.
        own(id, call);
        return recordOf(node(id));
    });

    routes.add("PATCH", "/files/{file}", [this](const DomainCall &call) {
        Node &changed = node(call.param("file"));
        requireEntry(changed, call);
        // A move never leaves the conversation; the whole change is checked before any of it applies.
        std::optional<Place> moved;
        // A missing "parent_id" leaves the entry where it is, while a null one moves it to the
        // root, so the key's presence is tested before its value is read.
        if (call.body.contains("parent_id")) {
            moved = Place{changed.place.conversationId, nullableText(call.body, "parent_id")};
            requireDestination(*moved, call, changed.id);
        }
        if (call.body.contains("name"))
            changed.name = call.text("name");
        // Children name their parent by id, so a moved folder's contents follow without being
        // touched. Their conversation ids stay right because the conversation is carried over
        // unchanged.
        if (moved)
            changed.place = *moved;
        // Done after both changes, so that the stored files get the new name and place together.
        // Folders have no stored bytes to describe.
        if (!changed.folder)
            describeStored(changed);
        return recordOf(changed);
    });

    routes.add("DELETE", "/files/{file}", [this](const DomainCall &call) {
        requireEntry(node(call.param("file")), call);
        removeWithin(call.param("file"));
        return QJsonObject{{"ok", true}};
    });

    routes.add("POST", "/files/{file}/copy", [this](const DomainCall &call) {
        // Taken by value, because copyInto() appends to m_nodes and that can move the nodes a
        // reference would point to.
        const Node source = node(call.param("file"));
        const Place destination{nullableText(call.body, "conversation_id"), nullableText(call.body, "parent_id")};
        requireEntry(source, call);
        requireAccess(destination, call);
        // Passing the source's id refuses a copy into the folder itself or below it. There
        // copyInto() would keep finding the folders it had just made and never finish.
        requireDestination(destination, call, source.id);
        const auto id = copyInto(source, destination);
        own(id, call);
        return recordOf(node(id));
    });
}

QString FileTree::addFolder(const QString &name, Place place)
{
    const QString id = newHexId(8);
    m_nodes.append({.id = id, .name = name, .folder = true, .place = std::move(place), .expired = false});
    return id;
}

QString FileTree::addFile(const QString &name, const QByteArray &bytes, Place place, std::optional<QDateTime> createdAt)
{
    const QString id = newHexId(8);
    m_nodes.append({.id = id, .name = name, .folder = false, .place = std::move(place), .expired = false});
    // The node has to be in the list already, because addVersion() looks it up to describe it.
    addVersion(id, bytes, std::move(createdAt));
    return id;
}

// Numbers run on from the latest stored version. The listener is told last, when the bytes and the
// description are both in place.
qint64 FileTree::addVersion(const QString &fileId, const QByteArray &bytes, std::optional<QDateTime> createdAt)
{
    const qint64 number = m_stored.latestVersion(fileId) + 1;
    m_stored.put(fileId, number, bytes, {}, formatTime(createdAt.value_or(now())));
    describeStored(node(fileId));
    tellStored(fileId, number);
    return number;
}

void FileTree::describeStored(const Node &file)
{
    // A file outside any conversation is described with an explicit null, whereas recordOf()
    // leaves the key out.
    const QJsonValue conversationId = file.place.conversationId ? QJsonValue(*file.place.conversationId) : QJsonValue();
    m_stored.describe(file.id, {{"name", file.name}, {"conversation_id", conversationId}, {"expired", file.expired}});
}

void FileTree::tellStored(const QString &fileId, qint64 version)
{
    // The listener is optional, and versions stored before it was set are not reported to it
    // later.
    if (m_versionStored)
        m_versionStored(fileId, version, m_stored.bytes(fileId, version));
}

void FileTree::setExpired(const QString &fileId, bool expired)
{
    Node &file = node(fileId);
    file.expired = expired;
    describeStored(file);
}

// An unknown id gives no value here, where node() would throw a refusal.
std::optional<QJsonObject> FileTree::entry(const QString &id) const
{
    for (const auto &candidate : m_nodes) {
        if (candidate.id == id)
            return recordOf(candidate);
    }
    return std::nullopt;
}

QStringList FileTree::names(Place place) const
{
    QStringList names;
    for (const Node *listedNode : listed(place))
        names.append(listedNode->name);
    return names;
}

// Throws for an unknown id, so callers use the result unchecked. The reference holds only until a
// node is added or removed.
FileTree::Node &FileTree::node(const QString &id)
{
    for (auto &candidate : m_nodes) {
        if (candidate.id == id)
            return candidate;
    }
    throw DomainRefusal::notFound("文件不存在");
}

void FileTree::giveUnownedTo(const QString &organizationId)
{
    for (auto &candidate : m_nodes) {
        if (!candidate.organizationId)
            candidate.organizationId = organizationId;
    }
}

bool FileTree::visibleTo(const Node &entry, const QString &organizationId)
{
    return !entry.organizationId || *entry.organizationId == organizationId;
}

void FileTree::requireReadable(const QString &fileId, const DomainCall &call) const
{
    const auto found = std::ranges::find(m_nodes, fileId, &Node::id);
    // An id that has no node is let through, so this check doesn't report a missing file.
    if (found == m_nodes.cend())
        return;
    if (!visibleTo(*found, m_directory.organizationOf(call.callerId)))
        throw DomainRefusal::notFound("文件不存在");
    // A conversation's file is for its members. A forwarded attachment keeps its id in the conversation it reaches,
    // so whoever sees a message that names the file may read it too.
    const auto &conversationId = found->place.conversationId;
    // Being a member or seeing a message with the file is enough. Only when both fail is
    // requireMember() called, to make the refusal.
    if (conversationId && !m_conversations.isMember(*conversationId, call.callerId) &&
        !m_conversations.showsFile(call.callerId, fileId))
        m_conversations.requireMember(*conversationId, call.callerId);
}

// A place without a conversation passes here; the organization is checked separately in
// requireEntry().
void FileTree::requireAccess(const Place &place, const DomainCall &call) const
{
    if (place.conversationId)
        m_conversations.requireMember(*place.conversationId, call.callerId);
}

void FileTree::requireEntry(const Node &entry, const DomainCall &call) const
{
    // Another organization's entry is as unknown as one that never was.
    if (!visibleTo(entry, m_directory.organizationOf(call.callerId)))
        throw DomainRefusal::notFound("文件不存在");
    requireAccess(entry.place, call);
}

void FileTree::requireDestination(const Place &place, const DomainCall &call, const std::optional<QString> &entryId)
{
    // Walking up from the destination must reach the root without passing the entry itself.
    for (auto folderId = place.parentId; folderId; folderId = node(*folderId).place.parentId) {
        const Node &folder = node(*folderId);
        requireEntry(folder, call);
        // Without an entry id, as for a new folder or an upload, the last comparison is false for
        // every folder.
        if (!folder.folder || folder.place.conversationId != place.conversationId || folder.id == entryId)
            throw DomainRefusal::badRequest("不能移动到这里");
    }
}

void FileTree::own(const QString &id, const DomainCall &call)
{
    // Replaces any organization already set, which matters for copied files, since they start with
    // the source's.
    node(id).organizationId = m_directory.organizationOf(call.callerId);
    for (const Node *child : listed({node(id).place.conversationId, id}))
        own(child->id, call);
}

QJsonObject FileTree::recordOf(const Node &node) const
{
    QJsonObject record{{"id", node.id}, {"name", node.name}, {"is_folder", node.folder}};
    if (node.place.conversationId)
        record.insert("conversation_id", *node.place.conversationId);
    if (node.place.parentId)
        record.insert("parent_id", *node.place.parentId);
    // Folders carry none of these fields, so their absence doesn't mean a size of zero.
    if (!node.folder) {
        record.insert("size", m_stored.bytes(node.id).size());
        record.insert("version", m_stored.latestVersion(node.id));
        record.insert("expired", node.expired);
    }
    return record;
}

QList<const FileTree::Node *> FileTree::listed(const Place &place) const
{
    QList<const Node *> listed;
    for (const auto &candidate : m_nodes) {
        if (samePlace(candidate.place, place))
            listed.append(&candidate);
    }
    return listed;
}

QString FileTree::copyInto(const Node &source, Place place)
{
    if (source.folder) {
        const QString id = addFolder(source.name, place);
        for (const Node *child : listed({source.place.conversationId, source.id}))
            copyInto(Node(*child), {place.conversationId, id});
        return id;
    }
    const QString id = newHexId(8);
    // Copying the whole node keeps the name and the expired mark; only the id and the place are
    // replaced.
    Node copy = source;
    copy.id = id;
    copy.place = std::move(place);
    m_nodes.append(copy);
    m_stored.copy(source.id, id);
    describeStored(copy);
    // The versions were copied without going through addVersion(), so the listener is told of each
    // one here under the new id.
    for (const qint64 version : m_stored.versionNumbers(id))
        tellStored(id, version);
    return id;
}

void FileTree::removeWithin(const QString &id)
{
    // The ids are gathered first because the recursive calls take nodes out of m_nodes, which must
    // not happen while it is being walked.
    QStringList children;
    for (const auto &candidate : m_nodes) {
        if (candidate.place.parentId == id)
            children.append(candidate.id);
    }
    for (const auto &child : children)
        removeWithin(child);
    // The id is read while nodes are being erased, so callers must not pass a reference to a
    // node's own id.
    m_nodes.removeIf([&id](const Node &candidate) { return candidate.id == id; });
    m_stored.remove(id);
}

FileTree::Place FileTree::placeOf(const UploadForm &form)
{
    return Place{form.field("conversation_id"), form.field("parent_id")};
}

void FileTree::admitUpload(const UploadForm &form, const DomainCall &call)
{
    const Place place = placeOf(form);
    // The place in the form is checked even when "file_id" is given, although a new version leaves
    // the file where it is.
    requireAccess(place, call);
    requireDestination(place, call);
    if (const auto fileId = form.field("file_id")) {
        const Node &file = node(*fileId);
        if (file.folder)
            throw DomainRefusal::badRequest("文件夹没有版本");
        requireEntry(file, call);
    }
}

QJsonObject FileTree::adoptUpload(const UploadForm &form, const DomainCall &call, const QJsonObject &uploaded)
{
    // A new version keeps the file's name, place and organization; the form's file name is not
    // used.
    if (const auto fileId = form.field("file_id")) {
        addVersion(*fileId, form.file.body);
        return recordOf(node(*fileId));
    }
    const QString id = uploaded.value("id").toString();
    m_nodes.append({.id = id, .name = form.fileName(), .folder = false, .place = placeOf(form), .expired = false});
    // Ownership is set before the version is stored, so the listener runs when the file already
    // belongs to the caller's organization.
    own(id, call);
    addVersion(id, form.file.body);
    if (uploaded.contains("media"))
        m_stored.describe(id, {{"media", uploaded.value("media")}});
    return uploaded;
}

} // namespace dravik::standin
