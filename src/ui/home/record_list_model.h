// The rows of a home list, kept by record id: a list model whose rows are replaced in place when only their
// contents changed, so the view keeps its scroll position, current row and hover. Only a change of the ids (a row
// added, gone or moved) resets the model, and the view then finds its current row again by id.
#pragma once

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QScrollBar>

#include <functional>

namespace dravik {

template <class Row>
class RecordListModel : public QAbstractListModel {
public:
    using RowData = std::function<QVariant(const Row &, int role)>;

    RecordListModel(RowData rowData, QObject *parent = nullptr)
        : QAbstractListModel(parent)
        , m_rowData(std::move(rowData))
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        return m_rowData(m_rows.at(index.row()), role);
    }

    const QList<Row> &rows() const { return m_rows; }
    const Row &row(int index) const { return m_rows.at(index); }

    // Returns whether the rows were reset (the ids changed) rather than updated in place.
    bool setRows(QList<Row> rows)
    {
        if (sameIds(rows)) {
            m_rows = std::move(rows);
            if (!m_rows.isEmpty())
                emit dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1));
            return false;
        }
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return true;
    }

    int rowOf(const QString &id) const
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).id == id)
                return static_cast<int>(i);
        }
        return -1;
    }

private:
    bool sameIds(const QList<Row> &rows) const
    {
        if (rows.size() != m_rows.size())
            return false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).id != m_rows.at(i).id)
                return false;
        }
        return true;
    }

    RowData m_rowData;
    QList<Row> m_rows;
};

// Replaces the rows of the view's model. After a reset the row that stood at the top of the view stands there
// again, at the same offset, and the current row stays current.
template <class Row>
void replaceRows(QAbstractItemView &view, RecordListModel<Row> &model, QList<Row> rows)
{
    const QModelIndex top = view.indexAt(QPoint(0, 0));
    const QString topId = top.isValid() ? model.row(top.row()).id : QString();
    const int topOffset = top.isValid() ? view.visualRect(top).top() : 0;
    const QModelIndex current = view.currentIndex();
    const QString currentId = current.isValid() ? model.row(current.row()).id : QString();
    const int scrolled = view.verticalScrollBar()->value();
    if (!model.setRows(std::move(rows)))
        return;

    if (const int row = model.rowOf(currentId); row >= 0)
        view.selectionModel()->setCurrentIndex(model.index(row), QItemSelectionModel::NoUpdate);
    view.doItemsLayout();
    const int anchored = model.rowOf(topId);
    if (anchored < 0 || scrolled == 0) {
        view.verticalScrollBar()->setValue(scrolled);
        return;
    }
    view.scrollTo(model.index(anchored), QAbstractItemView::PositionAtTop);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() - topOffset);
}

} // namespace dravik
