// The service's shared-files requests that the files page and the folder picker make, each through the session's
// client as it is at the moment of the call.
#pragma once

#include "base/json.h"
#include "base/task.h"
#include "core/records/file_record.h"

#include <memory>
#include <optional>

namespace dravik {

class Api;
class AppState;

// The signed-in session's client; a StateError when there is none.
std::shared_ptr<Api> requireApi(const AppState &state);

// The entries of one folder, in the service's order.
Task<QList<FileRecord>> listFolder(std::shared_ptr<Api> api, std::optional<QString> conversationId,
                                   std::optional<QString> parentId);
Task<QList<FileVersionRecord>> listVersions(std::shared_ptr<Api> api, QString fileId);
Task<> createFolder(std::shared_ptr<Api> api, QString name, std::optional<QString> conversationId,
                    std::optional<QString> parentId);
Task<> renameEntry(std::shared_ptr<Api> api, QString id, QString name);
// Into the folder, or to the root of its scope for none; a move never leaves its conversation.
Task<> moveEntry(std::shared_ptr<Api> api, QString id, std::optional<QString> parentId);
Task<> copyEntry(std::shared_ptr<Api> api, QString id, QJsonObject destination);
Task<> deleteEntry(std::shared_ptr<Api> api, QString id);

// Folders first, then by name, comparing UTF-16 code units (no collation: "Z" before "a").
void sortEntries(QList<FileRecord> &entries);

} // namespace dravik
