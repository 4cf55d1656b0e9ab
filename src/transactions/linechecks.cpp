/*
 * Names a line for messages and looks for the first line whose quantity or discount is out of
 * range, testing the quantity before the discount.
 */
#include "transactions/linechecks.h"

#include <QLocale>

namespace mercanta {

QString lineTitle(int index, int code)
{
    return QStringLiteral("Line %1 (product %2)").arg(index + 1).arg(code);
}

QString lineValuesProblem(const QList<TrxLine> &lines)
{
    const QString then = QStringLiteral(" Correct or delete the line, then save again.");
    for (int i = 0; i < lines.size(); ++i) {
        const TrxLine &l = lines.at(i);
        if (l.quantity < 0)
            return lineTitle(i, l.product.code)
                   + QStringLiteral(": the quantity is %1; a quantity cannot be below 0.").arg(l.quantity) + then;
        // Both ends belong to the range: 0 and 100 pass, 100.01 does not.
        if (l.discount < Decimal4() || l.discount > Decimal4::whole(100))
            return lineTitle(i, l.product.code)
                   + QStringLiteral(": the discount is %1 %; a discount lies from 0 to 100 %.").arg(l.discount.toText())
                   + then;
    }
    return QString();
}

} // namespace mercanta
