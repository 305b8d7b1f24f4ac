// Decides how the body of one message is shown: which of the content kinds it is drawn as. The order of the tests
// matters (an expired attachment wins over the kind), and a body that lacks what its kind needs is shown as
// unsupported, so that one malformed message harms no other row.
#pragma once

#include "core/records/message_record.h"

#include <functional>
#include <memory>

namespace dravik {

enum class ContentKind {
    Expired,
    Unsupported,
    AssignmentApproval,
    AssignmentUnavailable,
    AuthorizationRequest,
    Media,
    Markdown,
    CredentialInput,
    SecureInput,
    Secret,
    File,
    Voice,
    MergedForward,
    Card,
    Text,
};

namespace message_kind {
inline const QString kText = "text";
inline const QString kMarkdown = "markdown";
inline const QString kSecret = "secret";
inline const QString kImage = "image";
inline const QString kVideo = "video";
inline const QString kFile = "file";
inline const QString kVoice = "voice";
inline const QString kCard = "card";
inline const QString kCallRecord = "call_record";
inline const QString kSecureInput = "secure_input";
inline const QString kAuthorizationRequest = "authorization_request";
inline const QString kAssignmentApproval = "assignment_approval";
} // namespace message_kind

// True when the account's archive holds the original or the preview of this version of the file. Empty when the
// account has no archive.
using LocalCopyCheck = std::function<bool(const QString &fileId, qint64 version)>;

class HistoryFiles;
// The check against the account's archive, which asks for the original and then the preview; empty without one.
LocalCopyCheck localCopyCheck(std::shared_ptr<HistoryFiles> files);

struct ContentContext {
    LocalCopyCheck hasLocalCopy;
    // A merged forward is drawn as its summary only where it can be opened.
    bool canOpenMergedForward = false;
};

ContentKind planContent(const MessageRecord &message, const ContentContext &context);

} // namespace dravik
