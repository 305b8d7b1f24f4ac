/*
 * Carries out the taps inside a message as coroutines that take their records by value, so the
 * data lasts across each wait. Opening a file first fetches its record, then either hands a media
 * reference to the viewer hook or downloads the file for the system's opener. A card's button
 * takes that same path when it names a file, and otherwise goes to the server. The hooks are
 * optional, so each is tested before its call.
 */
#include "ui/chat/message_actions.h"

#include "base/ids.h"
#include "core/api/api.h"
#include "core/chat/media_access.h"
#include "core/media/attachment_downloads.h"
#include "core/records/file_record.h"
#include "core/state/app_state.h"
#include "platform/opener.h"
#include "ui/files/save_file_as.h"
#include "ui/kit/notice_bar.h"

namespace dravik {

namespace {

// The kind the viewer shows the file as, or nothing for one that opens outside.
std::optional<QString> viewerKind(const FileRecord &record)
{
    // The record's own media kind wins over the MIME type, which is read only when that kind is
    // empty. No kind with "image/png" gives an image, no kind with "application/pdf" gives
    // nothing, and the kind "file" gives nothing whatever the MIME type is.
    const auto media = record.media();
    QString kind = media ? media->kind() : QString();
    if (kind.isEmpty()) {
        if (record.mime().startsWith("image/"))
            kind = media_kind::kImage;
        else if (record.mime().startsWith("video/"))
            kind = media_kind::kVideo;
    }
    if (kind.isEmpty() || kind == "file")
        return std::nullopt;
    return kind;
}

} // namespace

// The screen is the QObject parent, so this object does not outlive m_screen.
MessageActions::MessageActions(AppState &state, QWidget &screen, QString conversationId, Hooks hooks)
    : QObject(&screen)
    , m_state(state)
    , m_screen(screen)
    , m_conversationId(std::move(conversationId))
    , m_hooks(std::move(hooks))
{
}

Task<> MessageActions::openAttachment(MediaMessageBody file)
{
    if (m_hooks.stopMedia)
        m_hooks.stopMedia();
    try {
        const auto api = m_state.api();
        if (!api)
            throw StateError("当前未登录");
        const FileRecord record(co_await api->get(ApiPath("files") / file.fileId().value_or(QString())));
        if (const auto kind = viewerKind(record)) {
            if (m_hooks.openMedia)
                m_hooks.openMedia(MediaReference(*kind, MediaMessageBody::ofFile(record, file)));
            // A file of a viewer kind ends here and is not downloaded by this method.
            co_return;
        }
        const QString path = co_await m_state.attachments().downloadWithProgress(
            record, {.conversation = m_conversationId, .version = file.optionalFileVersion()});
        // The conversation may have been deleted while the download ran; the file is then not
        // opened.
        if (m_state.isConversationDeleted(m_conversationId))
            co_return;
        if (const auto &opener = m_state.platform().opener)
            co_await opener->openFile(path);
    } catch (const std::exception &error) {
        showError(m_screen, error);
    }
}

Task<> MessageActions::saveMessageAttachment(MessageRecord message)
{
    const MediaAccess access(m_state, m_conversationId);
    if (!access.current())
        co_return;
    co_await saveFileAs(m_screen, &m_state, message.attachment(), message.attachmentVersion(), m_conversationId);
}

Task<> MessageActions::cardAction(MessageRecord message, CardActionRecord action)
{
    if (action.kind() == CardActionRecord::kOpenFile) {
        co_await openAttachment(action.fileBody(MessageRecord::kAttachmentName));
        co_return;
    }
    try {
        const auto api = m_state.api();
        if (!api)
            throw StateError("当前未登录");
        // Each press gets a fresh client_message_id, so two presses on one button carry different
        // ids.
        OrderedJson request{{"message_id", message.id()}, {"action_id", action.id()}, {"client_message_id", newUuid()}};
        // With device history the message's body travels along in the request.
        if (m_state.deviceHistory())
            request.set("source_body", message.body().json());
        co_await api->request("POST", ApiPath("conversations") / m_conversationId / "card-actions", request);
        // Reached only after the request succeeded; a failure goes to the notice below and leaves
        // the conversation as shown.
        if (m_hooks.reload)
            m_hooks.reload();
    } catch (const std::exception &error) {
        showError(m_screen, error);
    }
}

void MessageActions::showLink(const QString &target)
{
    // Uses the notice bar's error call, though nothing failed; the target is displayed and not
    // opened.
    showError(m_screen, kLinkPrefix + target);
}

} // namespace dravik
