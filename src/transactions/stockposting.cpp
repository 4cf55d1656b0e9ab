/*
 * Works out by how much a save changes a product's figures; it touches no database. stockMoves
 * applies stockMove to the products of both unit maps and drops results that move nothing.
 */
#include "transactions/stockposting.h"

#include "transactions/trxtypes.h"

namespace mercanta {

StockMove stockMove(int trxType, bool processing, qint64 storedUnits, qint64 newUnits)
{
    StockMove m;
    // An unprocessed invoice going from 10 to 15 units gives reserved +5. Processing it instead
    // gives reserved -10, onHand -15 and sales +15.
    const qint64 heldAfter = processing ? 0 : newUnits;
    if (trxType == TrxType::Invoice)
        m.reserved = heldAfter - storedUnits;
    else if (trxType == TrxType::PurchaseOrder)
        m.onOrder = heldAfter - storedUnits;
    if (!processing)
        return m;
    if (trxType == TrxType::Invoice) {
        m.onHand = -newUnits;
        m.htd = m.ytd = m.mtd = newUnits;
    } else if (trxType == TrxType::CreditNote) {
        m.onHand = newUnits;
        m.htd = m.ytd = m.mtd = -newUnits;
    } else if (trxType == TrxType::PurchaseOrder) {
        m.onHand = newUnits;
    }
    return m;
}

QMap<int, StockMove> stockMoves(int trxType, bool processing, const QMap<int, qint64> &storedUnits,
                                const QMap<int, qint64> &newUnits)
{
    QMap<int, StockMove> out;
    auto add = [&](int code) {
        if (out.contains(code))
            return;
        // A code missing from one map counts as 0 there, so a removed product gives back what it
        // held.
        const StockMove m = stockMove(trxType, processing, storedUnits.value(code), newUnits.value(code));
        if (!m.isNone())
            out.insert(code, m);
    };
    for (auto it = newUnits.cbegin(); it != newUnits.cend(); ++it)
        add(it.key());
    for (auto it = storedUnits.cbegin(); it != storedUnits.cend(); ++it)
        add(it.key());
    return out;
}

} // namespace mercanta
