/*
 * Fills a list of twelve months with zeros, then lays the sums of the query over the months that
 * had sales. A hash from the month's text to its place in the list joins the two, and the caller's
 * list is replaced only when everything was read.
 */
#include "editors/monthlyunits.h"

#include "common/documentcodes.h"
#include "editors/editorsql.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace mercanta {

bool monthlyUnits(const QSqlDatabase &db, int productCode, const QDate &today, QList<std::pair<QDate, qint64>> *out,
                  QString *error)
{
    const QDate thisMonth(today.year(), today.month(), 1);
    // Counting from the first of the month, 15 March 2024 gives 1 April 2023 to 1 March 2024.
    const QDate first = thisMonth.addMonths(-11);
    QList<std::pair<QDate, qint64>> months;
    QHash<QString, qsizetype> row;
    for (QDate m = first; m <= thisMonth; m = m.addMonths(1)) {
        row.insert(m.toString(QStringLiteral("yyyy-MM")), months.size());
        months.append({m, 0});
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(editorsql::monthlyUnits())) {
        *error = q.lastError().text();
        return false;
    }
    // The end bound is the first day of next month, which the query excludes, so the current month
    // counts whole.
    for (const QVariant &v : QVariantList{TrxType::Invoice, TrxStatus::Processed, TrxType::Invoice,
                                          TrxType::CreditNote, first, thisMonth.addMonths(1), productCode})
        q.addBindValue(v);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        const auto at = row.constFind(q.value(0).toString());
        if (at != row.cend())
            months[*at].second = q.value(1).toLongLong();
    }
    if (q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    *out = months;
    return true;
}

} // namespace mercanta
