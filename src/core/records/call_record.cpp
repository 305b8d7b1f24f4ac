/*
 * Gives typed access to a call held as a JSON object, looking up the key on each read. Changes
 * come back as new records and leave the original as it was, so a caller has to keep the returned
 * one.
 */
#include "core/records/call_record.h"

namespace dravik {

CallRecord CallRecord::ended(const QString &id)
{
    // Carries just two keys, so merging it over a fuller record ends the call and keeps its other
    // details.
    return CallRecord(QJsonObject{{"id", id}, {"state", "ended"}});
}

QString CallRecord::id() const
{
    return text("id");
}

QString CallRecord::conversationId() const
{
    return text("conversation_id");
}

QString CallRecord::callerId() const
{
    return text("caller_id");
}

QString CallRecord::calleeId() const
{
    return text("callee_id");
}

QString CallRecord::mode() const
{
    return text("mode");
}

bool CallRecord::isVideo() const
{
    return mode() == "video";
}

QString CallRecord::state() const
{
    return text("state");
}

bool CallRecord::isRinging() const
{
    return state() == "ringing";
}

std::optional<QDateTime> CallRecord::expiresAt() const
{
    return time("expires_at");
}

std::optional<QDateTime> CallRecord::acceptedAt() const
{
    return time("accepted_at");
}

QString CallRecord::createdAtText() const
{
    return text("created_at");
}

bool CallRecord::acceptRequested() const
{
    return flag("_accept_requested");
}

CallRecord CallRecord::withState(const QString &state) const
{
    return CallRecord(with("state", state));
}

CallRecord CallRecord::mergedWith(const CallRecord &other) const
{
    // On equal keys the other record wins: {state: ringing, mode: video} merged with {state:
    // ended} gives {state: ended, mode: video}.
    auto merged = json();
    for (auto key = other.json().begin(); key != other.json().end(); ++key)
        merged.insert(key.key(), key.value());
    return CallRecord(merged);
}

CallRecord CallRecord::withAcceptRequested(bool requested) const
{
    return CallRecord(with("_accept_requested", requested));
}

} // namespace dravik
