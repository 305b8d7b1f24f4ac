/*
 * Fills a standard item model with checkable tiles and keeps the ticked ids in a list beside it.
 * toggle() changes the row's check mark and that list together, then signals.
 */
#include "ui/kit/tile_checklist.h"

#include "ui/kit/tile_list.h"

namespace dravik {

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

} // namespace

TileChecklist::TileChecklist(QObject *parent)
    : QStandardItemModel(parent)
{
}

void TileChecklist::addTile(const QString &id, const QString &title, const QString &subtitle)
{
    auto *item = new QStandardItem;
    item->setData(title, TileRole::Title);
    item->setData(subtitle, TileRole::Subtitle);
    // An unticked row needs a valid false: without any value the delegate draws no check box.
    item->setData(false, TileRole::Checked);
    item->setData(id, kIdRole);
    item->setEditable(false);
    appendRow(item);
}

void TileChecklist::toggle(int row)
{
    QStandardItem *tile = item(row);
    if (!tile)
        return;
    const QString id = tile->data(kIdRole).toString();
    const bool ticked = !tile->data(TileRole::Checked).toBool();
    tile->setData(ticked, TileRole::Checked);
    // Ticked again, it counts from its last ticking.
    m_ticked.removeAll(id);
    // Ticking A, then B, then A off and on again leaves B, A.
    if (ticked)
        m_ticked.append(id);
    emit tickedChanged();
}

} // namespace dravik
