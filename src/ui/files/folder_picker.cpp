/*
 * Lets the user walk through folders level by level and finishes with the place reached. That
 * place is m_conversationId plus m_path, the folders entered from the root down, and both
 * destination() and load() take the parent from the path's last element. chooseScope(), goUp() and
 * enter() each change the place, empty the list, redraw and start load(), whose revision number
 * discards answers for a place already left. List rows are indexes into m_folders.
 */
#include "ui/files/folder_picker.h"

#include "base/errors.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "ui/files/entry_icon.h"
#include "ui/files/file_requests.h"
#include "ui/kit/button.h"
#include "ui/kit/choice_field.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile.h"
#include "ui/kit/tile_list.h"

#include <QStandardItemModel>
#include <QVBoxLayout>

namespace dravik {
namespace {

// The scope menu's value for the organization's own files; conversation ids are never empty.
const QString kOrganizationScope = "";

// A missing title and an empty one both get the placeholder text.
QString scopeLabel(const ConversationRecord &conversation)
{
    const QString title = conversation.title().value_or(QString());
    return title.isEmpty() ? "未命名会话" : title;
}

} // namespace

// m_conversationId is read from m_options, after `options` has been moved from. This holds because
// the header declares m_options first, and members are initialized in declaration order.
FolderPicker::FolderPicker(AppState &state, Options options, QWidget *parent)
    : Page("选择文件夹", parent)
    , m_state(state)
    , m_options(std::move(options))
    , m_conversationId(m_options.conversationId)
{
    setObjectName("folderPicker");
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(theme::kGapLarge, theme::kGap, theme::kGapLarge, theme::kGapLarge);
    column->setSpacing(theme::kGap);

    // For a move m_scope stays null, and as nothing else calls chooseScope(), the conversation
    // remains the one passed in.
    if (m_options.copy) {
        m_scope = new ChoiceField;
        m_scope->setObjectName("folderScope");
        QList<MenuItem> scopes{{.value = kOrganizationScope, .text = "组织文件"}};
        for (const auto &conversation : m_state.conversations())
            scopes.append({.value = conversation.id(), .text = scopeLabel(conversation)});
        m_scope->setItems(scopes);
        // No conversation becomes the empty string here, and chooseScope() turns it back.
        m_scope->setValue(m_conversationId.value_or(kOrganizationScope));
        connect(m_scope, &ChoiceField::chosen, this, &FolderPicker::chooseScope);
        column->addWidget(m_scope);
    }

    m_up = new Tile;
    m_up->setObjectName("folderUp");
    m_up->setDense(true);
    m_up->setLeading(new IconView(Icon("arrow-up")));
    connect(m_up, &Tile::clicked, this, &FolderPicker::goUp);
    column->addWidget(m_up);

    m_model = new QStandardItemModel(this);
    m_list = new TileList;
    m_list->setObjectName("folderList");
    m_list->setDense(true);
    m_list->setModel(m_model);
    m_list->setLeadingPainter([](QPainter &painter, const QRect &rect, const QModelIndex &) {
        paintEntryIcon(painter, rect, Icon("folder"));
    });
    connect(m_list, &TileList::chosen, this, [this](const QModelIndex &index) { enter(index.row()); });
    column->addWidget(m_list, 1);

    auto *use = new Button("使用此文件夹");
    use->setObjectName("useFolder");
    use->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Finishes with the folder the picker stands in. Clicking a row enters it, so a folder becomes
    // the destination only once it is the last in m_path; with an empty path it is the root of the
    // scope.
    connect(use, &Button::clicked, this, [this] { finish(destination().json()); });
    column->addWidget(use);

    setBody(body);
    showPath();
    load();
}

FileDestination FolderPicker::destination() const
{
    const auto parentId = m_path.isEmpty() ? std::nullopt : std::optional(m_path.last().id());
    return FileDestination::of(m_conversationId, parentId);
}

Task<> FolderPicker::load()
{
    const auto revision = ++m_loadRevision;
    try {
        const auto parentId = m_path.isEmpty() ? std::nullopt : std::optional(m_path.last().id());
        auto entries = co_await listFolder(requireApi(m_state), m_conversationId, parentId);
        // A listing of a place the picker has left since would offer folders that aren't there.
        if (revision != m_loadRevision)
            co_return;
        m_folders.clear();
        for (const auto &entry : entries) {
            // When nothing is excluded the optional is empty and compares unequal to every id, so
            // all folders pass.
            if (entry.isFolder() && entry.id() != m_options.excludedFolderId)
                m_folders.append(entry);
        }
        showFolders();
    } catch (...) {
        // A failure for a place already left is dropped silently, like its listing would be.
        if (revision == m_loadRevision)
            showError(*this, std::current_exception());
    }
}

void FolderPicker::chooseScope(const QString &value)
{
    m_conversationId = value == kOrganizationScope ? std::nullopt : std::optional(value);
    // The folders in the path belong to the previous scope, so the new one starts at its root.
    m_path.clear();
    // Emptied before the new listing arrives, so that a click in the meantime can't enter a folder
    // of the old place. goUp() and enter() do the same.
    m_folders.clear();
    showPath();
    showFolders();
    load();
}

void FolderPicker::goUp()
{
    if (m_path.isEmpty())
        return;
    m_path.removeLast();
    m_folders.clear();
    showPath();
    showFolders();
    load();
}

void FolderPicker::enter(int row)
{
    if (row < 0 || row >= m_folders.size())
        return;
    // Has to come before the clear(), which removes the record being copied.
    m_path.append(m_folders.at(row));
    m_folders.clear();
    showPath();
    showFolders();
    load();
}

// The tile shows the path and is also the way up: inside A and then B it reads "A / B", and at the
// root it is disabled.
void FolderPicker::showPath()
{
    QStringList names;
    for (const auto &folder : m_path)
        names.append(folder.name());
    m_up->setTitle(names.isEmpty() ? "根目录" : names.join(" / "));
    m_up->setEnabled(!m_path.isEmpty());
}

void FolderPicker::showFolders()
{
    m_model->clear();
    for (const auto &folder : m_folders) {
        auto *item = new QStandardItem(folder.name());
        item->setEditable(false);
        m_model->appendRow(item);
    }
}

} // namespace dravik
