/*
 * Interprets message bodies by kind: text, media, voice, cards with actions and merged forwards,
 * secure input and approvals. Getters clamp sizes and durations to usable ranges, and optional
 * ones let a caller notice a missing field. Some methods also build bodies or messages from other
 * records, so that a file, a card action or a forwarded entry can be handled like an ordinary
 * message.
 */
#include "core/records/message_bodies.h"

#include "core/records/file_record.h"

#include <algorithm>

namespace dravik {

namespace {

constexpr qint64 kMillisecondsPerSecond = 1000;
const QString kDefaultActionLabel = "查看";

} // namespace

std::optional<QString> TextMessageBody::text() const
{
    return optionalText("text");
}

// Builds the body from the file's facts, taking only the version and the name from the asked body;
// other keys there, such as a caption, are not carried over.
MediaMessageBody MediaMessageBody::ofFile(const FileRecord &file, const MediaMessageBody &asked)
{
    const auto media = file.media();
    const QJsonObject &wanted = asked.json();
    const auto keep = [&wanted](const char *key, const QJsonValue &otherwise) {
        const auto name = QLatin1StringView(key);
        // Presence decides, so a value that was asked for is kept even when it is null or 0.
        return wanted.contains(name) ? wanted.value(name) : otherwise;
    };
    // For a file at version 4 named "b.png" without media facts, asking with {name: "a.png"} gives
    // version 4, name "a.png" and a size of 1 by 1.
    QJsonObject body{{"file_id", file.id()},
                     {"file_version", keep("file_version", file.version())},
                     {"name", keep("name", file.name())},
                     {"width", media && media->width() > 0 ? media->width() : 1},
                     {"height", media && media->height() > 0 ? media->height() : 1}};
    if (media && media->hasDuration())
        body.insert("duration_ms", media->durationMs());
    return MediaMessageBody(body);
}

std::optional<QString> MediaMessageBody::fileId() const
{
    return optionalText("file_id");
}

qint64 MediaMessageBody::fileVersion() const
{
    return integer("file_version");
}

std::optional<qint64> MediaMessageBody::optionalFileVersion() const
{
    return json::integer(value("file_version"));
}

std::optional<QString> MediaMessageBody::name() const
{
    return optionalText("name");
}

qint64 MediaMessageBody::width() const
{
    // A missing, zero or negative width reads as 1, and height() does the same, so an aspect ratio
    // never divides by zero.
    return std::max<qint64>(1, integer("width"));
}

qint64 MediaMessageBody::height() const
{
    return std::max<qint64>(1, integer("height"));
}

qint64 MediaMessageBody::durationMs() const
{
    return std::max<qint64>(0, integer("duration_ms"));
}

QString MediaMessageBody::caption() const
{
    // A caption of nothing but whitespace comes back empty.
    return text("caption").trimmed();
}

std::optional<QString> VoiceMessageBody::fileId() const
{
    return optionalText("file_id");
}

qint64 VoiceMessageBody::fileVersion() const
{
    return integer("file_version");
}

qint64 VoiceMessageBody::durationMs() const
{
    return std::max<qint64>(0, integer("duration_ms"));
}

qint64 VoiceMessageBody::seconds() const
{
    // Rounds up to whole seconds: 1 ms gives 1, 1000 ms gives 1, 1001 ms gives 2, and 0 stays 0.
    // durationMs() has already ruled out negatives.
    return (durationMs() + kMillisecondsPerSecond - 1) / kMillisecondsPerSecond;
}

QString CardActionRecord::id() const
{
    return text("id");
}

QString CardActionRecord::label() const
{
    // The default stands in for a missing label only; an empty one is returned as it is.
    return optionalText("label").value_or(kDefaultActionLabel);
}

QString CardActionRecord::kind() const
{
    return text("kind");
}

QString CardActionRecord::value() const
{
    return text("value");
}

MediaMessageBody CardActionRecord::fileBody(const QString &name) const
{
    // Treats the action's value as a file id, which suits only actions that point at a file. No
    // version is set, so optionalFileVersion() has none to give.
    return MediaMessageBody(QJsonObject{{"file_id", value()}, {"name", name}});
}

QString MergedForwardEntry::kind() const
{
    return text("kind");
}

std::optional<QJsonObject> MergedForwardEntry::body() const
{
    const auto found = value("body");
    // A body that is not an object gives none, which differs from an empty object.
    return found.isObject() ? std::optional(found.toObject()) : std::nullopt;
}

std::optional<QString> MergedForwardEntry::senderName() const
{
    return optionalText("sender_name");
}

std::optional<QDateTime> MergedForwardEntry::createdAt() const
{
    return time("created_at");
}

MessageRecord MergedForwardEntry::asMessage(const QString &id) const
{
    // The entry has no id of its own here, so the caller supplies one. The body is passed on as
    // stored, without the object check that body() makes.
    return MessageRecord(QJsonObject{{"id", id}, {"kind", kind()}, {"body", value("body")}});
}

QString MergedForwardEntry::createdAtText() const
{
    return text("created_at");
}

qint64 MergedForwardRecord::version() const
{
    return integer("version");
}

bool MergedForwardRecord::hasEntryList() const
{
    // Tells a missing or malformed list from an empty one; entryCount() is 0 for both.
    return value("entries").isArray();
}

QList<std::optional<MergedForwardEntry>> MergedForwardRecord::entries() const
{
    QList<std::optional<MergedForwardEntry>> found;
    const auto items = value("entries").toArray();
    for (const auto &item : items) {
        // An item that is not an object leaves a gap instead of being dropped, so positions hold
        // and the size equals entryCount(): an object, a number and an object give three entries,
        // the second none.
        if (item.isObject())
            found.append(MergedForwardEntry(item.toObject()));
        else
            found.append(std::nullopt);
    }
    return found;
}

qsizetype MergedForwardRecord::entryCount() const
{
    return value("entries").toArray().size();
}

qint64 CardMessageBody::version() const
{
    return integer("version");
}

std::optional<QString> CardMessageBody::title() const
{
    return optionalText("title");
}

std::optional<QString> CardMessageBody::text() const
{
    return optionalText("text");
}

std::optional<QString> CardMessageBody::status() const
{
    return optionalText("status");
}

QList<CardActionRecord> CardMessageBody::actions() const
{
    return records<CardActionRecord>("actions");
}

std::optional<MergedForwardRecord> CardMessageBody::mergedForward() const
{
    return optionalRecord<MergedForwardRecord>("merged_forward");
}

std::optional<QString> SecureInputMessageBody::requestId() const
{
    return optionalText("request_id");
}

qint64 SecureInputMessageBody::protocolVersion() const
{
    return integer("protocol_version");
}

QString SecureInputMessageBody::title() const
{
    return text("title");
}

std::optional<QString> AuthorizationRequestMessageBody::requestId() const
{
    return optionalText("request_id");
}

std::optional<QString> AssignmentApprovalMessageBody::assignmentId() const
{
    return optionalText("assignment_id");
}

} // namespace dravik
