#pragma once

#include <QList>
#include <QString>

class QHeaderView;
class QItemSelectionModel;

namespace mercanta {

class ItemListModel;

// The item list's selection as the explorer's commands read and set it:
// whole rows, over the list's model. The selection itself stays the views'
// (both views share it).
class ListSelection
{
public:
    ListSelection(QItemSelectionModel *selection, const ItemListModel *model);

    // The current row when it is selected, else the first selected; -1 for none.
    int selectedRow() const;
    // Every selected row once, in list order.
    QList<int> selectedRows() const;

    // The row becomes the current one and the only one selected.
    void selectOnly(int row);
    void selectAll();
    // Selected rows become unselected and the others selected.
    void invert();

    // The selected rows as tab-separated text under their headers, the
    // columns as the header shows them (moved ones where they are, hidden
    // ones left out).
    QString copyText(const QHeaderView *header) const;

private:
    QItemSelectionModel *m_selection;
    const ItemListModel *m_model;
};

} // namespace mercanta
