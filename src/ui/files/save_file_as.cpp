/*
 * Runs one save from the first check to the closing message by giving SaveAsFlow callbacks for the
 * download, the two questions and the copy. saveFileAs() keeps the progress dialog around that run
 * and shares one cancellation object between the dialog and the download. Some callbacks hold
 * references to its locals, which works because the coroutine's frame stays alive while it awaits
 * the flow.
 */
#include "ui/files/save_file_as.h"

#include "core/history/history_files.h"
#include "core/media/attachment_downloads.h"
#include "core/media/save_as_flow.h"
#include "core/state/app_state.h"
#include "platform/file_dialogs.h"
#include "ui/files/download_progress_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"

#include <QFileInfo>
#include <QPointer>

namespace dravik {
namespace {

const QString kExpired = "文件已过期，无法另存";
const QString kPaused = "已暂停下载，已完成部分已保留；再次下载会从断点继续";
const QString kFailed = "另存失败，请重试";
constexpr char16_t kLastControl = 0x1F;

// Wraps an immediate check in a task, the form in which the flow's callbacks answer; nothing()
// does so for a callback without a result.
Task<bool> fileExists(QString path)
{
    co_return QFileInfo::exists(path);
}

Task<> nothing()
{
    co_return;
}

// Changes a copy of the JSON, so the caller's record keeps its flag. By then saveFileAs() has
// settled the question of expiry, and the flow gets a record that no longer claims it.
FileRecord notExpired(const FileRecord &file)
{
    QJsonObject json = file.json();
    json.insert("expired", false);
    return FileRecord(json);
}

// An expired file can still be saved from the copy the session's archive keeps of it.
bool archived(const AppState *state, const FileRecord &file, std::optional<qint64> version)
{
    const auto archive = state ? state->historyFiles() : nullptr;
    // Looks up the requested version, else the record's own, else 0: with none requested and a
    // record at version 3, it asks for 3. Without a state or an archive the answer is false.
    return archive && archive->contains(file.id(), version.value_or(file.optionalVersion().value_or(0)), "original");
}

} // namespace

// Replaces one character by one, so the length stays the same: "a/b:c?.txt" becomes "a_b_c_.txt".
// An empty name stays empty.
QString suggestedFileName(const QString &name)
{
    static const QString refused = "\\/:*?\"<>|";
    QString cleaned = name;
    for (QChar &character : cleaned) {
        if (character.unicode() <= kLastControl || refused.contains(character))
            character = u'_';
    }
    return cleaned;
}

Task<bool> confirmOverwrite(QWidget &context, QString path)
{
    // Cuts after the last separator of either kind: in "C:\docs\a.txt" it is at index 7, so the
    // name starts at 8. With no separator both searches give -1, and -1 + 1 = 0 keeps the whole
    // string.
    const QString name = path.mid(std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
    co_return co_await confirm(context, "文件已存在", "“" + name + "”已存在，是否覆盖？",
                               {.confirmLabel = "覆盖", .cancelLabel = "取消"});
}

Task<> saveFileAs(QWidget &context, AppState *state, FileRecord file, std::optional<qint64> version,
                  std::optional<QString> conversation)
{
    if (file.expired() && !archived(state, file, version)) {
        showError(context, kExpired);
        co_return;
    }
    Navigator *navigator = Navigator::of(&context);
    if (!navigator)
        co_return;

    // Shared, so it lasts as long as either the dialog's callback or the download still holds it.
    const auto cancellation = std::make_shared<DownloadCancellation>();
    // The pointer turns null when the dialog is destroyed, which the callbacks below test before
    // they use it.
    QPointer<DownloadProgressDialog> dialog = new DownloadProgressDialog([cancellation] { cancellation->cancel(); });
    // A screen that goes takes its progress dialog along; nothing else would ever remove it.
    QObject::connect(&context, &QObject::destroyed, dialog, [dialog] { dialog->finish(); });
    navigator->open(dialog);
    bool progressOpen = true;

    // May be called twice, by the flow and again after it ends; the flag makes sure finish() is
    // called at most once.
    const auto closeProgress = [&progressOpen, dialog] {
        if (progressOpen && dialog)
            dialog->finish();
        progressOpen = false;
    };
    const auto onProgress = [dialog](qint64 received, std::optional<qint64> total) {
        if (dialog)
            dialog->setProgress(received, total);
    };
    SaveAsFlow flow({
        .download =
            [state, conversation](FileRecord record, std::optional<qint64> chosen, DownloadProgress progress,
                                  std::shared_ptr<DownloadCancellation> cancel) {
                return state->attachments().downloadWithProgress(record, {.conversation = conversation,
                                                                          .version = chosen,
                                                                          .onProgress = std::move(progress),
                                                                          .cancellation = std::move(cancel)});
            },
        .chooseDestination =
            [state](QString name) { return state->platform().fileDialogs->saveLocation(suggestedFileName(name)); },
        .exists = [](QString path) { return fileExists(path); },
        .confirmOverwrite = [&context](QString path) { return confirmOverwrite(context, path); },
        .copy = [](QString source, QString destination) { return copyFileExact(source, destination); },
        .closeProgress =
            [&closeProgress] {
                closeProgress();
                return nothing();
            },
    });

    const SaveAsResult result = co_await flow.run(notExpired(file), cancellation, onProgress, version);
    // Must be read before closeProgress() resets the flag. Still true means that the flow ended
    // without closing the dialog.
    const bool pausedInDownload = progressOpen;
    closeProgress();

    switch (result.status) {
    case SaveAsStatus::Saved:
        showError(context, "文件已保存：" + result.path);
        break;
    case SaveAsStatus::Cancelled:
        // Only a cancel during the download gets the message about resuming. One after the
        // progress dialog was closed ends without a message.
        if (pausedInDownload)
            showError(context, kPaused);
        break;
    case SaveAsStatus::Expired:
        showError(context, kExpired);
        break;
    case SaveAsStatus::Failed:
        // The flow's own error is more precise and comes first; the general text is for a failure
        // that carries none.
        if (result.error)
            showError(context, result.error);
        else
            showError(context, kFailed);
        break;
    }
}

} // namespace dravik
