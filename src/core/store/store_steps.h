// The steps that the store's operations share. Each runs on the store's thread, inside the caller's transaction
// where it writes, and fails by throwing so that the whole transaction rolls back.
#pragma once

#include "core/store/database.h"

#include <QJsonObject>

#include <functional>
#include <optional>

namespace dravik::store {

inline constexpr auto kCursorKey = "cursor";
inline constexpr auto kSnapshotKey = "organization_snapshot_v1";
inline constexpr auto kPeersKey = "peers";
inline constexpr auto kReadPrefix = "read:";
inline constexpr auto kHiddenPrefix = "hidden:";
inline constexpr auto kDeletedPrefix = "deleted:";

std::optional<QString> metaValue(Database &database, const QString &key);
void setMeta(Database &database, const QString &key, const QString &value);
void removeMeta(Database &database, const QString &key);

// A stored decimal number; fails with a FormatError when the text is not one. Absent is 0.
qint64 storedNumber(Database &database, const QString &key);

bool isDeleted(Database &database, const QString &conversationId);
bool isHiddenOrDeleted(Database &database, const QString &conversationId);

// Stores a message unless it is local-only or its conversation is hidden or deleted.
void saveMessage(Database &database, const QJsonObject &message);
void removeOutboxRow(Database &database, const QJsonValue &clientMessageId);

// Drops every stored trace of a conversation, and with `deleted` leaves a tombstone.
void clearConversation(Database &database, const QString &conversationId, bool deleted);

// Deletes each stored event for which the test holds.
void purgeEvents(Database &database, const std::function<bool(const QJsonObject &event)> &test);

// The conversation an event belongs to, or none; fails when it is named by something other than text.
std::optional<QString> eventConversation(const QJsonObject &event);

// A deletion of a conversation or member, or the loss of access to a conversation.
bool isRemovalEvent(const QJsonObject &event);

// Applies one page of events, see LocalStore::persistPage.
void applyEventPage(Database &database, const QList<QJsonObject> &events, qint64 nextCursor);

} // namespace dravik::store
