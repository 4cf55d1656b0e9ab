#include "explorer/ui/frmexplorerrefresh.h"

#include "explorer/categorynodes.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/itemlistview.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace mercanta {

bool frmExplorer::listShows(const DataChanges &changes) const
{
    // A category lists its items, a master those of all its categories.
    if (!CategoryNodes::isCategoryKey(m_shownKey) && !CategoryNodes::isCategoryMaster(m_shownKey))
        return false;
    const QString table = CategoryNodes::kindOfKey(m_shownKey);
    if (table != QLatin1String("Products") && table != QLatin1String("Recipients"))
        return false;
    return touchesTable(changes, table);
}

void frmExplorer::dataStored(const DataChanges &changes)
{
    if (!listShows(changes))
        return;
    if (m_refreshHold > 0) {
        m_refreshPending = true;
        return;
    }
    // Nobody asked for this refresh: the user's place in the list is kept
    // when the selected item is still listed.
    const int p = FindColumn(QStringLiteral("Code"));
    const int before = selectedRow();
    const QString code = p >= 0 && before >= 0 ? m_model->text(before, p) : QString();
    reloadShownNode();
    if (code.isEmpty())
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->text(row, p) != code)
            continue;
        if (row != selectedRow()) {
            const QModelIndex item = m_model->index(row, 0);
            lsvExplorer->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect
                                                                     | QItemSelectionModel::Rows);
            lsvExplorer->activeView()->scrollTo(item);
            ItemClick(item);
        }
        break;
    }
}

} // namespace mercanta
