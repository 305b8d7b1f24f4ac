/*
 * Reads the service's JSON lazily: an accessor looks up its key when it is called and gives
 * nothing where the value can't be used, so one bad field doesn't spoil the rest of its record. A
 * reply hands its JSON to itemsOf, which wraps the elements as records for the accessors to read.
 */
#include "core/agents/strip_items.h"

#include "base/time.h"

#include <QJsonArray>

namespace dravik {
namespace {

// The match is exact, case included: "Verified" gives nothing, just as an unlisted word does.
std::optional<QString> capability(const QJsonValue &value)
{
    const auto reported = json::text(value);
    if (reported == "verified" || reported == "unavailable" || reported == "unknown")
        return reported;
    return std::nullopt;
}

// Nothing means that "items" was no list, while an empty list means that the service named no
// items; callers can tell the two apart.
template <class R>
std::optional<QList<R>> itemsOf(const QJsonObject &reply)
{
    const QJsonValue items = reply.value("items");
    if (!items.isArray())
        return std::nullopt;
    QList<R> found;
    for (const auto &item : items.toArray()) {
        // An element that isn't an object is skipped without failing the reply: [{}, 3, {}] gives
        // two records, in their order.
        if (item.isObject())
            found.append(R(item.toObject()));
    }
    return found;
}

} // namespace

std::optional<QString> AgentActivityItem::conversationId() const
{
    return optionalText("conversation_id");
}

std::optional<QString> AgentActivityItem::agentId() const
{
    return optionalText("agent_id");
}

std::optional<QString> AgentActivityItem::runId() const
{
    return optionalText("run_id");
}

std::optional<QString> AgentActivityItem::phase() const
{
    return optionalText("phase");
}

std::optional<QString> AgentActivityItem::agentName() const
{
    return optionalText("agent_name");
}

std::optional<QDateTime> AgentActivityItem::expiresAt() const
{
    return parseTime(json::textForm(value("expires_at")));
}

std::optional<QDateTime> AgentActivityReply::serverTime() const
{
    return parseTime(json::textForm(value("server_time")));
}

std::optional<QList<AgentActivityItem>> AgentActivityReply::items() const
{
    return itemsOf<AgentActivityItem>(json());
}

std::optional<QString> AttachmentCapabilityItem::agentId() const
{
    return optionalText("agent_id");
}

std::optional<QString> AttachmentCapabilityItem::fileRead() const
{
    return capability(value("file_read"));
}

std::optional<QString> AttachmentCapabilityItem::vision() const
{
    return capability(value("vision"));
}

std::optional<QList<AttachmentCapabilityItem>> AttachmentCapabilitiesReply::items() const
{
    return itemsOf<AttachmentCapabilityItem>(json());
}

} // namespace dravik
