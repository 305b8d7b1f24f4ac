/*
 * Picks one content kind for a message by a chain of tests in which the first match wins.
 * planContent() settles expired and bodiless messages, then leaves kinds that need an id to
 * planIdentified(), and tries the remaining kinds itself. The caller's ContentContext supplies
 * what the record cannot tell: whether a file is stored locally and whether merged forwards can be
 * opened.
 */
#include "core/chat/content_plan.h"

#include "core/history/history_files.h"
#include "core/records/message_bodies.h"

namespace dravik {

namespace {

constexpr qint64 kMergedForwardVersion = 1;

bool isPresentId(const std::optional<QString> &id)
{
    return id && !id->isEmpty();
}

bool hasLocalCopy(const MessageRecord &message, const ContentContext &context)
{
    const MediaMessageBody media(message.body().json());
    const auto fileId = media.fileId();
    // Without a file id or an archive check there is no copy to show, so an expired message stays
    // expired.
    if (!fileId || !context.hasLocalCopy)
        return false;
    return context.hasLocalCopy(*fileId, media.fileVersion());
}

bool isOpenableMergedForward(const CardMessageBody &card, const ContentContext &context)
{
    const auto merged = card.mergedForward();
    // A merged forward of another version, or without its entry list, falls back to an ordinary
    // card.
    return context.canOpenMergedForward && merged && merged->version() == kMergedForwardVersion &&
           merged->hasEntryList();
}

// The kinds that show an agent's request or a stored file, each of which is no use without its id.
std::optional<ContentKind> planIdentified(const QString &kind, const QJsonObject &body)
{
    using namespace message_kind;
    if (kind == kAssignmentApproval) {
        const bool known = isPresentId(AssignmentApprovalMessageBody(body).assignmentId());
        // A missing id has its own kind here, while the other kinds below become Unsupported.
        return known ? ContentKind::AssignmentApproval : ContentKind::AssignmentUnavailable;
    }
    if (kind == kAuthorizationRequest) {
        const bool known = isPresentId(AuthorizationRequestMessageBody(body).requestId());
        return known ? ContentKind::AuthorizationRequest : ContentKind::Unsupported;
    }
    if (kind == kSecureInput) {
        const SecureInputMessageBody request(body);
        // The id is tested before the protocol, so a credential form without one is Unsupported
        // too.
        if (!isPresentId(request.requestId()))
            return ContentKind::Unsupported;
        return request.protocolVersion() == SecureInputMessageBody::kCredentialFormProtocol
                   ? ContentKind::CredentialInput
                   : ContentKind::SecureInput;
    }
    const bool isMedia = kind == kImage || kind == kVideo;
    if (isMedia || kind == kFile || kind == kVoice) {
        if (!isPresentId(MediaMessageBody(body).fileId()))
            return ContentKind::Unsupported;
        if (isMedia)
            return ContentKind::Media;
        return kind == kFile ? ContentKind::File : ContentKind::Voice;
    }
    // Nothing means the kind is not one of these, and planContent() goes on with its own tests.
    return std::nullopt;
}

} // namespace

LocalCopyCheck localCopyCheck(std::shared_ptr<HistoryFiles> files)
{
    if (!files)
        return {};
    // The captured pointer keeps the archive alive as long as the check. The preview is looked up
    // only when the original is absent.
    return [files](const QString &fileId, qint64 version) {
        return files->contains(fileId, version, kOriginalVariant) || files->contains(fileId, version, kPreviewVariant);
    };
}

ContentKind planContent(const MessageRecord &message, const ContentContext &context)
{
    using namespace message_kind;
    // An expired message with a local copy goes on and is planned like any other.
    if (message.expired() && !hasLocalCopy(message, context))
        return ContentKind::Expired;
    if (!message.hasBody())
        return ContentKind::Unsupported;
    const auto kind = message.kind();
    const auto body = message.body().json();
    if (const auto identified = planIdentified(kind, body))
        return *identified;
    if (kind == kMarkdown)
        return ContentKind::Markdown;
    if (kind == kSecret)
        return ContentKind::Secret;
    if (kind == kCard) {
        const CardMessageBody card(body);
        return isOpenableMergedForward(card, context) ? ContentKind::MergedForward : ContentKind::Card;
    }
    // Kinds not matched above, such as "call_record" or an unknown one, are shown by their text if
    // they have one.
    return TextMessageBody(body).text() ? ContentKind::Text : ContentKind::Unsupported;
}

} // namespace dravik
