/*
 * Shows one folder of shared files and carries each command from a click or menu to a service
 * request, then back to a fresh listing. load() fills m_entries and showEntries() rebuilds the
 * model from it in the same order, so a model row doubles as an index into m_entries. Menu
 * commands are plain strings: menuEntry() defines them, rowMenu() and contextMenu() pick from
 * them, and openContextMenu() or runAction() acts on them, so a new command has to be added in all
 * of these steps. Changes are not patched into the rows; the folder is listed again instead.
 */
#include "ui/files/files_page.h"

#include "base/errors.h"
#include "core/api/api.h"
#include "core/media/attachment_downloads.h"
#include "core/state/app_state.h"
#include "platform/file_dialogs.h"
#include "platform/opener.h"
#include "ui/files/entry_icon.h"
#include "ui/files/file_requests.h"
#include "ui/files/folder_picker.h"
#include "ui/files/save_file_as.h"
#include "ui/files/version_sheet.h"
#include "ui/kit/banner.h"
#include "ui/kit/button.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/gestures.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>

namespace dravik {
namespace {

constexpr int kProgressHeight = 2;
constexpr qreal kEmptyShareOfWindow = 0.48;
constexpr qreal kBytesPerKilobyte = 1024.0;
// Carries isFolder() from showEntries() to paintRowIcon(), which is given a model index and not
// the record. The number must differ from the other roles set on the same item, or one setData()
// would overwrite the other.
constexpr int kFolderRole = Qt::UserRole + 1;

const QString kExpired = "文件已过期，无法另存";

void paintRowIcon(QPainter &painter, const QRect &rect, const QModelIndex &index)
{
    const bool folder = index.data(kFolderRole).toBool();
    paintEntryIcon(painter, rect, Icon(folder ? "folder" : "file-document-outline"));
}

// An entry has the same text and icon in both menus, and the icon the chat's menus give the same deed. The icons
// are looked up at first use, once the icon font can be read.
MenuItem menuEntry(const QString &value)
{
    static const QList<MenuItem> entries{
        {.value = "open", .text = "打开", .icon = Icon("open-in-new")},
        {.value = "rename", .text = "重命名", .icon = Icon("pencil-outline")},
        {.value = "move", .text = "移动到", .icon = Icon("folder-move-outline")},
        {.value = "copy", .text = "添加到组织 / 群文件", .icon = Icon("content-copy")},
        {.value = "save", .text = "另存为…", .icon = Icon("download-outline")},
        {.value = "version", .text = "上传新版本", .icon = Icon("upload-outline")},
        {.value = "history", .text = "版本记录", .icon = Icon("history")},
        {.value = "delete", .text = "删除", .icon = Icon("delete-outline"), .destructive = true}};
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const MenuItem &entry) { return entry.value == value; });
    // The values passed to menuOf() have to be in the table above. Where asserts are compiled out,
    // a misspelled one would go on to dereference end().
    Q_ASSERT(found != entries.end());
    return *found;
}

QList<MenuItem> menuOf(const QStringList &values)
{
    QList<MenuItem> items;
    for (const QString &value : values)
        items.append(menuEntry(value));
    return items;
}

// The menu behind a row's trailing button, in the order written here. Folders are not offered
// "copy", so from the menus relocate() gets a folder only for a move.
QList<MenuItem> rowMenu(const FileRecord &entry)
{
    if (entry.isFolder())
        return menuOf({"rename", "move", "delete"});
    return menuOf({"rename", "move", "copy", "save", "version", "history", "delete"});
}

// The shorter menu for a context request on the row. Its "open" has no branch in runAction();
// openContextMenu() handles it itself.
QList<MenuItem> contextMenu(const FileRecord &entry)
{
    if (entry.isFolder())
        return menuOf({"rename", "delete"});
    return menuOf({"open", "save", "rename", "delete"});
}

} // namespace

QString entryDetail(const FileRecord &entry)
{
    if (entry.isFolder())
        return "文件夹";
    // The division is in floating point, so 1536 bytes read "1.5 KB". The unit never changes:
    // 5242880 bytes read "5120.0 KB".
    return QString::number(double(entry.size()) / kBytesPerKilobyte, 'f', 1) + " KB · v" +
           QString::number(entry.version());
}

// Builds the widgets but requests nothing; the first listing waits for showEvent(). The title is
// read from `options` before m_options takes its content, because a base class is initialized
// ahead of the members.
FilesPage::FilesPage(AppState &state, Options options, QWidget *parent)
    : Page(options.embedded ? QString() : options.title, parent)
    , m_state(state)
    , m_options(std::move(options))
{
    setObjectName("filesPage");
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(theme::kGapLarge, theme::kGap, theme::kGap, theme::kGap);
    row->setSpacing(theme::kGap);
    auto *shield = new IconView(Icon("shield-check-outline"));
    shield->setColor(theme::kPrimary);
    row->addWidget(shield);
    auto *note = new Label("仅当前组织或会话成员可访问", theme::TextStyle::Caption);
    note->setColor(theme::kSecondaryText);
    row->addWidget(note, 1);
    m_newFolder = new IconButton(Icon("folder-plus-outline"), "新建文件夹");
    m_newFolder->setObjectName("newFolder");
    connect(m_newFolder, &IconButton::clicked, this, [this] { createFolder(); });
    row->addWidget(m_newFolder);
    m_upload = new IconButton(Icon("upload"), "上传文件");
    m_upload->setObjectName("uploadFile");
    connect(m_upload, &IconButton::clicked, this, [this] { upload(); });
    row->addWidget(m_upload);
    column->addWidget(header);

    m_progress = new ProgressBar;
    m_progress->setObjectName("filesProgress");
    m_progress->setIndeterminate(true);
    m_progress->setFixedHeight(kProgressHeight);
    m_progress->hide();
    column->addWidget(m_progress);

    m_banner = new Banner(Banner::Kind::Error);
    m_banner->setObjectName("filesBanner");
    m_banner->setAction("重试");
    m_banner->hide();
    // Signal handlers here start a coroutine and drop its task, so nobody is left to receive an
    // exception. load() therefore turns its failures into m_error, and the other coroutines show
    // theirs as notices.
    connect(m_banner, &Banner::actionPressed, this, [this] { load(); });
    column->addWidget(m_banner);

    m_model = new QStandardItemModel(this);
    m_list = new TileList;
    m_list->setObjectName("filesList");
    m_list->setModel(m_model);
    m_list->setLeadingPainter(paintRowIcon);
    connect(m_list, &TileList::chosen, this, [this](const QModelIndex &index) {
        // open() takes the record by value, so it keeps its own copy when a later load() replaces
        // m_entries.
        if (index.row() < m_entries.size())
            open(m_entries.at(index.row()));
    });
    connect(m_list, &TileList::actionRequested, this,
            [this](const QModelIndex &index, QPoint at) { openRowMenu(index.row(), at); });
    connect(m_list, &TileList::menuRequested, this,
            [this](const QModelIndex &index, QPoint at) { openContextMenu(index.row(), at); });
    new PullToRefresh(*m_list, [this] { return load(); });
    column->addWidget(m_list, 1);

    // A child of the viewport and in no layout, so placeEmptyState() has to set its geometry
    // whenever the size may have changed.
    m_empty = new EmptyState(Icon("folder-outline"), "团队文件，都在这里", "上传文件，或建立一个文件夹开始协作",
                             m_list->viewport());
    m_empty->setObjectName("filesEmpty");

    setBody(body);
    // With no entries and no error yet, this hides the banner and leaves the empty state visible
    // until the first listing arrives.
    showEntries();
}

void FilesPage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // The call made from the constructor may have measured the page itself, since window() returns
    // the widget when it has no parent window. By now the page is in its real one.
    placeEmptyState();
    // Qt sends a show event each time the page becomes visible again; only the first one loads.
    if (m_loadedOnce)
        return;
    m_loadedOnce = true;
    load();
}

void FilesPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    placeEmptyState();
}

// Takes a number before it suspends and compares it after. If load 1 is still waiting when load 2
// starts, load 1 finds 1 != 2 on its return and leaves both entries and error alone, whether it
// succeeded or failed. A failed latest load keeps the old m_entries, so the banner appears above
// the rows already shown.
Task<> FilesPage::load()
{
    const auto revision = ++m_loadRevision;
    setBusy(true);
    // Gives the busy count back on every way out, including the early returns of an outdated load.
    const auto done = finally(this, [this] { setBusy(false); });
    try {
        auto entries = co_await listFolder(requireApi(m_state), m_options.conversationId, m_options.parentId);
        if (revision != m_loadRevision)
            co_return;
        sortEntries(entries);
        m_entries = std::move(entries);
        m_error.clear();
    } catch (...) {
        if (revision != m_loadRevision)
            co_return;
        // Qualified because the member errorText() hides the free function of that name;
        // createFolder() below needs the same.
        m_error = dravik::errorText(std::current_exception());
    }
    showEntries();
}

Task<> FilesPage::createFolder()
{
    try {
        const auto name = co_await askText(*this, "新建文件夹");
        // Leaving the dialog and confirming an empty name are treated alike: no request and no
        // reload.
        if (!name || name->isEmpty())
            co_return;
        co_await dravik::createFolder(requireApi(m_state), *name, m_options.conversationId, m_options.parentId);
    } catch (...) {
        showError(*this, std::current_exception());
        co_return;
    }
    co_await load();
}

Task<> FilesPage::upload(std::optional<FileRecord> version)
{
    const auto path = co_await m_state.platform().fileDialogs->openFile();
    if (!path || path->isEmpty())
        co_return;
    // Raised only after a file is chosen, so the page doesn't look busy while the system dialog is
    // open or after it is cancelled.
    setBusy(true);
    const auto done = finally(this, [this] { setBusy(false); });
    try {
        UploadFields fields{.fileId = std::nullopt,
                            .mediaKind = std::nullopt,
                            .parent = m_options.parentId,
                            .uploadRequestId = std::nullopt};
        // The id is what makes this a new version of an existing file; without it the service gets
        // a new file for the current folder.
        if (version)
            fields.fileId = version->id();
        co_await requireApi(m_state)->upload(*path, m_options.conversationId, fields);
        // Runs while the upload still holds its own count, so m_busy goes 1, 2, 1, 0 and the
        // progress bar stays visible without a gap between upload and listing.
        co_await load();
    } catch (...) {
        showError(*this, std::current_exception());
    }
}

// A folder opens as a further page in the same conversation, and `version` plays no part. A file
// is downloaded first, in the given version if there is one, and the resulting local path goes to
// the system's opener.
Task<> FilesPage::open(FileRecord entry, std::optional<qint64> version)
{
    if (entry.isFolder()) {
        auto *page = new FilesPage(m_state, {.conversationId = m_options.conversationId,
                                             .parentId = entry.id(),
                                             .title = entry.name(),
                                             .embedded = false});
        // Resumes when the pushed page is left, and then this folder is listed again.
        co_await Navigator::of(this)->push(page);
        co_await load();
        co_return;
    }
    QString path;
    try {
        path = co_await m_state.attachments().download(entry, m_options.conversationId, version);
    } catch (...) {
        showError(*this, std::current_exception());
        co_return;
    }
    // Kept apart from the download's try block, so that only a FileError from the opener gets the
    // text with the path; one from the download is reported as itself.
    try {
        co_await m_state.platform().opener->openFile(path);
    } catch (const FileError &) {
        showError(*this, "there are some errors when open " + path);
    } catch (...) {
        showError(*this, std::current_exception());
    }
}

Task<> FilesPage::saveFile(FileRecord entry)
{
    if (entry.expired()) {
        showError(*this, kExpired);
        co_return;
    }
    co_await saveFileAs(*this, &m_state, entry);
}

// Catches for the steps below it: rename(), remove(), showHistory() and relocate() let a failed
// request throw. An exception also skips the reload at the end of runAction().
Task<> FilesPage::action(QString value, FileRecord entry)
{
    try {
        co_await runAction(value, entry);
    } catch (...) {
        showError(*this, std::current_exception());
    }
}

Task<> FilesPage::runAction(QString value, FileRecord entry)
{
    // The helpers that return a bool replace this with whether to list again, so a cancelled
    // rename, deletion or move leaves the rows untouched. For the commands that return nothing it
    // stays true.
    bool reload = true;
    if (value == "rename") {
        reload = co_await rename(entry);
    } else if (value == "delete") {
        reload = co_await remove(entry);
    } else if (value == "version") {
        co_await upload(entry);
    } else if (value == "history") {
        reload = co_await showHistory(entry);
    } else if (value == "save") {
        co_await saveFile(entry);
    } else if (value == "copy" || value == "move") {
        reload = co_await relocate(entry, value == "copy");
    }
    if (reload)
        co_await load();
}

// The current name is the starting text. False means that nothing was sent.
Task<bool> FilesPage::rename(FileRecord entry)
{
    const auto name = co_await askText(*this, "重命名", {.hint = {}, .initial = entry.name(), .multiline = false});
    if (!name || name->isEmpty())
        co_return false;
    co_await renameEntry(requireApi(m_state), entry.id(), *name);
    co_return true;
}

Task<bool> FilesPage::remove(FileRecord entry)
{
    const bool confirmed = co_await confirm(*this, "删除文件", "确定删除“" + entry.name() + "”？",
                                            {.confirmLabel = "删除", .destructive = true});
    if (!confirmed)
        co_return false;
    co_await deleteEntry(requireApi(m_state), entry.id());
    co_return true;
}

Task<bool> FilesPage::showHistory(FileRecord entry)
{
    const auto versions = co_await listVersions(requireApi(m_state), entry.id());
    // The sheet ends with the chosen version number, or with an invalid value when it is closed
    // without a choice.
    const auto chosen = co_await Navigator::of(this)->open(new VersionSheet(versions));
    // Not awaited, so the listing is refreshed while the old version is still downloading. Its
    // errors can't reach action() from here; open() shows them itself.
    if (chosen.isValid())
        open(entry, chosen.toLongLong());
    co_return true;
}

// A copy starts the picker at the organization's root whatever this page shows, while a move
// starts in the page's own conversation. An entry that is a folder is passed as excluded.
Task<bool> FilesPage::relocate(FileRecord entry, bool copy)
{
    auto *picker =
        new FolderPicker(m_state, {.conversationId = copy ? std::nullopt : m_options.conversationId,
                                   .excludedFolderId = entry.isFolder() ? std::optional(entry.id()) : std::nullopt,
                                   .copy = copy});
    const auto chosen = co_await Navigator::of(this)->push(picker);
    // An invalid result means the picker was left. Choosing the root is a valid result without a
    // parent, so the two must not be confused.
    if (!chosen.isValid())
        co_return false;
    const FileDestination destination(chosen.toJsonObject());
    if (copy)
        co_await copyEntry(requireApi(m_state), entry.id(), destination.json());
    else
        co_await moveEntry(requireApi(m_state), entry.id(), destination.parentId());
    co_return true;
}

Task<> FilesPage::openRowMenu(int row, QPoint globalPosition)
{
    if (row < 0 || row >= m_entries.size())
        co_return;
    // Copied before the menu opens: a load() that ends meanwhile may replace m_entries, and the
    // same row could then be another entry.
    const FileRecord entry = m_entries.at(row);
    const auto chosen = co_await openMenu(*this, globalPosition, rowMenu(entry));
    if (chosen)
        co_await action(*chosen, entry);
}

Task<> FilesPage::openContextMenu(int row, QPoint globalPosition)
{
    if (row < 0 || row >= m_entries.size())
        co_return;
    const FileRecord entry = m_entries.at(row);
    const auto chosen = co_await openMenu(*this, globalPosition, contextMenu(entry));
    if (!chosen)
        co_return;
    // "open" must be caught here, since runAction() would do nothing for it but reload. Taking
    // "save" directly avoids the reload that follows it in runAction().
    if (*chosen == "open")
        co_await open(entry);
    else if (*chosen == "save")
        co_await saveFile(entry);
    else
        co_await action(*chosen, entry);
}

// Each true needs exactly one false. A surplus false would take the count below zero, and the next
// load would run without disabling the buttons or showing the bar.
void FilesPage::setBusy(bool busy)
{
    m_busy += busy ? 1 : -1;
    m_newFolder->setEnabled(!isBusy());
    m_upload->setEnabled(!isBusy());
    m_progress->setVisible(isBusy());
}

// Rebuilds the rows from scratch out of m_entries and m_error; clear() deletes the old items and
// appendRow() hands the new ones to the model. Call it after any change to either field.
void FilesPage::showEntries()
{
    m_banner->setText(m_error);
    m_banner->setVisible(!m_error.isEmpty());
    m_model->clear();
    for (const auto &entry : m_entries) {
        auto *item = new QStandardItem(entry.name());
        item->setEditable(false);
        item->setData(entryDetail(entry), TileRole::Subtitle);
        item->setData("dots-vertical", TileRole::TrailingAction);
        item->setData("更多", Qt::ToolTipRole);
        item->setData(entry.isFolder(), kFolderRole);
        m_model->appendRow(item);
    }
    // Depends on the entries alone, so a first load that fails shows the banner and the empty
    // state together.
    m_empty->setVisible(m_entries.isEmpty());
    placeEmptyState();
}

void FilesPage::placeEmptyState()
{
    const QWidget *screen = window();
    // Measured on the whole window rather than on the list, and cut to whole pixels: a window 1001
    // high gives 480.48, hence 480.
    const int height = int(screen->height() * kEmptyShareOfWindow);
    m_empty->setGeometry(0, 0, m_list->viewport()->width(), height);
}

} // namespace dravik
