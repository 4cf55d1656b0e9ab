#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QSqlDatabase>
#include <QVariantList>

#include "common/stockfigures.h"

namespace mercanta {

// The inventory window's rows: the stock figures of every product with
// any stock activity, by category ID then code, read when the window opens
// and again on request. With the highlight on, products at or below their
// re-order level stand out. Beside the stored figures stands the stock still
// free (Available); a product whose available stock is at or below its
// re-order level has that cell coloured, highlight or not.
class InventoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        Category, Code, Description, OnHand, ReOrderLvl, ReOrderQty, Maximum, OnOrder, Reserved, Available, Status,
        ColumnCount
    };

    // The Available cell's background when the product is short.
    static const QColor ShortColour;

    explicit InventoryModel(QObject *parent = nullptr);

    // Reads the rows, the highlight off; false with the database's
    // description on failure.
    bool load(const QSqlDatabase &db, QString *error);
    // Reads the rows again as they are stored now, keeping the highlight;
    // on failure the rows read before stay.
    bool reload(const QSqlDatabase &db, QString *error);

    static QString caption(int column);
    static int widthTwips(int column);

    bool highlight() const { return m_highlight; }
    void setHighlight(bool on);
    // Whether a row needs re-ordering: its re-order level at or above its
    // stock on hand, empty figures counting as 0.
    bool needsReorder(int row) const;
    // Whether the row's available stock is at or below its re-order level;
    // false when a figure is not a whole number.
    bool isShort(int row) const;
    // The row's figures; nullopt when one is not a whole number.
    std::optional<StockFigures> figures(int row) const;
    // The row of the product with this code as shown; -1 when it is not listed.
    int rowOfCode(const QString &code) const;
    // Asks the views to draw every row again from the rows read.
    void redraw();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool read(const QSqlDatabase &db, bool highlight, QString *error);

    QList<QVariantList> m_rows;
    bool m_highlight = false;
};

} // namespace mercanta
