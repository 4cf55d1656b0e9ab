/*
 * Works out which invoice lines a new credit note takes over, and checks that a credit note's
 * lines stay within what is left to credit. Both count in single items per product code, so
 * several lines of one product share one amount. creditLinesFrom uses that amount up line by line;
 * creditExcessProblem adds the claims up and compares the running sum with it.
 */
#include "transactions/creditnote.h"

#include "data/documentmath.h"
#include "transactions/linechecks.h"
#include "transactions/lineediting.h"

#include <QLocale>

namespace mercanta {

namespace {

QString itemsText(qint64 units)
{
    return units == 1 ? QStringLiteral("1 single item") : QStringLiteral("%1 single items").arg(QLocale().toString(units));
}

} // namespace

QList<TrxLine> creditLinesFrom(const QList<TrxLine> &invoiceLines, const CreditableByProduct &creditable)
{
    QMap<int, qint64> left;
    for (auto it = creditable.cbegin(); it != creditable.cend(); ++it)
        left.insert(it.key(), it->left());
    QList<TrxLine> out;
    for (const TrxLine &source : invoiceLines) {
        // A product gone from the catalogue cannot be stored on a new line.
        if (!source.product.inCatalogue)
            continue;
        // A reference, so that what this line takes is missing for later lines of the same
        // product. A code without an entry starts at 0 and its line is dropped.
        qint64 &rest = left[source.product.code];
        if (rest <= 0)
            continue;
        TrxLine l = source;
        l.id = 0;
        l.dirty = true;
        const int lot = documentmath::caseLotOf(l.product.caseLot);
        const qint64 units = l.caseQty ? qint64(lot) * l.quantity : l.quantity;
        if (units > rest) {
            // With a lot of 12 and 3 cases (36 items), a rest of 24 stays a case line of 2, while
            // a rest of 30 is no whole number of cases and becomes 30 single items. The toggle
            // comes first because it converts the price and decides how the quantity is counted.
            if (l.caseQty && lot > 1 && rest % lot != 0)
                toggleLineCase(l);
            l.quantity = int(l.caseQty ? rest / lot : rest);
            recalculateLine(l, LineField::Quantity);
        }
        rest -= l.caseQty ? qint64(lot) * l.quantity : l.quantity;
        out.append(l);
    }
    return out;
}

QString creditExcessProblem(const QList<CreditLineUnits> &lines, const CreditableByProduct &creditable)
{
    QMap<int, qint64> claimed;
    for (int i = 0; i < lines.size(); ++i) {
        const CreditLineUnits &l = lines.at(i);
        qint64 &sum = claimed[l.code];
        sum += l.units;
        const CreditableUnits c = creditable.value(l.code);
        // With 10 left and lines of 6, 3 and 4, the sums are 6, 9 and 13, so the third line is
        // named. A line of 0 units claims nothing and passes even for a product the invoice did
        // not sell.
        if (sum <= c.left() || l.units == 0)
            continue;
        const QString then = QStringLiteral(" Reduce the line to what is returned, then save again.");
        // Must come before the next test: a product that was not sold has nothing left either.
        if (c.sold == 0)
            return lineTitle(i, l.code) + QStringLiteral(": the invoice this credit note credits did not sell this "
                                                         "product.")
                   + then;
        if (c.left() == 0)
            return lineTitle(i, l.code)
                   + QStringLiteral(": the invoice sold %1 of this product and all of them are credited already by "
                                    "other credit notes.")
                         .arg(itemsText(c.sold))
                   + then;
        // The last figure is the product's sum up to this line, 13 in the example above, not the 4
        // of the line itself.
        return lineTitle(i, l.code)
               + QStringLiteral(": the invoice sold %1 of this product and %2 credited already, so this credit note "
                                "can credit at most %3, not %4.")
                     .arg(itemsText(c.sold),
                          c.credited == 0 ? QStringLiteral("none are")
                                          : (c.credited == 1 ? QStringLiteral("1 is")
                                                             : QStringLiteral("%1 are").arg(c.credited)),
                          itemsText(c.left()), itemsText(sum))
               + then;
    }
    return QString();
}

QString creditReference(int invoiceNumber)
{
    return QStringLiteral("Credit for invoice %1").arg(invoiceNumber);
}

QString everythingCreditedMessage(int invoiceNumber)
{
    return QStringLiteral("Every unit that invoice %1 sold is credited already, so there is nothing left to credit.")
        .arg(invoiceNumber);
}

} // namespace mercanta
