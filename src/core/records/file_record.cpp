/*
 * Reads files, their media facts and their versions from JSON objects, and builds the destination
 * object for a move or copy. Optional getters keep an absent value apart from a real one, which
 * callers such as SaveAsFlow::run() rely on.
 */
#include "core/records/file_record.h"

namespace dravik {

QString FileMedia::kind() const
{
    return text("kind");
}

qint64 FileMedia::width() const
{
    return integer("width");
}

qint64 FileMedia::height() const
{
    return integer("height");
}

qint64 FileMedia::durationMs() const
{
    return integer("duration_ms");
}

// Lets MediaMessageBody::ofFile() leave the duration out instead of writing a 0 nobody reported.
bool FileMedia::hasDuration() const
{
    return has("duration_ms");
}

QString FileRecord::id() const
{
    return text("id");
}

bool FileRecord::isFolder() const
{
    return flag("is_folder");
}

QString FileRecord::name() const
{
    return text("name");
}

qint64 FileRecord::version() const
{
    return integer("version");
}

// Unlike version(), gives none when the record names no version, so no made-up number reaches a
// download.
std::optional<qint64> FileRecord::optionalVersion() const
{
    return optionalInteger("version");
}

qint64 FileRecord::size() const
{
    return integer("size");
}

QString FileRecord::mime() const
{
    return text("mime");
}

std::optional<QString> FileRecord::conversationId() const
{
    return optionalText("conversation_id");
}

std::optional<QString> FileRecord::parentId() const
{
    return optionalText("parent_id");
}

FileDestination FileDestination::of(const std::optional<QString> &conversationId,
                                    const std::optional<QString> &parentId)
{
    // An absent part leaves its key out rather than writing null: a conversation "c7" without a
    // parent gives {conversation_id: "c7"}, and neither gives an empty object. A present but empty
    // text is still written.
    QJsonObject destination;
    if (conversationId)
        destination.insert("conversation_id", *conversationId);
    if (parentId)
        destination.insert("parent_id", *parentId);
    return FileDestination(destination);
}

std::optional<QString> FileDestination::conversationId() const
{
    return optionalText("conversation_id");
}

std::optional<QString> FileDestination::parentId() const
{
    return optionalText("parent_id");
}

std::optional<FileMedia> FileRecord::media() const
{
    return optionalRecord<FileMedia>("media");
}

QString FileRecord::storageLocation() const
{
    return text("storage_location");
}

bool FileRecord::expired() const
{
    return flag("expired");
}

qint64 FileVersionRecord::version() const
{
    return integer("version");
}

QString FileVersionRecord::sizeText() const
{
    // A JSON number as written: 2048, not 2048.0.
    const auto size = value("size");
    // A text passes through untouched, and a missing size ends up as an empty text.
    return size.isString() ? size.toString() : QJsonValue(size).toVariant().toString();
}

QString FileVersionRecord::createdAtText() const
{
    return text("created_at");
}

} // namespace dravik
