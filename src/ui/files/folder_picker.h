// The full screen on which the user chooses where a file or folder goes when it is moved or copied. It ends with
// the destination, {"conversation_id", "parent_id"}, each present only when chosen, or with nothing when left.
#pragma once

#include "base/task.h"
#include "core/records/file_record.h"
#include "ui/kit/page.h"

#include <optional>

class QStandardItemModel;

namespace dravik {

class AppState;
class ChoiceField;
class Tile;
class TileList;

class FolderPicker : public Page {
    Q_OBJECT

public:
    struct Options {
        std::optional<QString> conversationId;
        // Never offered, so that a folder can't be moved into itself or below itself.
        std::optional<QString> excludedFolderId;
        // A copy may go into any conversation or the organization; a move stays in its scope.
        bool copy = false;
    };

    FolderPicker(AppState &state, Options options, QWidget *parent = nullptr);

    // The destination as it is sent in a copy's body.
    FileDestination destination() const;
    Task<> load();

private:
    AppState &m_state;
    Options m_options;
    std::optional<QString> m_conversationId;
    QList<FileRecord> m_path;
    QList<FileRecord> m_folders;
    quint64 m_loadRevision = 0;

    ChoiceField *m_scope = nullptr;
    Tile *m_up;
    TileList *m_list;
    QStandardItemModel *m_model;

    void chooseScope(const QString &value);
    void goUp();
    void enter(int row);
    void showPath();
    void showFolders();
};

} // namespace dravik
