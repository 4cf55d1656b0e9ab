#pragma once

#include "transactions/trxline.h"

#include <QList>
#include <QMap>
#include <QString>

namespace mercanta {

// What an invoice sold of one product, in single items, and what the credit
// notes made from it credit already.
struct CreditableUnits {
    qint64 sold = 0;
    qint64 credited = 0;
    qint64 left() const { return sold > credited ? sold - credited : 0; }
};
using CreditableByProduct = QMap<int, CreditableUnits>; // by product code

// The lines of a new credit note for an invoice: its products, prices and
// discounts in its order, each product's lines cut to what is left to credit
// and dropped where nothing is. A case line that can no longer be credited
// in whole cases becomes single items at the invoice's price per item.
QList<TrxLine> creditLinesFrom(const QList<TrxLine> &invoiceLines, const CreditableByProduct &creditable);

// One line of a credit note: its product and units in single items.
struct CreditLineUnits {
    int code = 0;
    qint64 units = 0;
};
// Why the credit note's lines credit more than the invoice left to credit,
// naming the first line that goes beyond it; empty when they do not.
QString creditExcessProblem(const QList<CreditLineUnits> &lines, const CreditableByProduct &creditable);

// "Credit for invoice 12": the new credit note's reference.
QString creditReference(int invoiceNumber);
QString everythingCreditedMessage(int invoiceNumber);

} // namespace mercanta
