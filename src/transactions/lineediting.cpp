/*
 * Keeps a transaction line consistent while it is edited and turns typed cell texts into values. A
 * new product or a changed unit ends in recalculateLine, which fills in a missing price and then
 * derives business value and points from unit and quantity. Stock is compared in single items, so
 * case lines are multiplied by their lot first. The parsers touch no line: they return a value or
 * a message.
 */
#include "transactions/lineediting.h"

#include "transactions/linemath.h"

#include "common/stockfigures.h"

#include <QRegularExpression>

namespace mercanta {

namespace {

// Digits with at most one point and at least one digit; no sign, no blanks.
bool isPlainNumber(const QString &text)
{
    // Takes "12", "12." and ".5", but not ".", "-1" or "1,5".
    static const QRegularExpression re(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    return re.match(text).hasMatch();
}

int caseLotOf(const TrxLine &line)
{
    return documentmath::caseLotOf(line.product.caseLot);
}

} // namespace

Money maxPrice()
{
    // What the cell shows in full: 999,999.99.
    return Money::fromUnits(std::int64_t(99999999) * (Money::Scale / 100));
}

void recalculateLine(TrxLine &line, LineField edited)
{
    switch (edited) {
    // Clearing the price makes the zero test below fetch the new product's retail price.
    case LineField::Code: line.price = Money(); break;
    case LineField::Discount:
        if (line.discount > Decimal4::whole(100))
            line.discount = Decimal4::whole(100);
        break;
    case LineField::Price: line.discount = Decimal4(); break;
    default: break;
    }
    // Set before the price, business value and points are worked out, as all three depend on the
    // flag.
    if (caseLotOf(line) == 1)
        line.caseQty = true;
    const ProductFacts &p = line.product;
    // Zero counts as no price, whichever field was edited, so a price of 0 is replaced by the
    // retail price here.
    if (line.price.isZero())
        line.price = documentmath::retailPrice(line.caseQty, caseLotOf(line), p.csrp, p.srp);
    if (line.caseQty) {
        line.busValue = p.cbv * line.quantity;
        line.points = timesQuantity(p.cpv, line.quantity);
    } else {
        line.busValue = p.bv * line.quantity;
        line.points = timesQuantity(p.pv, line.quantity);
    }
    line.dirty = true;
}

void setLineProduct(TrxLine &line, const ProductFacts &product)
{
    line.product = product;
    recalculateLine(line, LineField::Code);
}

bool toggleLineCase(TrxLine &line)
{
    const int lot = caseLotOf(line);
    if (lot == 1) {
        const bool was = line.caseQty;
        line.caseQty = true;
        // A line of a lot of one that was not yet marked as a case still counts as changed; its
        // price is the same in either unit.
        if (was)
            return false;
        recalculateLine(line, LineField::Case);
        return true;
    }
    line.caseQty = !line.caseQty;
    if (!line.price.isZero()) {
        const ProductFacts &p = line.product;
        // The flag already holds the new unit. A retail price is swapped for the other retail
        // price, since a case need not cost lot times the single price: with a lot of 12, 1.00
        // single and 11.00 a case, a line at 1.00 becomes 11.00, but one at 0.90 becomes 10.80.
        if (line.caseQty)
            line.price = line.price == p.srp ? p.csrp : line.price * lot;
        else
            line.price = line.price == p.csrp ? p.srp : dividedBy(line.price, lot);
    }
    recalculateLine(line, LineField::Case);
    return true;
}

namespace {

std::int64_t wideUnits(const TrxLine &line)
{
    return line.caseQty ? std::int64_t(caseLotOf(line)) * line.quantity : line.quantity;
}

} // namespace

bool hasEnoughStock(const TrxLine &line, std::int64_t ownReserved)
{
    const ProductFacts &p = line.product;
    // With 10 on hand, none on order and 8 reserved, 5 of them by this document, only 3 count
    // against the line and 7 are free.
    return wideUnits(line) <= StockFigures::availableStock(p.onHand, p.reserved - ownReserved, p.onOrder);
}

std::int64_t reservedBy(const QList<TrxLine> &lines, int productCode)
{
    std::int64_t units = 0;
    for (const TrxLine &l : lines) {
        if (l.product.code == productCode)
            units += wideUnits(l);
    }
    return units;
}

std::optional<std::int16_t> unitsOf(const TrxLine &line)
{
    return lineUnits(line.caseQty, caseLotOf(line), line.quantity);
}

CellValue parseQuantity(const QString &input)
{
    CellValue v;
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        v.whole = 0;
        return v;
    }
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // The length is the range check: three digits cannot exceed 999, nor overflow toInt(). "007"
    // reads as 7, while "0005" is refused.
    if (!digits.match(text).hasMatch() || text.size() > 3) {
        v.error = QStringLiteral("The quantity must be a whole number from 0 to %1.").arg(MaxQuantity);
        return v;
    }
    v.whole = text.toInt();
    return v;
}

CellValue parseDiscount(const QString &input)
{
    CellValue v;
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        v.number = Decimal4();
        return v;
    }
    const auto d = isPlainNumber(text) ? Decimal4::parse(text) : std::nullopt;
    if (!d) {
        v.error = QStringLiteral("The discount must be a number of percent from 0 to 100.");
        return v;
    }
    v.number = *d > Decimal4::whole(100) ? Decimal4::whole(100) : *d;
    return v;
}

CellValue parsePrice(const QString &input)
{
    CellValue v;
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        v.money = Money();
        return v;
    }
    const auto m = isPlainNumber(text) ? Money::parse(text) : std::nullopt;
    if (!m) {
        v.error = QStringLiteral("The price must be a number, such as 12.50.");
        return v;
    }
    // Too high a price is refused, not cut down to the limit as a discount is.
    if (*m > maxPrice()) {
        v.error = QStringLiteral("The price may be at most 999,999.99.");
        return v;
    }
    v.money = *m;
    return v;
}

} // namespace mercanta
