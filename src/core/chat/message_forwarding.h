// Which messages may leave their conversation by a forward: one at a time, or ticked with others and sent as one
// merged record of the conversation. The options menu, the selection mode and the merged send all ask here.
#pragma once

#include "core/records/message_record.h"

namespace dravik {

// Text, Markdown, images, videos, files and voice messages may be forwarded one at a time.
bool canForward(const MessageRecord &message);
// Only a message with an id, of text, Markdown or an image, may be part of a merged forward.
bool canMergeForward(const MessageRecord &message);

} // namespace dravik
