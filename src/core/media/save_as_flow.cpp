/*
 * Runs a save as one coroutine: run() turns away expired files, downloads, closes the progress
 * display and hands the local path to saveTo(), which asks, confirms and copies. Download and
 * saving errors are caught and folded into the returned status. The coroutines read m_steps after
 * suspending, so the flow object has to outlive the task.
 */
#include "core/media/save_as_flow.h"

#include "base/background.h"
#include "base/files.h"

#include <QFileInfo>
#include <QSaveFile>

namespace dravik {
namespace {

constexpr qint64 kCopyBufferBytes = 1_MiB;
const QString kDefaultName = "文件";

// Blocks until the copy is done, so copyFileExact() runs it in the background.
void copyInto(const QString &source, const QString &destination)
{
    QFile input(source);
    openFile(input, QIODevice::ReadOnly);
    // Written beside the destination and put in its place in one step; on failure nothing of it is left. Windows
    // replaces no file that is still open, which this also takes care of.
    QSaveFile copy(destination);
    openFile(copy, QIODevice::WriteOnly);
    QByteArray buffer(kCopyBufferBytes, Qt::Uninitialized);
    // A file of 2.5 MiB can pass as chunks of 1, 1 and 0.5 MiB; the read that then returns 0 ends
    // the loop.
    for (;;) {
        const qint64 read = input.read(buffer.data(), buffer.size());
        if (read < 0)
            throw fileError(input);
        if (read == 0)
            break;
        if (copy.write(buffer.constData(), read) != read)
            throw fileError(copy);
    }
    // The destination changes only here; a throw before this point leaves its old content.
    if (!copy.commit())
        throw fileError(copy);
}

} // namespace

SaveAsFlow::SaveAsFlow(SaveAsSteps steps, QObject *parent)
    : QObject(parent)
    , m_steps(std::move(steps))
{
}

Task<SaveAsResult> SaveAsFlow::run(FileRecord file, std::shared_ptr<DownloadCancellation> cancellation,
                                   DownloadProgress onProgress, std::optional<qint64> version)
{
    if (file.expired())
        co_return SaveAsResult{.status = SaveAsStatus::Expired, .path = {}, .error = nullptr};
    // Tests presence, not value: an asked version 0 still wins over the record's own. With
    // neither, the download step gets none.
    const std::optional<qint64> chosenVersion = version ? version : file.optionalVersion();
    QString localPath;
    try {
        localPath = co_await m_steps.download(file, chosenVersion, onProgress, cancellation);
    } catch (const DownloadCancelled &) {
        co_return SaveAsResult{.status = SaveAsStatus::Cancelled, .path = {}, .error = nullptr};
    } catch (const ApiException &error) {
        // HTTP 410 means gone, so it reports the same status as the expired flag checked at the
        // start.
        if (error.status() == 410)
            co_return SaveAsResult{.status = SaveAsStatus::Expired, .path = {}, .error = nullptr};
        co_return SaveAsResult{.status = SaveAsStatus::Failed, .path = {}, .error = std::current_exception()};
    } catch (const std::exception &) {
        co_return SaveAsResult{.status = SaveAsStatus::Failed, .path = {}, .error = std::current_exception()};
    }
    co_await m_steps.closeProgress();
    co_return co_await saveTo(localPath, file.name().isEmpty() ? kDefaultName : file.name());
}

Task<SaveAsResult> SaveAsFlow::saveTo(QString localPath, QString name)
{
    try {
        const std::optional<QString> destination = co_await m_steps.chooseDestination(name);
        // A closed dialog and an empty path both count as cancelling.
        if (!destination || destination->isEmpty())
            co_return SaveAsResult{.status = SaveAsStatus::Cancelled, .path = {}, .error = nullptr};
        // The && asks for confirmation only when the destination exists.
        if (co_await m_steps.exists(*destination) && !co_await m_steps.confirmOverwrite(*destination))
            co_return SaveAsResult{.status = SaveAsStatus::Cancelled, .path = {}, .error = nullptr};
        co_await m_steps.copy(localPath, *destination);
        co_return SaveAsResult{.status = SaveAsStatus::Saved, .path = *destination, .error = nullptr};
    } catch (const std::exception &) {
        co_return SaveAsResult{.status = SaveAsStatus::Failed, .path = {}, .error = std::current_exception()};
    }
}

Task<> copyFileExact(QString source, QString destination)
{
    // Captures copies, since both parameters are gone once this function returns while the work
    // may still be running.
    return runInBackground([source, destination] { copyInto(source, destination); });
}

} // namespace dravik
