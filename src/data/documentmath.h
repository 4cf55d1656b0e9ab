#pragma once

#include "data/decimal4.h"
#include "data/money.h"

#include <QList>
#include <QVariant>

namespace mercanta {

// The arithmetic of a transaction's lines and totals, shared by the window
// that edits a document and the report that prints it, so both show the
// same figures to the cent. It is exact decimal arithmetic, rounded half to
// even at four decimals at each step named here and nowhere else.
namespace documentmath {

// amount × percent / 100.
Money percentOf(Money amount, Decimal4 percent);
// amount / divisor (> 0).
Money dividedBy(Money amount, int divisor);

// The line total a line shows: quantity × price less the line discount,
// the discount amount rounded on its own.
Money lineTotal(qint64 quantity, Money price, Decimal4 discount);
// What a line brings to the document total: quantity × (price less the
// discount on it), rounded once. It can differ from the line total by a
// ten-thousandth where the discount amount ends on a half.
Money lineAmount(qint64 quantity, Money price, Decimal4 discount);
// A line's amount less the rounded document discount.
Money afterDocumentDiscount(Money lineAmount, Decimal4 documentDiscount);
// The tax held in an amount whose price includes tax at this rate:
// amount less the rounded amount × 100 / (100 + rate).
Money containedTax(Money amount, Decimal4 taxRate);

// The single items one case holds: a case lot missing, not a number or
// below one counts as one, wherever cases are turned into items.
int caseLotOf(int lot);
int caseLotOf(const QVariant &stored);

// The retail price of a line's unit: the case price by the case, the single
// price by the item. A case of one is one item, so without a case price
// (empty or 0) it costs what the item costs.
Money retailPrice(bool byCase, int caseLot, Money casePrice, Money singlePrice);

// One stored line: quantity (cases or single items), unit price and line
// discount in percent.
struct Line {
    qint64 quantity = 0;
    Money price;
    Decimal4 discount;
};

struct Totals {
    Money net;      // the lines' amounts after their own discounts
    Money discount; // the document discount taken off net
    Money total;    // what the document comes to; prices include tax
    Money tax;      // the tax contained in total
};

Totals totals(const QList<Line> &lines, Decimal4 documentDiscount, Decimal4 taxRate);

} // namespace documentmath
} // namespace mercanta
