// Names of the local copies of attachments: every piece that comes from the service is made into one harmless path
// segment, so that no file id or name can write or delete outside the attachment folder.
#pragma once

#include <QString>

namespace dravik {

// Path separators, the characters Windows refuses, and control characters become "_"; "", "." and ".." and the
// device names of Windows (also with an extension) become names of their own.
QString safeAttachmentName(const QString &text);

} // namespace dravik
