#pragma once

#include "transactions/transactionsql.h"
#include "transactions/trxdocument.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QSqlDatabase>
#include <functional>

namespace mercanta {

// The line grid's rows: the document's lines and, while the document can be
// edited, one empty row at the end where a product code starts a new line.
// Edits are recalculated at once; a refused cell tells why through refused().
class LineItemsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Code, Description, Case, CaseQty, Qty, Disc, Price, BusValue, Points, LineTotal, ColumnCount };

    // Finds the product a typed code names; the error text when the read failed.
    using ProductLookup = std::function<trxsql::ReadStatus(int code, ProductFacts *product, QString *error)>;
    // The catalogue of this connection.
    static ProductLookup catalogueOf(QSqlDatabase db);

    explicit LineItemsModel(ProductLookup lookup, QObject *parent = nullptr);

    // The document shown; the model never owns it. Resets the rows.
    void setDocument(TrxDocument *document);
    TrxDocument *document() const { return m_doc; }

    bool isNewLineRow(int row) const;
    // Where the cursor goes once Enter took the value of this cell: from a
    // line's code to its quantity, from its quantity to the new line's code.
    // Invalid where it stays.
    QModelIndex cellAfterEnter(const QModelIndex &edited) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Typed text for Code, Qty, Disc% and Price; the case box is toggled
    // with toggleCase().
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    // The case box clicked on a line; false when it cannot change.
    bool toggleCase(int row);
    // Whether the stock still free falls short of the line (never for the new-line row).
    bool lineShortOfStock(int row) const;

signals:
    void refused(const QString &message);
    // A line was added, changed or removed: totals and change marks follow.
    void linesEdited(int row);

private:
    void lineChanged(int row);

    ProductLookup m_lookup;
    TrxDocument *m_doc = nullptr;
    QLocale m_locale;
};

} // namespace mercanta
