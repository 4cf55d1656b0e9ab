#pragma once

#include "data/money.h"

#include <QList>

namespace mercanta {

// The arithmetic of a transaction's lines and totals, shared by the window
// that edits a document and the report that prints it, so both show the
// same figures to the cent.
namespace documentmath {

// One stored line: quantity (cases or single items), unit price and line
// discount in percent.
struct Line {
    qint64 quantity = 0;
    Money price;
    double discount = 0;
};

// The line total as a line is read: gross less the discount, the discount
// amount passing through single precision before it becomes currency.
Money lineTotal(const Line &line);

struct Totals {
    Money net;      // the lines after their own discounts
    Money discount; // the document discount taken off net
    Money total;    // what the document comes to; prices include tax
    Money tax;      // the tax contained in total
};

// The document discount and the tax rate are percentages held in single
// precision, as the document keeps them.
Totals totals(const QList<Line> &lines, float documentDiscount, float taxRate);

} // namespace documentmath
} // namespace mercanta
