#pragma once

// A small business that saves invoices while its database is copied, and the
// checks that tell a consistent copy: for the backup tests of both back ends.

#include "data/datasource.h"
#include "data/dbtransaction.h"
#include "support/sqlhelpers.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace mercanta::test {

constexpr int Products = 20;
constexpr int StartStock = 30000;

// One invoice saved as the program saves it: header, two lines, the stock
// they take and the counter, in one database transaction.
inline bool saveInvoice(QSqlDatabase db, int n)
{
    DbTransaction work(db, nullptr);
    if (!work.isActive())
        return false;
    const int number = scalar(db, "SELECT NEXTINVOICE FROM SYSTEMINFO WHERE ID = 1").toInt();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient, TRXSTATUS) "
                               "VALUES (%1, 1, 1, 1)").arg(number)))
        return false;
    const int id = scalar(db, "SELECT MAX(TrxID) FROM TRANSACTIONS").toInt();
    for (int line = 0; line < 2; ++line) {
        const int code = 1 + (n + line * 7) % Products;
        const int quantity = 1 + (n + line) % 3;
        if (!q.exec(QStringLiteral("INSERT INTO TRXITEMS (TrxID, Code, Quantity) VALUES (%1, %2, %3)")
                        .arg(id)
                        .arg(code)
                        .arg(quantity))
            || !q.exec(QStringLiteral("UPDATE PRODUCTS SET OnHand = OnHand - %1 WHERE Code = %2").arg(quantity).arg(code)))
            return false;
    }
    if (!q.exec("UPDATE SYSTEMINFO SET NEXTINVOICE = NEXTINVOICE + 1 WHERE ID = 1"))
        return false;
    return work.commit();
}

// What disagrees in a database whose every document was saved by
// saveInvoice: stock against the lines, the counter against the documents,
// documents without their two lines. Empty when everything agrees.
inline QString disagreement(QSqlDatabase db)
{
    QStringList found;
    if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM PRODUCTS p WHERE OnHand <> %1 - "
                                  "COALESCE((SELECT SUM(Quantity) FROM TRXITEMS i WHERE i.Code = p.Code), 0)")
                       .arg(StartStock))
            .toInt()
        != 0)
        found << "stock";
    if (scalar(db, "SELECT COUNT(*) FROM SYSTEMINFO WHERE NEXTINVOICE <> "
                   "(SELECT COUNT(*) FROM TRANSACTIONS WHERE TrxType = 1) + 1")
            .toInt()
        != 0)
        found << "counter";
    if (scalar(db, "SELECT COUNT(*) FROM TRANSACTIONS t WHERE (SELECT COUNT(*) FROM TRXITEMS i "
                   "WHERE i.TrxID = t.TrxID) <> 2")
            .toInt()
        != 0)
        found << "lines";
    return found.join(", ");
}

// A connection of its own to any database file.
struct Opened {
    QString name;
    QSqlDatabase db;
    explicit Opened(const QString &file, DataSource::FileAccess access = DataSource::FileAccess::Examine)
    {
        static int counter = 0;
        name = QStringLiteral("look%1").arg(++counter);
        QSqlError e;
        db = DataSource::openConnection(DataSource::fileConnectText(file, access), name, &e);
    }
    ~Opened()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

} // namespace mercanta::test
