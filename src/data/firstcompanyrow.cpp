#include "data/firstcompanyrow.h"

#include "data/datasql.h"
#include "data/dbtransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace mercanta {

namespace {

// The type codes whose counters the row holds, in the statement's order:
// invoice, credit note, purchase order.
constexpr int CounterTypes[] = {1, -1, 0};

} // namespace

FirstCompanyRow::Result FirstCompanyRow::ensure(const QSqlDatabase &db, const QString &companyName,
                                                DataEvents *events, QString *error)
{
    auto failed = [error](const QSqlError &e) {
        if (error)
            *error = e.text();
        return Result::Failed;
    };
    if (companyName.isEmpty())
        return Result::Existed; // no name, no row of its own
    // Most starts find the row: they only read.
    {
        QSqlQuery found(db);
        found.setForwardOnly(true);
        if (!found.prepare(datasql::companyRowCount()))
            return failed(found.lastError());
        found.addBindValue(companyName);
        if (!found.exec() || !found.next())
            return failed(found.lastError());
        if (found.value(0).toInt() > 0)
            return Result::Existed;
    }
    // The check and the insert are one statement, under the write lock.
    DbTransaction t(db, events);
    if (!t.isActive())
        return failed(t.lastError());
    QSqlQuery q(db);
    if (!q.prepare(datasql::insertFirstCompanyRow()))
        return failed(q.lastError());
    q.addBindValue(companyName);
    for (int type : CounterTypes)
        q.addBindValue(type);
    q.addBindValue(companyName);
    if (!q.exec())
        return failed(q.lastError());
    if (q.numRowsAffected() != 1)
        return Result::Existed;
    QSqlQuery k(db);
    k.setForwardOnly(true);
    if (!k.exec(datasql::highestKey(QStringLiteral("SYSTEMINFO"), QStringLiteral("ID"))) || !k.next())
        return failed(k.lastError());
    t.changed(QStringLiteral("SYSTEMINFO"), DataChange::Kind::Inserted, {k.value(0)});
    k = QSqlQuery();
    if (!t.commit())
        return failed(t.lastError());
    return Result::Created;
}

} // namespace mercanta
