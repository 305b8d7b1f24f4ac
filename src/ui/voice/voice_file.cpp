/*
 * Asks the service for the file's current record, then lets the attachment downloads produce the
 * local path.
 */
#include "ui/voice/voice_file.h"

#include "base/errors.h"
#include "core/api/api.h"
#include "core/media/attachment_downloads.h"
#include "core/records/file_record.h"
#include "core/state/app_state.h"

namespace dravik {

Task<QString> voiceFilePath(AppState &state, QString conversationId, VoiceMessageBody body)
{
    const auto api = state.api();
    const auto fileId = body.fileId();
    if (!api || !fileId)
        throw StateError("语音文件不可用");
    const FileRecord record(co_await api->get(ApiPath("files") / *fileId));
    // A version of 0 or less means none was given and becomes an empty optional.
    const auto version = body.fileVersion() > 0 ? std::optional(body.fileVersion()) : std::nullopt;
    co_return co_await state.attachments().download(record, conversationId, version);
}

} // namespace dravik
