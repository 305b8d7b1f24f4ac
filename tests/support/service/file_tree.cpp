#include "support/service/file_tree.h"

#include "base/clock.h"
#include "base/ids.h"
#include "base/time.h"
#include "support/service/stored_files.h"

namespace dravik::standin {
namespace {

std::optional<QString> nullableText(const QJsonObject &body, const char *key)
{
    const auto value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw DomainRefusal::badRequest(QString("%1 必须是文本").arg(key));
    return value.toString();
}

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
        own(id, call);
        return recordOf(node(id));
    });

    routes.add("PATCH", "/files/{file}", [this](const DomainCall &call) {
        Node &changed = node(call.param("file"));
        requireEntry(changed, call);
        // A move never leaves the conversation; the whole change is checked before any of it applies.
        std::optional<Place> moved;
        if (call.body.contains("parent_id")) {
            moved = Place{changed.place.conversationId, nullableText(call.body, "parent_id")};
            requireDestination(*moved, call, changed.id);
        }
        if (call.body.contains("name"))
            changed.name = call.text("name");
        if (moved)
            changed.place = *moved;
        return recordOf(changed);
    });

    routes.add("DELETE", "/files/{file}", [this](const DomainCall &call) {
        requireEntry(node(call.param("file")), call);
        removeWithin(call.param("file"));
        return QJsonObject{{"ok", true}};
    });

    routes.add("POST", "/files/{file}/copy", [this](const DomainCall &call) {
        const Node source = node(call.param("file"));
        const Place destination{nullableText(call.body, "conversation_id"), nullableText(call.body, "parent_id")};
        requireEntry(source, call);
        requireAccess(destination, call);
        requireDestination(destination, call, source.id);
        const auto id = copyInto(source, destination);
        own(id, call);
        return recordOf(node(id));
    });

    // Files that tests put straight into the stored files have no place in the tree, but versions all the same.
    routes.add("GET", "/files/{file}/versions", [this](const DomainCall &call) {
        const QString fileId = call.param("file");
        if (std::ranges::none_of(m_nodes, [&](const Node &candidate) { return candidate.id == fileId; }))
            return m_stored.versions(fileId);
        requireReadable(fileId, call);
        QJsonArray items;
        for (const auto &version : node(fileId).versions) {
            items.append(QJsonObject{
                {"version", version.number}, {"size", version.bytes.size()}, {"created_at", version.createdAt}});
        }
        return QJsonObject{{"items", items}};
    });
}

QString FileTree::addFolder(const QString &name, Place place)
{
    const QString id = newHexId(8);
    m_nodes.append(
        {.id = id, .name = name, .folder = true, .place = std::move(place), .expired = false, .versions = {}});
    return id;
}

QString FileTree::addFile(const QString &name, const QByteArray &bytes, Place place, std::optional<QDateTime> createdAt)
{
    const QString id = newHexId(8);
    m_nodes.append(
        {.id = id, .name = name, .folder = false, .place = std::move(place), .expired = false, .versions = {}});
    addVersion(id, bytes, std::move(createdAt));
    return id;
}

qint64 FileTree::addVersion(const QString &fileId, const QByteArray &bytes, std::optional<QDateTime> createdAt)
{
    Node &file = node(fileId);
    const qint64 number = file.versions.isEmpty() ? 1 : file.versions.last().number + 1;
    file.versions.append({.number = number, .bytes = bytes, .createdAt = formatTime(createdAt.value_or(now()))});
    m_stored.put(fileId, number, bytes, {{"name", file.name}});
    if (m_versionStored)
        m_versionStored(fileId, number, bytes);
    return number;
}

void FileTree::setExpired(const QString &fileId, bool expired)
{
    node(fileId).expired = expired;
}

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
    // A forwarded attachment keeps its id in the conversation it reaches, so reading asks only for the organization.
    for (const auto &candidate : m_nodes) {
        if (candidate.id == fileId && !visibleTo(candidate, m_directory.organizationOf(call.callerId)))
            throw DomainRefusal::notFound("文件不存在");
    }
}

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
        if (!folder.folder || folder.place.conversationId != place.conversationId || folder.id == entryId)
            throw DomainRefusal::badRequest("不能移动到这里");
    }
}

void FileTree::own(const QString &id, const DomainCall &call)
{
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
    if (!node.folder) {
        record.insert("size", node.versions.last().bytes.size());
        record.insert("version", node.versions.last().number);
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
    Node copy = source;
    copy.id = id;
    copy.place = std::move(place);
    m_nodes.append(copy);
    for (const auto &version : copy.versions) {
        m_stored.put(id, version.number, version.bytes, {{"name", copy.name}});
        if (m_versionStored)
            m_versionStored(id, version.number, version.bytes);
    }
    return id;
}

void FileTree::removeWithin(const QString &id)
{
    QStringList children;
    for (const auto &candidate : m_nodes) {
        if (candidate.place.parentId == id)
            children.append(candidate.id);
    }
    for (const auto &child : children)
        removeWithin(child);
    m_nodes.removeIf([&id](const Node &candidate) { return candidate.id == id; });
}

FileTree::Upload FileTree::uploadOf(const DomainCall &call)
{
    Upload upload;
    for (const auto &part : call.request.formParts()) {
        if (part.fileName)
            upload.file = part;
        else if (part.name == "conversation_id")
            upload.place.conversationId = QString::fromUtf8(part.body);
        else if (part.name == "parent_id")
            upload.place.parentId = QString::fromUtf8(part.body);
        else if (part.name == "file_id")
            upload.fileId = QString::fromUtf8(part.body);
        else if (part.name == "upload_request_id")
            upload.requestId = QString::fromUtf8(part.body);
    }
    return upload;
}

void FileTree::admitUpload(const DomainCall &call)
{
    const Upload upload = uploadOf(call);
    requireAccess(upload.place, call);
    requireDestination(upload.place, call);
    if (upload.fileId) {
        const Node &file = node(*upload.fileId);
        if (file.folder)
            throw DomainRefusal::badRequest("文件夹没有版本");
        requireEntry(file, call);
    }
}

QJsonObject FileTree::adoptUpload(const DomainCall &call, const QJsonObject &uploaded)
{
    const Upload upload = uploadOf(call);
    if (upload.requestId && m_answered.contains(*upload.requestId))
        return m_answered.value(*upload.requestId);
    const QJsonObject answer = putInPlace(upload, call, uploaded);
    if (upload.requestId)
        m_answered.insert(*upload.requestId, answer);
    return answer;
}

QJsonObject FileTree::putInPlace(const Upload &upload, const DomainCall &call, const QJsonObject &uploaded)
{
    if (!upload.file)
        return uploaded;
    if (upload.fileId) {
        addVersion(*upload.fileId, upload.file->body);
        return recordOf(node(*upload.fileId));
    }
    const QString id = uploaded.value("id").toString();
    m_nodes.append({.id = id,
                    .name = *upload.file->fileName,
                    .folder = false,
                    .place = upload.place,
                    .expired = false,
                    .versions = {}});
    own(id, call);
    addVersion(id, upload.file->body);
    return uploaded;
}

} // namespace dravik::standin
