/*
 * Runs the chat's sending jobs as coroutines on the UI side, while the file work goes to the
 * AttachmentSending child. Sending text, picking and dropping each check the flags first, raise
 * them through setFlags() before their first wait, and lower them at the end, errors included.
 * Since the session or conversation can change during a wait, the file paths ask current() again
 * with the MediaAccess taken at the start. A successful send ends in sent(), which refreshes the
 * message window and follows the newest message.
 */
#include "ui/chat/attachment_sender.h"

#include "core/chat/media_reference.h"
#include "core/media/clipboard_image_collector.h"
#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "core/state/outbox.h"
#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "ui/chat/composer.h"
#include "ui/chat/dropped_files_dialog.h"
#include "ui/chat/message_window.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"

namespace dravik {
namespace {

const QString kCaptionHint = "可留空；说明会和媒体作为同一条消息发送";
const QString kNoLocalFiles = "请拖入本机文件";
const QString kNoClipboardImage = "剪贴板中没有图片";

// A missing kind equals neither constant and so gets the empty filter.
FileFilter pickFilter(const std::optional<QString> &kind)
{
    if (kind == media_kind::kImage)
        return {"图片", {"png", "jpg", "jpeg", "gif", "webp", "heic", "heif", "avif", "bmp", "tif", "tiff"}};
    if (kind == media_kind::kVideo)
        return {"视频", {"mp4", "mov", "m4v"}};
    return {};
}

} // namespace

// The screen is the QObject parent, so this object goes when the screen does and may hold plain
// references to it. The initialisers rely on the member order: m_conversationId reads
// m_conversation after the move into it, and m_work needs both the id and this.
AttachmentSender::AttachmentSender(AppState &state, ConversationRecord conversation, QWidget &screen,
                                   Composer &composer, MessageWindow &window, std::function<void()> toBottom)
    : QObject(&screen)
    , m_state(state)
    , m_conversation(std::move(conversation))
    , m_conversationId(m_conversation.id())
    , m_screen(screen)
    , m_composer(composer)
    , m_window(window)
    , m_toBottom(std::move(toBottom))
    , m_work(new AttachmentSending(state, m_conversationId, this))
    , m_openedApi(state.api())
    , m_openedGeneration(state.sessionGeneration())
{
}

bool AttachmentSender::canReceiveFiles() const
{
    if (busy() || m_mergeSelecting || m_voiceCapturing)
        return false;
    // Both the Api object and the generation must still match those captured in the constructor,
    // so a page left open across a session change takes no files.
    if (!m_state.api() || m_state.api() != m_openedApi || m_state.sessionGeneration() != m_openedGeneration)
        return false;
    return !m_state.isConversationDeleted(m_conversationId) && !m_state.isConversationHidden(m_conversationId);
}

void AttachmentSender::setMergeSelecting(bool selecting)
{
    m_mergeSelecting = selecting;
}

void AttachmentSender::setVoiceCapturing(bool capturing)
{
    m_voiceCapturing = capturing;
}

// Replaces all three flags at once, so a caller must pass again whatever should stay set. The
// composer is updated before changed() goes out, so listeners find both in step.
void AttachmentSender::setFlags(bool sending, bool attaching, bool dropping)
{
    m_sending = sending;
    m_attaching = attaching;
    m_dropping = dropping;
    m_composer.setSending(m_sending);
    m_composer.setAttaching(m_attaching);
    emit changed();
}

void AttachmentSender::sent()
{
    m_window.localRefresh();
    if (m_toBottom)
        m_toBottom();
}

QString AttachmentSender::targetTitle() const
{
    // Starts from the record the page was opened with, which serves when the conversation is not
    // in the list; a listed one replaces it.
    ConversationRecord conversation = m_conversation;
    for (const ConversationRecord &listed : m_state.conversations()) {
        if (listed.id() == m_conversationId)
            conversation = listed;
    }
    std::optional<MemberRecord> peer;
    for (const MemberRecord &member : m_window.members()) {
        if (member.id() != m_state.userId()) {
            peer = member;
            break;
        }
    }
    return m_state.conversationOperations().conversationTitle(conversation, peer);
}

Task<> AttachmentSender::send()
{
    if (busy())
        co_return;
    const ComposerMessage message = m_composer.message();
    const bool images = !m_composer.pendingImages().images().isEmpty();
    if (message.text.isEmpty() && !images)
        co_return;
    const MediaAccess access(m_state, m_conversationId);
    // Raised before the first co_await, so a second call made during the sending stops at busy().
    setFlags(true, images, false);
    try {
        if (images) {
            // If an image fails, the exception skips the text part, and the text is still in the
            // composer because it has not been taken yet.
            co_await m_composer.pendingImages().sendAll(m_work->pendingImageSend(access),
                                                        m_work->pendingImageUpload(access));
            // The images are out, so attaching ends, but sending stays raised while the text
            // follows.
            setFlags(true, false, false);
            sent();
        }
        if (!message.text.isEmpty()) {
            // Only the text that was taken leaves the field, so what was typed meanwhile stays.
            const QString kind = m_composer.takeText(message);
            // A failed send puts the taken text back and rethrows, so the outer handler shows the
            // error. Secret mode ends only after success, so the returned text is still under it.
            try {
                co_await m_state.outbox().sendWithClientId(m_conversationId, kind, OrderedJson{{"text", message.text}});
            } catch (...) {
                m_composer.returnText(message);
                throw;
            }
            if (message.secret)
                m_composer.endSecretMode();
            sent();
        }
    } catch (const std::exception &error) {
        showError(m_screen, error);
    }
    setFlags(false, false, m_dropping);
}

Task<std::optional<QString>> AttachmentSender::askCaption(QString kind)
{
    const QString title = kind == media_kind::kVideo ? "视频说明" : "图片说明";
    return askText(m_screen, title, {.hint = kCaptionHint, .multiline = true});
}

Task<> AttachmentSender::pickAndSend(std::optional<QString> mediaKind)
{
    if (!canReceiveFiles())
        co_return;
    const MediaAccess access(m_state, m_conversationId);
    // Raised before the dialog opens, so no other job can start while the user is still choosing.
    setFlags(false, true, false);
    try {
        const auto dialogs = m_state.platform().fileDialogs;
        const std::optional<QString> path = dialogs ? co_await dialogs->openFile(pickFilter(mediaKind)) : std::nullopt;
        // The dialog may stay open for long, so the access is checked again before anything is
        // sent.
        if (path && !path->isEmpty() && m_work->current(access)) {
            const CaptionPrompt caption = [this](QString kind) { return askCaption(kind); };
            if (co_await m_work->sendAttachment(*path, access, mediaKind, caption))
                sent();
        }
    } catch (const std::exception &error) {
        // An error that arrives after the access has lapsed is dropped, as it concerns a chat
        // state that is gone.
        if (m_work->current(access))
            showError(m_screen, error);
    }
    setFlags(false, false, false);
}

Task<> AttachmentSender::sendDroppedFiles(QStringList paths)
{
    const Navigator *navigator = Navigator::of(&m_screen);
    // A page covered by another one takes no drop. The screen counts as on top when it is the
    // navigator's top page, lies inside it, or has no navigator at all.
    const bool onTop = !navigator || (navigator->top() &&
                                      (navigator->top() == &m_screen || navigator->top()->isAncestorOf(&m_screen)));
    const MediaAccess access(m_state, m_conversationId);
    if (!canReceiveFiles() || !onTop || !m_work->current(access))
        co_return;
    const QString title = targetTitle();
    setFlags(false, false, true);
    try {
        const std::optional<DropCheck> check = co_await m_work->checkDroppedPaths(paths, access);
        if (check && m_work->current(access)) {
            if (check->accepted.isEmpty())
                showError(m_screen, check->rejected.isEmpty() ? kNoLocalFiles : check->rejected.join("\n"));
            else
                co_await confirmAndSend(*check, access, title);
        }
    } catch (const std::exception &error) {
        if (m_work->current(access))
            showError(m_screen, error);
    }
    // confirmAndSend() returns early in several places and leaves the clean-up to these two lines.
    // The progress goes first, so that the changed() from setFlags() already shows it cleared.
    m_dropProgress.reset();
    setFlags(false, false, false);
}

// Runs inside the try block of sendDroppedFiles(), which shows its errors. The parameters are
// taken by value because the coroutine uses them after its waits.
Task<> AttachmentSender::confirmAndSend(DropCheck check, MediaAccess access, QString title)
{
    QWidget *capabilities = m_capabilities ? m_capabilities() : nullptr;
    if (!co_await confirmDroppedFiles(m_screen, capabilities, title, check.accepted, check.rejected))
        co_return;
    if (!m_work->current(access))
        co_return;
    // Only dropping was set during the check and the question; attaching joins it now that files
    // really go out.
    setFlags(false, true, true);
    const DropProgress progress = [this](int k, int n, QString name) {
        m_dropProgress = dropProgressText(k, n, name);
        emit changed();
    };
    const DropOutcome outcome = co_await m_work->sendDroppedFiles(check.accepted, access, progress);
    if (!m_work->current(access))
        co_return;
    // One delivered file is enough to refresh the window, even if others failed.
    if (outcome.sent > 0)
        sent();
    showError(m_screen, dropSummary(outcome));
}

// Images win over text: the clipboard's text is read only when no image was collected. When some
// images came along with an error, the images are kept and the error is shown as well.
Task<> AttachmentSender::pasteFromClipboard(bool textFallback)
{
    if (busy() || m_state.isConversationDeleted(m_conversationId))
        co_return;
    const std::shared_ptr<Clipboard> clipboard = m_state.platform().clipboard;
    if (!clipboard)
        co_return;
    ClipboardImageCollector collector(clipboard, m_state.platform().folders.temporary);
    const ClipboardImageResult result = co_await collector.collect();
    if (!result.images.isEmpty()) {
        for (const PendingImagePtr &image : result.images)
            m_composer.pendingImages().add(image);
        m_composer.imagesAdded();
        if (result.error)
            showError(m_screen, *result.error);
        co_return;
    }
    if (!textFallback) {
        showError(m_screen, result.error.value_or(kNoClipboardImage));
        co_return;
    }
    const QString text = clipboard->text();
    if (!text.isEmpty())
        m_composer.pastePlainText(text);
}

// Has no handler of its own, so a failure skips sent() and reaches whoever awaits the task.
Task<> AttachmentSender::sendVoice(VoiceClip clip)
{
    co_await m_work->sendVoice(std::move(clip));
    sent();
}

} // namespace dravik
