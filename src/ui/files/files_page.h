// The browser of the service's shared files: the folders and files of one folder of the organization or of one
// conversation, with every operation on them. The home screen embeds it for the organization's root; opening a
// folder pushes another page for that folder.
#pragma once

#include "base/task.h"
#include "core/records/file_record.h"
#include "ui/kit/page.h"

#include <optional>

class QStandardItemModel;

namespace dravik {

class AppState;
class Banner;
class EmptyState;
class IconButton;
class ProgressBar;
class TileList;

class FilesPage : public Page {
    Q_OBJECT

public:
    struct Options {
        // The conversation's files, else the organization's.
        std::optional<QString> conversationId;
        // The folder's content, else the root's.
        std::optional<QString> parentId;
        QString title = "组织文件";
        // Part of another screen, without a title bar of its own.
        bool embedded = false;
    };

    FilesPage(AppState &state, Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    bool isBusy() const { return m_busy > 0; }
    const QList<FileRecord> &entries() const { return m_entries; }
    QString errorText() const { return m_error; }

    Task<> load();
    Task<> createFolder();
    // A new file, or with `version` a new version of that file.
    Task<> upload(std::optional<FileRecord> version = std::nullopt);
    Task<> open(FileRecord entry, std::optional<qint64> version = std::nullopt);
    Task<> saveFile(FileRecord entry);
    // One value of a row's menu: "rename", "move", "copy", "save", "version", "history" or "delete".
    Task<> action(QString value, FileRecord entry);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    AppState &m_state;
    Options m_options;
    QList<FileRecord> m_entries;
    QString m_error;
    // Loads and uploads running; busy while any does.
    int m_busy = 0;
    // Only the latest listing applies: an older one that ends later would bring back what has changed since.
    quint64 m_loadRevision = 0;
    bool m_loadedOnce = false;

    IconButton *m_newFolder;
    IconButton *m_upload;
    ProgressBar *m_progress;
    Banner *m_banner;
    TileList *m_list;
    QStandardItemModel *m_model;
    EmptyState *m_empty;

    void setBusy(bool busy);
    void showEntries();
    void placeEmptyState();
    Task<> openRowMenu(int row, QPoint globalPosition);
    Task<> openContextMenu(int row, QPoint globalPosition);
    Task<> runAction(QString value, FileRecord entry);
    // Whether a new name was sent.
    Task<bool> rename(FileRecord entry);
    Task<bool> remove(FileRecord entry);
    Task<bool> showHistory(FileRecord entry);
    Task<bool> relocate(FileRecord entry, bool copy);
};

// "2.0 KB · v3" for a file, "文件夹" for a folder.
QString entryDetail(const FileRecord &entry);

} // namespace dravik
