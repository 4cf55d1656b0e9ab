#pragma once

#include "data/decimal4.h"
#include "data/documentmath.h"
#include "data/money.h"

#include <QList>
#include <cstdint>
#include <optional>

namespace mercanta {

// The window's side of the document arithmetic; the rounding rules are the
// ones the printed document uses (data/documentmath.h).
using documentmath::afterDocumentDiscount;
using documentmath::containedTax;
using documentmath::dividedBy;
using documentmath::lineAmount;
using documentmath::lineTotal;
using documentmath::percentOf;

// amount × quantity for a decimal quantity (points).
Decimal4 timesQuantity(Decimal4 value, int quantity);

using TotalsLine = documentmath::Line;

struct DocumentTotals {
    Money total;
    Money tax;
};

DocumentTotals computeTotals(const QList<TotalsLine> &lines, Decimal4 documentDiscount, Decimal4 taxRate);

// Single items a line moves: the quantity, times the case lot when it counts
// cases. Stock figures move in 16-bit steps: nullopt beyond 32,767 either way.
std::optional<std::int16_t> lineUnits(bool caseQty, int caseLot, int quantity);

} // namespace mercanta
