// The rows of an administration list: one tile for each record, kept by the record's id, so that a refresh that
// brings the same records in the same order updates the tiles in place instead of building them again.
#pragma once

#include "ui/kit/tile.h"

#include <QList>
#include <QStringList>

namespace dravik {

// Whether the rows stand for exactly these ids, in this order. When they don't, their tiles are deleted and the
// rows emptied, for the caller to build them anew.
template <class Row>
bool keepRows(QList<Row> &rows, const QStringList &ids)
{
    bool same = rows.size() == ids.size();
    for (qsizetype i = 0; same && i < rows.size(); ++i)
        same = rows.at(i).id == ids.at(i);
    if (same)
        return true;
    for (const Row &row : rows)
        delete row.tile;
    rows.clear();
    return false;
}

template <class Row>
QList<Tile *> tilesOf(const QList<Row> &rows)
{
    QList<Tile *> tiles;
    for (const Row &row : rows)
        tiles.append(row.tile);
    return tiles;
}

} // namespace dravik
