/*
 * Lists the given versions as tiles in a sheet that ends with the tapped version's number. The
 * constructor turns each record into a model item that keeps the number under Qt::UserRole + 1,
 * and the tap handler reads it back from there for finish().
 */
#include "ui/files/version_sheet.h"

#include "ui/files/entry_icon.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QStandardItemModel>

namespace dravik {
namespace {

constexpr int kMostRowsShown = 6;

} // namespace

VersionSheet::VersionSheet(QList<FileVersionRecord> versions, QWidget *parent)
    : Sheet("文件版本", parent)
{
    setObjectName("versionSheet");
    auto *model = new QStandardItemModel(this);
    for (const auto &version : versions) {
        auto *item = new QStandardItem("版本 " + QString::number(version.version()));
        item->setEditable(false);
        item->setData(version.sizeText() + " 字节 · " + version.createdAtText(), TileRole::Subtitle);
        item->setData(version.version(), Qt::UserRole + 1);
        model->appendRow(item);
    }
    auto *list = new TileList;
    list->setObjectName("versionList");
    list->setModel(model);
    list->setLeadingPainter([](QPainter &painter, const QRect &rect, const QModelIndex &) {
        paintEntryIcon(painter, rect, Icon("history"));
    });
    // The height makes room for one to six tiles: 3 versions give 3, 20 give 6, and an empty list
    // still keeps one.
    const auto rows = std::min<qsizetype>(versions.size(), kMostRowsShown);
    list->setFixedHeight(int(std::max<qsizetype>(rows, 1)) * theme::kTileHeight);
    connect(list, &TileList::chosen, this, [this](const QModelIndex &index) { finish(index.data(Qt::UserRole + 1)); });
    setContent(list);
}

} // namespace dravik
