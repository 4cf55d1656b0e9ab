#pragma once

#include "transactions/trxline.h"

#include <QList>
#include <QString>
#include <optional>

namespace mercanta {

// The recalculation of a line after each edit: prices from the product's
// single or case retail price, points and business value following the
// quantity and the unit, and the price conversion of the case box.

enum class LineField { Code, Case, Quantity, Discount, Price };

inline constexpr int MaxQuantity = 999; // three digits
Money maxPrice();

void recalculateLine(TrxLine &line, LineField edited);
// A new product on the line: its retail price for the line's unit.
void setLineProduct(TrxLine &line, const ProductFacts &product);
// The case box clicked: flips the flag (never for a case of one), moves the
// price to the other unit and recalculates. False when nothing changed.
bool toggleLineCase(TrxLine &line);
// Whether the stock still free covers the line (invoices warn when not):
// on hand, less what unprocessed invoices reserve, plus what is on order.
// The product's Reserved holds this document's own stored lines as well
// (ownReserved, see reservedBy): those are not another invoice's promise.
bool hasEnoughStock(const TrxLine &line, std::int64_t ownReserved = 0);
// Units of the lines that name the product (as stored: what they reserve).
std::int64_t reservedBy(const QList<TrxLine> &lines, int productCode);
// Units of the line; nullopt beyond the 16-bit range.
std::optional<std::int16_t> unitsOf(const TrxLine &line);

// Typed cell texts. An empty text is 0; anything else that is not a number,
// or is out of range, gives the message to show and no value.
struct CellValue {
    std::optional<Money> money;
    std::optional<Decimal4> number;
    std::optional<int> whole;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
CellValue parseQuantity(const QString &text);
// Above 100 reads as 100.
CellValue parseDiscount(const QString &text);
CellValue parsePrice(const QString &text);

} // namespace mercanta
