#pragma once

#include <QMap>
#include <QtGlobal>

namespace mercanta {

// What one save of a document does to one product's figures, in single items.
struct StockMove {
    qint64 onHand = 0;
    qint64 reserved = 0;
    qint64 onOrder = 0;
    qint64 htd = 0;
    qint64 ytd = 0;
    qint64 mtd = 0;

    bool isNone() const { return *this == StockMove{}; }
    bool operator==(const StockMove &) const = default;
};

// The posting rule. An unprocessed invoice holds its lines' units in
// Reserved, an unprocessed order in OnOrder, a credit note nowhere; a save
// moves the held figure from what the stored lines held to what the lines
// hold now. Processing releases what the stored lines held and posts the
// new units: an invoice takes them off OnHand and counts them sold, a credit
// note brings them back and takes them off the sales, an order adds them to
// OnHand.
//
// storedUnits: per product code, the units of the document's lines as stored
// before this save (none for a new document); newUnits: the units its lines
// hold after it. The result names only products whose figures move.
QMap<int, StockMove> stockMoves(int trxType, bool processing, const QMap<int, qint64> &storedUnits,
                                const QMap<int, qint64> &newUnits);

// The same for one product.
StockMove stockMove(int trxType, bool processing, qint64 storedUnits, qint64 newUnits);

} // namespace mercanta
