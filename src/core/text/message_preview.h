// The one line a conversation list shows of the latest message.
#pragma once

#include "core/records/message_record.h"

namespace dravik {

// The sender's name and what the message holds, on one line. Without a message: "开始对话".
QString messagePreview(const std::optional<MessageRecord> &message);

// The text without its Markdown marks, on one line. The content of inline code stays exactly as written.
QString stripMessageMarkdown(QString text);

} // namespace dravik
