// The model of a list of tiles to tick, such as the members to add to a group: each row carries an id and a check
// box, and the ticked ids are kept in the order they were last ticked.
#pragma once

#include <QStandardItemModel>
#include <QStringList>

namespace dravik {

class TileChecklist : public QStandardItemModel {
    Q_OBJECT

public:
    explicit TileChecklist(QObject *parent = nullptr);

    void addTile(const QString &id, const QString &title, const QString &subtitle);
    // Ticks an unticked row, unticks a ticked one; a row that is not there changes nothing.
    void toggle(int row);
    const QStringList &ticked() const { return m_ticked; }

signals:
    void tickedChanged();

private:
    QStringList m_ticked;
};

} // namespace dravik
