/*
 * Finds the company's row in SYSTEMINFO and reads or advances its document counters. A name goes
 * through find to a row ID, readCounter fetches the column as text, counterOf judges it and
 * nextNumber passes on the number; storeNextNumber writes one back. Column names are put into the
 * SQL text and not bound, so counterColumn is the gate that admits just its three names. Where an
 * error pointer is taken, it is cleared first: an empty result with no valid error means not found
 * or unknown type, not a failed read.
 */
#include "common/companyrow.h"

#include "data/dbtransaction.h"
#include "common/commonsql.h"

#include "common/documentcodes.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace mercanta {

namespace {

// Bound as a parameter, a null text would match no row.
QString boundName(const QString &name)
{
    return name.isNull() ? QStringLiteral("") : name;
}

void report(QSqlError *out, const QSqlError &error)
{
    if (out)
        *out = error;
}

} // namespace

std::optional<qint64> CompanyRow::find(const QSqlDatabase &db, const QString &companyName, QSqlError *error)
{
    report(error, QSqlError());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(commonsql::companyRowId())) {
        report(error, q.lastError());
        return std::nullopt;
    }
    q.addBindValue(boundName(companyName));
    if (!q.exec()) {
        report(error, q.lastError());
        return std::nullopt;
    }
    // MIN over no matching rows still yields one row, holding NULL, so the isNull test is what
    // detects a missing company.
    if (!q.next() || q.isNull(0))
        return std::nullopt;
    return q.value(0).toLongLong();
}

QString CompanyRow::onlyName(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(commonsql::namedCompanies()) || !q.next())
        return QString();
    const QString name = q.value(0).toString();
    // The query returns at most two distinct names; a second one means the choice is not clear,
    // and the name is dropped.
    return q.next() ? QString() : name;
}

bool CompanyRow::adoptUnnamed(const QSqlDatabase &db, const QString &companyName)
{
    if (companyName.isEmpty())
        return false;
    // The check and the rename under one write lock.
    DbTransaction t(db, nullptr);
    QSqlError error;
    // find gives nullopt both for a free name and for a failed read. Without the isValid test, a
    // failed read would pass as a free name.
    if (!t.isActive() || find(db, companyName, &error) || error.isValid())
        return false;
    QSqlQuery q(db);
    if (!q.prepare(commonsql::adoptUnnamedCompanyRow()))
        return false;
    q.addBindValue(companyName);
    // The order matters: commit is reached only when exactly one row was renamed. With no unnamed
    // row the count is 0 and the result is false.
    return q.exec() && q.numRowsAffected() == 1 && t.commit();
}

QString CompanyRow::counterColumn(qint32 trxType)
{
    switch (trxType) {
    case TrxType::Invoice: return QStringLiteral("NEXTINVOICE");
    case TrxType::CreditNote: return QStringLiteral("NEXTCREDIT");
    case TrxType::PurchaseOrder: return QStringLiteral("NEXTORDER");
    default: return QString();
    }
}

CompanyRow::Counter CompanyRow::counterOf(const QVariant &stored)
{
    Counter c;
    if (stored.isNull())
        return c;
    bool ok = false;
    qlonglong n = 0;
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = stored.toDouble();
        // Only whole values pass: 7.0 gives 7, while 7.5 ends as Invalid instead of being rounded.
        // Below 1e15 a double holds whole numbers exactly and the cast cannot overflow.
        ok = std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15;
        n = ok ? qlonglong(d) : 0;
        break;
    }
    case QMetaType::QString:
    // Blanks around the digits are accepted, so " 12 " gives 12; empty text, "12.5" and "abc"
    // leave ok false.
    case QMetaType::QByteArray: n = stored.toString().trimmed().toLongLong(&ok); break;
    default: n = stored.toLongLong(&ok); break;
    }
    // Checked in 64 bits before narrowing: 2147483648 is one past LastNumber and becomes Invalid,
    // where a plain cast would not keep its value.
    if (ok && n >= 1 && n <= LastNumber) {
        c.state = Counter::State::Number;
        c.next = qint32(n);
        return c;
    }
    c.state = Counter::State::Invalid;
    c.storedText = stored.toString();
    return c;
}

std::optional<CompanyRow::Counter> CompanyRow::readCounter(const QSqlDatabase &db, qint64 rowId, qint32 trxType,
                                                           QSqlError *error)
{
    report(error, QSqlError());
    const QString column = counterColumn(trxType);
    if (column.isEmpty())
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(commonsql::companyCounter(column))) {
        report(error, q.lastError());
        return std::nullopt;
    }
    q.addBindValue(rowId);
    if (!q.exec()) {
        report(error, q.lastError());
        return std::nullopt;
    }
    // A missing row gives nullopt, whereas a row whose counter is NULL goes on to counterOf and
    // comes back as Unset.
    if (!q.next())
        return std::nullopt;
    return counterOf(q.value(0));
}

std::optional<qint32> CompanyRow::nextNumber(const QSqlDatabase &db, const QString &companyName, qint32 trxType,
                                             QSqlError *error)
{
    report(error, QSqlError());
    // Tested before the search, so an unknown type runs no query and leaves the error clear.
    if (counterColumn(trxType).isEmpty())
        return std::nullopt;
    const std::optional<qint64> id = find(db, companyName, error);
    if (!id)
        return std::nullopt;
    return nextNumber(db, *id, trxType, error);
}

std::optional<qint32> CompanyRow::nextNumber(const QSqlDatabase &db, qint64 rowId, qint32 trxType, QSqlError *error)
{
    const std::optional<Counter> c = readCounter(db, rowId, trxType, error);
    if (!c)
        return std::nullopt;
    // The state is dropped here; a caller that must tell Unset or Invalid from a real 1 needs
    // readCounter.
    return c->next;
}

bool CompanyRow::storeNextNumber(const QSqlDatabase &db, qint64 rowId, qint32 trxType, qint32 next, QSqlError *error)
{
    report(error, QSqlError());
    const QString column = counterColumn(trxType);
    if (column.isEmpty())
        return false;
    // A part of the caller's database transaction when one is open.
    DbTransaction t(db, nullptr);
    if (!t.isActive()) {
        report(error, t.lastError());
        return false;
    }
    QSqlQuery q(db);
    if (!q.prepare(commonsql::storeCompanyCounter(column))) {
        report(error, q.lastError());
        return false;
    }
    q.addBindValue(next);
    q.addBindValue(rowId);
    if (!q.exec()) {
        report(error, q.lastError());
        return false;
    }
    // An UPDATE that matches no row is no SQL error, so the count is what reveals a missing row;
    // the error then stays clear.
    if (q.numRowsAffected() != 1)
        return false;
    // Recorded after the update has succeeded but before the commit, so the change belongs to the
    // same transaction.
    t.changed(QString::fromLatin1(commonsql::SystemInfoTable), DataChange::Kind::Updated, {rowId});
    if (!t.commit()) {
        report(error, t.lastError());
        return false;
    }
    return true;
}

} // namespace mercanta
