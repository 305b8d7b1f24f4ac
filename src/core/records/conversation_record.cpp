/*
 * Reads a conversation's fields from its JSON object and derives copies whose sequence numbers are
 * raised but not lowered. Plain getters tolerate a missing value, while the require variants fail
 * on it.
 */
#include "core/records/conversation_record.h"

namespace dravik {

QString ConversationRecord::id() const
{
    return text("id");
}

QString ConversationRecord::requireId() const
{
    return requiredText("id");
}

QString ConversationRecord::kind() const
{
    return text("kind");
}

// Compares the kind exactly, as isGroup() does; with any other kind both are false.
bool ConversationRecord::isDirect() const
{
    return kind() == "direct";
}

bool ConversationRecord::isGroup() const
{
    return kind() == "group";
}

std::optional<QString> ConversationRecord::title() const
{
    return optionalText("title");
}

std::optional<QString> ConversationRecord::peerId() const
{
    return optionalText("peer_id");
}

QString ConversationRecord::ownerId() const
{
    return text("owner_id");
}

bool ConversationRecord::isSession() const
{
    return flag("session");
}

qint64 ConversationRecord::seq() const
{
    return integer("seq");
}

qint64 ConversationRecord::requireSeq() const
{
    return requiredInteger("seq");
}

qint64 ConversationRecord::readSeq() const
{
    return integer("read_seq");
}

bool ConversationRecord::hasReadSeq() const
{
    // Tells an absent mark from a stored 0, which readSeq() alone cannot.
    return optionalInteger("read_seq").has_value();
}

std::optional<QDateTime> ConversationRecord::createdAt() const
{
    return time("created_at");
}

bool ConversationRecord::automationPaused() const
{
    return flag("automation_paused");
}

bool ConversationRecord::removed() const
{
    return flag("removed");
}

ConversationRecord ConversationRecord::withReadSeqAtLeast(qint64 readSeq) const
{
    // The presence check matters for 0: without a stored mark, asking for 0 still writes read_seq,
    // and hasReadSeq() is true afterwards.
    if (hasReadSeq() && this->readSeq() >= readSeq)
        return *this;
    return ConversationRecord(with("read_seq", readSeq));
}

ConversationRecord ConversationRecord::withSeqAtLeast(qint64 seq) const
{
    // At seq 12, asking for 9 returns the record unchanged and asking for 15 gives 15.
    if (this->seq() >= seq)
        return *this;
    return ConversationRecord(with("seq", seq));
}

} // namespace dravik
