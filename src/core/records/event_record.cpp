/*
 * Exposes a log entry's envelope and wraps its data object in the record type the caller asks for.
 * The wrapping does not check the event's type, so callers have to look at type() or its helpers
 * first.
 */
#include "core/records/event_record.h"

namespace dravik {

qint64 EventRecord::id() const
{
    return integer("id");
}

QString EventRecord::type() const
{
    return text("type");
}

std::optional<QString> EventRecord::conversationId() const
{
    return optionalText("conversation_id");
}

QJsonObject EventRecord::data() const
{
    return value("data").toObject();
}

bool EventRecord::carriesMessage() const
{
    const auto kind = type();
    // A recorded call arrives as a message, so it is read with message(), not call().
    return kind == "message.created" || kind == "authorization.requested" || kind == "call.recorded";
}

bool EventRecord::isMemberEvent() const
{
    return type().startsWith("member.");
}

QString EventRecord::dataId() const
{
    return data().value(QLatin1StringView("id")).toString();
}

MessageRecord EventRecord::message() const
{
    return MessageRecord(data());
}

MemberRecord EventRecord::member() const
{
    return MemberRecord(data());
}

CallRecord EventRecord::call() const
{
    return CallRecord(data());
}

ConversationRecord EventRecord::conversation() const
{
    auto conversation = data();
    const auto id = QLatin1StringView("id");
    // Fills in a copy of the data: with conversation_id "c7", {removed: true} becomes {removed:
    // true, id: "c7"}. An id that is already a text stays.
    if (!conversation.value(id).isString() && conversationId())
        conversation.insert(id, *conversationId());
    return ConversationRecord(conversation);
}

QList<EventRecord> EventPageRecord::items() const
{
    return records<EventRecord>("items");
}

qint64 EventPageRecord::nextCursor(qint64 sentCursor) const
{
    // Falling back to the sent cursor keeps the reader's position instead of restarting the log.
    return optionalInteger("next_cursor").value_or(sentCursor);
}

} // namespace dravik
