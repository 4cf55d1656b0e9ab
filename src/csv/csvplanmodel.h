#pragma once

#include "csv/csvimport.h"

#include <QAbstractTableModel>

namespace mercanta {

// An import plan as a list: refused lines first, then changed rows, then
// new ones; one row per line of the file that does something.
class CsvPlanModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Line, Code, Outcome, Details, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setPlan(const CsvImportPlan *plan);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "New: 1   Changed: 2   Unchanged: 3   Refused: 4".
    static QString summary(const CsvImportPlan &plan);

private:
    const CsvImportPlan *m_plan = nullptr;
};

} // namespace mercanta
