#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QLocale>

#include "wizards/wizardsql.h"

namespace mercanta {

// The search wizard's results in the order found: "Type", "Number" and
// "Date" as shown, and a fourth column "Type" with the type code, which the
// list keeps out of sight.
class SearchResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { TypeText = 0, Number, Date, TypeCode, ColumnCount };

    explicit SearchResultModel(QObject *parent = nullptr, const QLocale &locale = QLocale());

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setRows(const QList<FoundTransaction> &rows);
    const QList<FoundTransaction> &rows() const { return m_rows; }
    QString text(int row, int column) const;

    // A stored date in the short date form; text that is no date stays as it is.
    static QString dateText(const QVariant &value, const QLocale &locale);

private:
    QList<FoundTransaction> m_rows;
    QLocale m_locale;
};

} // namespace mercanta
