#pragma once

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "data/datasource.h"
#include "data/money.h"
#include "support/testenv.h"

namespace mercanta::test {

// Runs a fixture statement; a failure is printed, since the assertion that
// follows only says that it failed.
inline bool exec(QSqlDatabase db, const QString &text)
{
    QSqlQuery q(db);
    const bool ok = q.exec(text);
    if (!ok)
        qWarning() << text << q.lastError().text();
    return ok;
}

// The first column of the first row; invalid when there is none.
inline QVariant scalar(QSqlDatabase db, const QString &text)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(text) || !q.next())
        return {};
    return q.value(0);
}

// The same with values bound in order.
inline bool exec(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    const bool ok = q.exec();
    if (!ok)
        qWarning() << sql << q.lastError().text();
    return ok;
}

// The same on the main connection.
inline bool exec(const QString &sql, const QVariantList &values = {})
{
    return exec(DataSource::main(), sql, values);
}

inline QVariant scalar(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(DataSource::main());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

// A trigger that refuses with `message`, standing in for any error the
// database may raise: on `event` ("BEFORE DELETE ON PRODUCTS"), where `when`
// holds, in the back end's own form.
inline bool addRefusingTrigger(const QString &name, const QString &event, const QString &when,
                               const QString &message)
{
    if (TestEnv::isServer())
        return exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                                   "$$BEGIN RAISE EXCEPTION '%2'; END$$")
                        .arg(name, message))
            && exec(QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW WHEN (%3) EXECUTE FUNCTION %1()")
                        .arg(name, event, when));
    return exec(QStringLiteral("CREATE TRIGGER %1 %2 WHEN %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                    .arg(name, event, when, message));
}

// A stored amount as four-decimal text, as either back end hands it over
// ("11.5" from the file, "11.5000" from the server).
inline QString amountOf(const QString &sql, const QVariantList &values = {})
{
    const std::optional<Money> m = Money::fromVariant(scalar(sql, values));
    return m ? m->toSqlText() : QStringLiteral("(no amount)");
}

// Everything a document save can touch, as text: the documents, their
// lines, the products' figures and the counters.
inline QString storedState()
{
    QString out;
    for (const char *sql : {"SELECT * FROM TRANSACTIONS ORDER BY TrxID", "SELECT * FROM TRXITEMS ORDER BY ID",
                            "SELECT Code, OnHand, Reserved, OnOrder, HTD, YTD, MTD FROM PRODUCTS ORDER BY Code",
                            "SELECT ID, NEXTINVOICE, NEXTCREDIT, NEXTORDER FROM SYSTEMINFO ORDER BY ID"}) {
        QSqlQuery q(DataSource::main());
        q.exec(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            out += row.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
        out += QLatin1String("--\n");
    }
    return out;
}

} // namespace mercanta::test
