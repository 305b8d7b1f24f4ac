/*
 * Decides by the message kind against two fixed lists, so a kind missing from a list is refused.
 */
#include "core/chat/message_forwarding.h"

#include "core/chat/content_plan.h"

namespace dravik {

namespace {

const QStringList kForwardableKinds{message_kind::kText,  message_kind::kMarkdown, message_kind::kImage,
                                    message_kind::kVideo, message_kind::kFile,     message_kind::kVoice};
// A subset of the kinds above, so whatever can be merged can also be forwarded alone.
const QStringList kMergeableKinds{message_kind::kText, message_kind::kMarkdown, message_kind::kImage};

} // namespace

bool canForward(const MessageRecord &message)
{
    return kForwardableKinds.contains(message.kind());
}

bool canMergeForward(const MessageRecord &message)
{
    return message.hasTextId() && kMergeableKinds.contains(message.kind());
}

} // namespace dravik
