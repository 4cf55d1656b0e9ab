// The invoice benchmarks' in-process side, on an invoice of 1,000 lines.
//   invoice_probe --fill DIR      store invoice 1 with a line for each of products 1 to 1000
//   invoice_probe --sql DIR       print the SELECT of its lines with their product columns
//   invoice_probe --post-sql DIR  print the statements that process it, as one transaction
//   invoice_probe --open DIR      milliseconds from opening it to the grid shown
//   invoice_probe --process DIR   milliseconds of saving it as processed
//   invoice_probe --type DIR      milliseconds of typing into the product code cell over
//                                 DIR's products, each key until the drop-down shows its list
//   invoice_probe --type-sql DIR  print the searches those keys run, for the sqlite3 shell
#include "common/session.h"
#include "data/datasource.h"
#include "transactions/transactionsql.h"
#include "transactions/trxdocument.h"
#include "transactions/trxtypes.h"
#include "transactions/ui/frmtransactions.h"
#include "transactions/ui/productcodeedit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTableView>
#include <cstdio>

using namespace mercanta;

namespace {

constexpr int Lines = 1000;

int fill(const Session &session)
{
    QSqlDatabase db = session.db();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Bench Customer')")))
        return 1;
    TrxDocument d;
    d.open(db, TrxType::Invoice, 0, session.companyName);
    d.setRecipient(1);
    for (int code = 1; code <= Lines; ++code) {
        ProductFacts p;
        QString error;
        if (trxsql::readProduct(db, code, &p, &error) != trxsql::ReadStatus::Found)
            return 1;
        d.appendLine(p);
        d.setLineQuantity(code - 1, 1 + code % 5);
        if (code % 3 == 0)
            d.toggleLineCase(code - 1);
    }
    return d.save(db).saved ? 0 : 1;
}

QString linesSql()
{
    return QStringLiteral(
        "SELECT TRXITEMS.ID, TRXITEMS.CaseQty, TRXITEMS.Quantity, TRXITEMS.Discount, TRXITEMS.Price, "
        "TRXITEMS.Points, TRXITEMS.BusValue, PRODUCTS.Code, PRODUCTS.Description, PRODUCTS.CaseLot, PRODUCTS.CSRP, "
        "PRODUCTS.SRP, PRODUCTS.CPV, PRODUCTS.PV, PRODUCTS.CBV, PRODUCTS.BV, PRODUCTS.OnHand, PRODUCTS.OnOrder, "
        "PRODUCTS.Reserved FROM PRODUCTS INNER JOIN TRXITEMS ON PRODUCTS.Code = TRXITEMS.Code "
        "WHERE TRXITEMS.TrxID = 1 ORDER BY TRXITEMS.ID;");
}

// What processing does, written out for the sqlite3 shell: the header, then
// one change per product.
int postSql(const Session &session)
{
    QSqlQuery q(session.db());
    if (!q.exec(QStringLiteral("SELECT TRXITEMS.Code, CASE WHEN TRXITEMS.CaseQty <> 0 THEN TRXITEMS.Quantity * "
                               "PRODUCTS.CaseLot ELSE TRXITEMS.Quantity END FROM TRXITEMS INNER JOIN PRODUCTS ON "
                               "PRODUCTS.Code = TRXITEMS.Code WHERE TRXITEMS.TrxID = 1")))
        return 1;
    std::printf("BEGIN IMMEDIATE;\nUPDATE TRANSACTIONS SET TRXSTATUS = 1 WHERE TrxID = 1;\n");
    while (q.next()) {
        const int code = q.value(0).toInt();
        const int u = q.value(1).toInt();
        std::printf("UPDATE PRODUCTS SET OnHand = COALESCE(OnHand, 0) - %d, Reserved = COALESCE(Reserved, 0) - %d, "
                    "HTD = COALESCE(HTD, 0) + %d, YTD = COALESCE(YTD, 0) + %d, MTD = COALESCE(MTD, 0) + %d "
                    "WHERE Code = %d;\n",
                    u, u, u, u, u, code);
    }
    std::printf("COMMIT;\n");
    return 0;
}

double openMs(Session &session)
{
    frmTransactions window(session, nullptr);
    window.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    window.OpenTransaction(TrxType::Invoice, 1); // shown already: reloads in place
    QApplication::processEvents();               // the grid lays out and paints its rows
    const double ms = timer.nsecsElapsed() / 1e6;
    if (window.lineModel()->rowCount() != Lines + 1)
        return -1;
    return ms;
}

double processMs(const Session &session)
{
    TrxDocument d;
    if (d.open(session.db(), TrxType::Invoice, 1, session.companyName) != TrxDocument::OpenResult::Opened
        || d.lineCount() != Lines)
        return -1;
    d.setProcessTicked(true);
    QElapsedTimer timer;
    timer.start();
    if (!d.save(session.db()).saved)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

// What a user types into the code cell: the beginning of a description
// (the slow search: every product's description is read), then a code.
const char *const TypedDescription = "Product number 4711";
const char *const TypedCode = "47115";

const char *const SearchColumns = "Code, Description, CaseLot, CSRP, SRP, CPV, PV, CBV, BV, OnHand, OnOrder, Reserved";

double typeMs(const Session &session)
{
    qint64 total = 0;
    for (const char *keys : {TypedDescription, TypedCode}) {
        ProductCodeEdit edit(session.db());
        edit.show();
        QApplication::processEvents();
        for (const char *k = keys; *k; ++k) {
            QElapsedTimer timer;
            timer.start();
            const QString text = QString(QLatin1Char(*k));
            QKeyEvent press(QEvent::KeyPress, text.toUpper().at(0).unicode(), Qt::NoModifier, text);
            QApplication::sendEvent(&edit, &press);
            QApplication::processEvents(); // the list is read and shown
            total += timer.nsecsElapsed();
            if (!edit.productCompleter()->popup()->isVisible())
                return -1;
        }
    }
    return total / 1e6;
}

// The same searches, one statement a key: a description's beginning is
// looked up with LIKE, a code's with one key range per decimal place.
int typeSql()
{
    QString typed;
    for (const char *k = TypedDescription; *k; ++k) {
        typed += QLatin1Char(*k);
        std::printf("SELECT %s FROM PRODUCTS WHERE Description LIKE '%s%%' ESCAPE '\\' ORDER BY Description, Code "
                    "LIMIT 200;\n",
                    SearchColumns, qPrintable(typed));
    }
    typed.clear();
    for (const char *k = TypedCode; *k; ++k) {
        typed += QLatin1Char(*k);
        qint64 low = typed.toLongLong(), high = low;
        for (; low <= 2147483647; low *= 10, high = high * 10 + 9)
            std::printf("SELECT %s FROM PRODUCTS WHERE Code BETWEEN %lld AND %lld ORDER BY Code LIMIT 200;\n",
                        SearchColumns, low, std::min<qint64>(high, 2147483647));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    Session session;
    session.programDir = QString::fromLocal8Bit(argv[2]);
    session.companyName = QStringLiteral("Bench Trading");
    if (DataSource::openMain(session.programDir).status != DataSource::Status::Ok)
        return 1;
    int rc = 0;
    if (mode == QLatin1String("--fill")) {
        rc = fill(session);
    } else if (mode == QLatin1String("--sql")) {
        std::printf("%s\n", qPrintable(linesSql()));
    } else if (mode == QLatin1String("--post-sql")) {
        rc = postSql(session);
    } else if (mode == QLatin1String("--type-sql")) {
        rc = typeSql();
    } else {
        const double ms = mode == QLatin1String("--open")   ? openMs(session)
                          : mode == QLatin1String("--type") ? typeMs(session)
                                                            : processMs(session);
        if (ms < 0)
            rc = 1;
        else
            std::printf("%.3f\n", ms);
    }
    DataSource::closeAll();
    return rc;
}
