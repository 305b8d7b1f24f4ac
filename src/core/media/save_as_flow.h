// Saving a copy of a file where the user chooses: download it into the local attachment cache, ask for a
// destination, confirm an overwrite, copy it exactly. Each step is handed in by the screen, so the sequence holds no
// UI of its own; every outcome, failures included, comes back as a result.
#pragma once

#include "core/api/api.h"
#include "core/records/file_record.h"

#include <QObject>

namespace dravik {

enum class SaveAsStatus { Saved, Cancelled, Expired, Failed };

struct SaveAsResult {
    SaveAsStatus status;
    // The destination, once saved.
    QString path;
    // What failed, for Failed.
    std::exception_ptr error;
};

struct SaveAsSteps {
    // The local path of the downloaded version.
    std::function<Task<QString>(FileRecord file, std::optional<qint64> version, DownloadProgress onProgress,
                                std::shared_ptr<DownloadCancellation> cancellation)>
        download;
    // Nothing when the user closed the dialog.
    std::function<Task<std::optional<QString>>(QString suggestedName)> chooseDestination;
    std::function<Task<bool>(QString path)> exists;
    std::function<Task<bool>(QString path)> confirmOverwrite;
    std::function<Task<>(QString source, QString destination)> copy;
    std::function<Task<>()> closeProgress;
};

class SaveAsFlow : public QObject {
public:
    explicit SaveAsFlow(SaveAsSteps steps, QObject *parent = nullptr);

    Task<SaveAsResult> run(FileRecord file, std::shared_ptr<DownloadCancellation> cancellation,
                           DownloadProgress onProgress, std::optional<qint64> version);

private:
    Task<SaveAsResult> saveTo(QString localPath, QString name);

    SaveAsSteps m_steps;
};

// Copies the source to a uniquely named file beside the destination and then moves it over the destination in one
// step, off the UI thread: the destination holds its old content until the copy is whole, and nothing else beside
// it is touched. Fails with a FileError.
Task<> copyFileExact(QString source, QString destination);

} // namespace dravik
