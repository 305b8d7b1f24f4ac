/*
 * Wraps the service's file calls in small coroutines, one request each, and sorts the entries they
 * list. A caller gets its client from requireApi and passes it on. Nothing is caught here, so a
 * failed request reaches whoever awaits the task.
 */
#include "ui/files/file_requests.h"

#include "base/errors.h"
#include "core/api/api.h"
#include "core/state/app_state.h"

#include <algorithm>

namespace dravik {
namespace {

// An absent id is left out of the query altogether rather than sent as an empty value.
ApiQuery placeQuery(const std::optional<QString> &conversationId, const std::optional<QString> &parentId)
{
    ApiQuery query;
    if (conversationId)
        query.append({"conversation_id", *conversationId});
    if (parentId)
        query.append({"parent_id", *parentId});
    return query;
}

} // namespace

// Throws instead of returning null, so callers can use the client without a check.
std::shared_ptr<Api> requireApi(const AppState &state)
{
    if (!state.api())
        throw StateError("未登录");
    return state.api();
}

// The arguments are taken by value because a coroutine may outlive its caller's variables;
// references could dangle after the first suspension.
Task<QList<FileRecord>> listFolder(std::shared_ptr<Api> api, std::optional<QString> conversationId,
                                   std::optional<QString> parentId)
{
    co_return co_await api->list<FileRecord>(ApiPath("files"), placeQuery(conversationId, parentId));
}

Task<QList<FileVersionRecord>> listVersions(std::shared_ptr<Api> api, QString fileId)
{
    co_return co_await api->list<FileVersionRecord>(ApiPath("files") / fileId / "versions");
}

Task<> createFolder(std::shared_ptr<Api> api, QString name, std::optional<QString> conversationId,
                    std::optional<QString> parentId)
{
    OrderedJson body{{"name", name}};
    body.setIfPresent("conversation_id", conversationId);
    body.setIfPresent("parent_id", parentId);
    co_await api->request("POST", ApiPath("files/folders"), body);
}

Task<> renameEntry(std::shared_ptr<Api> api, QString id, QString name)
{
    co_await api->request("PATCH", ApiPath("files") / id, OrderedJson{{"name", name}});
}

Task<> moveEntry(std::shared_ptr<Api> api, QString id, std::optional<QString> parentId)
{
    // The optional itself is passed here, none included, unlike in createFolder, which goes
    // through setIfPresent.
    co_await api->request("PATCH", ApiPath("files") / id, OrderedJson{{"parent_id", parentId}});
}

Task<> copyEntry(std::shared_ptr<Api> api, QString id, QJsonObject destination)
{
    co_await api->request("POST", ApiPath("files") / id / "copy", OrderedJson(destination));
}

Task<> deleteEntry(std::shared_ptr<Api> api, QString id)
{
    co_await api->request("DELETE", ApiPath("files") / id);
}

void sortEntries(QList<FileRecord> &entries)
{
    std::sort(entries.begin(), entries.end(), [](const FileRecord &a, const FileRecord &b) {
        // Folders come first whatever their names: folder "b" stands before file "a".
        if (a.isFolder() != b.isFolder())
            return a.isFolder();
        // Compares character codes, not the order of a language, so "Zoo" comes before "apple".
        // Entries of the same kind and name may end up in either order, as std::sort is not
        // stable.
        return QStringView(a.name()).compare(QStringView(b.name()), Qt::CaseSensitive) < 0;
    });
}

} // namespace dravik
