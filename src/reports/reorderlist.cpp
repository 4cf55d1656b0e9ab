/*
 * Works out which products to re-order and reads the suppliers, with queries taken from ReportSql.
 * Each product row becomes a set of stock figures; rows with an unreadable figure are set aside by
 * name, and of the rest only the short ones become order lines. If reading breaks off midway, both
 * functions drop what they had gathered, so a caller never gets a partial list.
 */
#include "reports/reorderlist.h"

#include "reports/reportsql.h"

#include "data/rowreader.h"

#include <QSqlError>
#include <QSqlQuery>

namespace mercanta {

namespace {

bool run(QSqlQuery &q, const BoundQuery &query)
{
    // Has to be set before the query is executed; the values are then bound by position, in the
    // order of the list.
    q.setForwardOnly(true);
    if (!q.prepare(query.text))
        return false;
    for (const QVariant &v : query.values)
        q.addBindValue(v);
    return q.exec();
}

} // namespace

ReorderList readReorderList(const QSqlDatabase &db)
{
    ReorderList out;
    // Read cell by cell as stored, so that a figure that is no number shows
    // as such rather than as the driver's 0.
    RowReader q(db);
    const BoundQuery query = ReportSql::reorderCandidates();
    if (!q.execBound(query.text, query.values)) {
        out.error = q.error();
        return out;
    }
    while (q.next()) {
        // The driver gives each cell once, left to right.
        const QVariant codeValue = q.value(0);
        const auto code = storedFigure(codeValue);
        const QString description = q.value(1).toString();
        std::optional<std::int64_t> f[6];
        bool whole = true;
        for (int i = 0; i < 6; ++i) {
            f[i] = storedFigure(q.value(2 + i));
            whole = whole && f[i].has_value();
        }
        // Whether such a product is short cannot be told, so it is reported in either case.
        if (!whole || !code) {
            out.unreadable << QStringLiteral("%1 (%2)").arg(codeValue.toString(), description);
            continue;
        }
        ReorderLine line;
        line.code = int(*code);
        line.description = description;
        // Fields 2 to 7 of the query must come in this order: on hand, reserved, on order, level,
        // re-order quantity, maximum.
        line.figures = StockFigures{*f[0], *f[1], *f[2], *f[3], *f[4], *f[5]};
        if (!line.figures.isShort())
            continue;
        line.quantity = int(line.figures.reorderQuantity(OrderLineLimit));
        out.lines << line;
    }
    // next() returns false on an error too, not just after the last row.
    if (q.hasError()) {
        out.lines.clear();
        out.unreadable.clear();
        out.error = q.error();
    }
    return out;
}

bool readSuppliers(const QSqlDatabase &db, QList<SupplierEntry> *out, QString *error)
{
    // Emptied first, so the caller's earlier entries are gone even when the query fails.
    out->clear();
    QSqlQuery q(db);
    if (!run(q, ReportSql::suppliers())) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        out->append({q.value(0).toInt(), q.value(1).toString()});
    if (q.lastError().isValid()) {
        out->clear();
        *error = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace mercanta
