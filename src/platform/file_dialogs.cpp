/*
 * Shows Qt's file dialogs as awaitable tasks. Each request builds a dialog with makeDialog and
 * passes it to runDialog, which opens it and waits for its signals while the event loop keeps
 * running. The dialog frees itself after it finishes, so a request must not touch it after
 * awaiting. Cancelling gives an empty list, which the single-file requests turn into nullopt.
 */
#include "platform/file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace dravik {
namespace {

// "图片 (*.png *.jpg)"; without extensions every file.
QString nameFilter(const FileFilter &filter)
{
    if (filter.extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const auto &extension : filter.extensions)
        patterns.append("*." + extension);
    return filter.label + " (" + patterns.join(' ') + ")";
}

// Opens the dialog window-modally, without a loop of its own, and ends with the chosen paths; none when it was
// closed without a choice or destroyed.
Task<QStringList> runDialog(QFileDialog *dialog)
{
    // Both handlers hold copies of this completer that share one outcome, so whichever signal
    // comes first ends the task.
    Completer<QStringList> chosen;
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen](int result) {
        chosen.complete(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
        dialog->deleteLater();
    });
    // Covers a dialog destroyed while open, for example along with its parent window, which would
    // otherwise leave the caller waiting for ever. After a normal finish, deleteLater brings this
    // signal too, hence the check.
    QObject::connect(dialog, &QObject::destroyed, [chosen] {
        if (!chosen.done())
            chosen.complete(QStringList());
    });
    dialog->open();
    co_return co_await chosen.task();
}

QFileDialog *makeDialog(QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode, const FileFilter &filter)
{
    auto *dialog = new QFileDialog(QApplication::activeWindow());
    // The finished handler still reads the selection and then deletes the dialog itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(fileMode);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (const auto filterText = nameFilter(filter); !filterText.isEmpty())
        dialog->setNameFilter(filterText);
    return dialog;
}

class SystemFileDialogs : public FileDialogs {
public:
    Task<std::optional<QString>> openFile(FileFilter filter) override
    {
        const auto paths = co_await runDialog(makeDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFile, filter));
        if (paths.isEmpty())
            co_return std::nullopt;
        co_return paths.first();
    }

    Task<QStringList> openFiles(FileFilter filter) override
    {
        co_return co_await runDialog(makeDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, filter));
    }

    Task<std::optional<QString>> saveLocation(QString suggestedName) override
    {
        auto *dialog = makeDialog(QFileDialog::AcceptSave, QFileDialog::AnyFile, {});
        // The caller asks in its own words, and only once.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        // A bare name lands in the documents folder that makeDialog has set.
        dialog->selectFile(suggestedName);
        const auto paths = co_await runDialog(dialog);
        if (paths.isEmpty())
            co_return std::nullopt;
        co_return paths.first();
    }
};

} // namespace

std::shared_ptr<FileDialogs> systemFileDialogs()
{
    return std::make_shared<SystemFileDialogs>();
}

} // namespace dravik
