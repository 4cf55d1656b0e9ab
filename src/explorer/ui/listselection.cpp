/*
 * Reads and changes a selection as whole rows, working on the ranges that the selection model
 * holds. Those ranges come in no set order and may share rows, so the reading methods sort them or
 * look for the lowest row. Changes go through the selection model, so the views that use it
 * follow. copyText() joins the selected rows with a header's visible columns.
 */
#include "explorer/ui/listselection.h"

#include "explorer/clipboardtext.h"
#include "explorer/itemlistmodel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

namespace mercanta {

ListSelection::ListSelection(QItemSelectionModel *selection, const ItemListModel *model)
    : m_selection(selection), m_model(model)
{
}

int ListSelection::selectedRow() const
{
    if (!m_selection)
        return -1;
    const QModelIndex current = m_selection->currentIndex();
    if (current.isValid() && m_selection->isRowSelected(current.row(), {}))
        return current.row();
    // The current row can be unselected, for example after a Ctrl+click on it. With ranges 7-9 and
    // 2-3 the answer is then 2, whichever range comes first.
    int first = -1;
    for (const QItemSelectionRange &r : m_selection->selection()) {
        if (first < 0 || r.top() < first)
            first = r.top();
    }
    return first;
}

QList<int> ListSelection::selectedRows() const
{
    QList<int> rows;
    if (!m_selection)
        return rows;
    for (const QItemSelectionRange &r : m_selection->selection()) {
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ListSelection::selectOnly(int row)
{
    m_selection->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect
                                                             | QItemSelectionModel::Rows);
}

void ListSelection::selectAll()
{
    const int rows = m_model->rowCount();
    if (rows == 0 || m_model->columnCount() == 0)
        return;
    m_selection->select(QItemSelection(m_model->index(0, 0), m_model->index(rows - 1, m_model->columnCount() - 1)),
                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Selects the gaps between the sorted ranges. Of 10 rows with 2-3 and 6 selected, the gaps are 0-1
// and 4-5, and the rest after the loop is 7-9. When all rows are selected the result is empty and
// the selection is cleared.
void ListSelection::invert()
{
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    if (rows == 0 || columns == 0)
        return;
    // Whole ranges rather than one selection per row: lists are long.
    QList<std::pair<int, int>> selected;
    for (const QItemSelectionRange &r : m_selection->selection())
        selected.append({r.top(), r.bottom()});
    std::sort(selected.begin(), selected.end());
    QItemSelection inverted;
    int next = 0;
    for (const auto &[top, bottom] : selected) {
        if (top > next)
            inverted.select(m_model->index(next, 0), m_model->index(top - 1, columns - 1));
        // The maximum keeps a range inside an earlier one from moving back: after 0-8, a range 2-3
        // leaves next at 9.
        next = std::max(next, bottom + 1);
    }
    if (next < rows)
        inverted.select(m_model->index(next, 0), m_model->index(rows - 1, columns - 1));
    m_selection->select(inverted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString ListSelection::copyText(const QHeaderView *header) const
{
    const QList<int> rows = selectedRows();
    QList<int> columns;
    QStringList headers;
    // Walks the positions on screen but collects logical columns, which is what the model is asked
    // by.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= m_model->columnCount() || header->isSectionHidden(logical))
            continue;
        columns.append(logical);
        headers.append(m_model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    QList<QStringList> lines;
    lines.reserve(rows.size());
    for (int r : rows) {
        QStringList fields;
        for (int c : columns)
            fields.append(m_model->text(r, c));
        lines.append(fields);
    }
    return tabSeparatedText(headers, lines);
}

} // namespace mercanta
