#pragma once

#include "data/money.h"
#include "data/decimal4.h"

#include <QList>
#include <cstdint>
#include <optional>

namespace mercanta {

// The arithmetic of line totals, document totals and the tax contained in
// them. Everything is exact decimal arithmetic rounded half to even at four
// decimals, so the window, the stored total and the printed document agree.

// amount × percent / 100, rounded.
Money percentOf(Money amount, Decimal4 percent);
// amount × quantity for a decimal quantity (points), rounded.
Decimal4 timesQuantity(Decimal4 value, int quantity);

// amount / divisor (> 0), rounded.
Money dividedBy(Money amount, int divisor);

// quantity × price less the line discount.
Money lineTotal(int quantity, Money price, Decimal4 discount);
// A line total less the document discount.
Money afterDocumentDiscount(Money lineAmount, Decimal4 documentDiscount);
// The tax held in an amount whose price includes tax at this rate.
Money containedTax(Money amount, Decimal4 taxRate);

struct TotalsLine {
    int quantity = 0;
    Money price;
    Decimal4 discount;
};

struct DocumentTotals {
    Money total;
    Money tax;
};

DocumentTotals computeTotals(const QList<TotalsLine> &lines, Decimal4 documentDiscount, Decimal4 taxRate);

// Single items a line moves: the quantity, times the case lot when it counts
// cases. Stock figures move in 16-bit steps: nullopt beyond 32,767 either way.
std::optional<std::int16_t> lineUnits(bool caseQty, int caseLot, int quantity);

} // namespace mercanta
