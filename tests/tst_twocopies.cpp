// Two copies of the program on one database file, one document. Each copy is
// a separate process (this test run again) that opens, edits and saves
// documents through the program's own save, as told on its standard input.
#include "data/datasource.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "transactions/transactionsql.h"
#include "transactions/trxdocument.h"
#include "transactions/trxtypes.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace mercanta;
using mercanta::test::TestEnv;
using mercanta::test::storedState;
using mercanta::test::exec;
using mercanta::test::scalar;

namespace {

const QString Company = QStringLiteral("Two Copies Trading");

// One copy: "open <type> <number>", "qty <row> <quantity>", "remove <row>",
// "process" and "save"; each answered by one line ("ok", "saved", "refused ...",
// "stale ...", "notfound").
int copyLoop(const QString &dir)
{
    if (DataSource::openMain(dir).status != DataSource::Status::Ok)
        return 3;
    QSqlDatabase db = DataSource::main();
    auto doc = std::make_unique<TrxDocument>();
    std::string line;
    auto answer = [](const QString &text) {
        std::fputs(text.simplified().toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString command = words.at(0);
        if (command == "open" && words.size() == 3) {
            doc = std::make_unique<TrxDocument>();
            const auto r = doc->open(db, words.at(1).toInt(), words.at(2).toInt(), Company);
            answer(r == TrxDocument::OpenResult::Opened ? QStringLiteral("ok")
                   : r == TrxDocument::OpenResult::NotFound ? QStringLiteral("notfound")
                                                            : QStringLiteral("failed ") + doc->lastError());
        } else if (command == "qty" && words.size() == 3) {
            doc->setLineQuantity(words.at(1).toInt(), words.at(2).toInt());
            answer(QStringLiteral("ok"));
        } else if (command == "remove" && words.size() == 2) {
            doc->removeLine(words.at(1).toInt());
            answer(QStringLiteral("ok"));
        } else if (command == "process") {
            doc->setProcessTicked(true);
            answer(QStringLiteral("ok"));
        } else if (command == "save") {
            const auto out = doc->save(db);
            answer(out.saved ? QStringLiteral("saved")
                             : (out.changedMeanwhile ? QStringLiteral("stale ") : QStringLiteral("refused "))
                                   + out.message);
        } else if (command == "quit") {
            return 0;
        } else {
            answer(QStringLiteral("unknown"));
        }
    }
    return 0;
}

// A copy started from the test, talked to line by line.
class Copy
{
public:
    explicit Copy(const QString &dir)
    {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({QStringLiteral("--copy"), dir});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~Copy()
    {
        if (m_process.state() == QProcess::Running) {
            send("quit");
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool started() { return m_process.waitForStarted(60000); }
    // Written out at once: a QProcess otherwise sends only while it is
    // waited on, and the other copy's answer would be waited for first.
    void send(const QString &command)
    {
        m_process.write(command.toUtf8() + '\n');
        m_process.waitForBytesWritten(10000);
    }
    // The answer to the command sent last; empty when none comes.
    QString reply()
    {
        QDeadlineTimer deadline(60000);
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
            m_process.waitForReadyRead(500);
        return m_process.canReadLine() ? QString::fromUtf8(m_process.readLine()).trimmed() : QString();
    }
    QString ask(const QString &command)
    {
        send(command);
        return reply();
    }

private:
    QProcess m_process;
};

int productInt(const char *column, int code)
{
    return scalar(QStringLiteral("SELECT %1 FROM PRODUCTS WHERE Code = ?").arg(QLatin1String(column)), {code}).toInt();
}

bool flagOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed().toLower();
    return !(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("f") || t == QLatin1String("false"));
}

// A product's Reserved, OnHand and HTD as the stored invoice lines say they
// should be (from OnHand 100), worked out here from the rows.
struct Figures {
    int reserved = 0, onHand = 100, sold = 0;
};

Figures figuresByLines(int code)
{
    Figures f;
    QSqlQuery q(DataSource::main());
    q.prepare("SELECT i.CaseQty, i.Quantity, p.CaseLot, t.TRXSTATUS FROM TRXITEMS i "
              "INNER JOIN TRANSACTIONS t ON t.TrxID = i.TrxID INNER JOIN PRODUCTS p ON p.Code = i.Code "
              "WHERE i.Code = ? AND t.TrxType = 1");
    q.addBindValue(code);
    if (!q.exec())
        qWarning() << q.lastError().text();
    while (q.next()) {
        const int units = flagOf(q.value(0)) ? q.value(1).toInt() * q.value(2).toInt() : q.value(1).toInt();
        if (q.value(3).toInt() == 1) {
            f.onHand -= units;
            f.sold += units;
        } else {
            f.reserved += units;
        }
    }
    return f;
}

} // namespace

class tst_TwoCopies : public QObject
{
    Q_OBJECT

    QString m_dir;

    // Invoice 12 with three lines: 2 cases of 6 (product 100), 3 and 4 items.
    void storeInvoice12()
    {
        QVERIFY(exec("UPDATE SYSTEMINFO SET NEXTINVOICE = 12"));
        TrxDocument d;
        QCOMPARE(d.open(DataSource::main(), TrxType::Invoice, 0, Company), TrxDocument::OpenResult::Opened);
        d.setRecipient(1);
        for (int code : {100, 200, 300}) {
            ProductFacts p;
            QString error;
            QCOMPARE(trxsql::readProduct(DataSource::main(), code, &p, &error), trxsql::ReadStatus::Found);
            d.appendLine(p);
        }
        d.setLineQuantity(0, 2);
        d.toggleLineCase(1);
        d.setLineQuantity(1, 3);
        d.toggleLineCase(2);
        d.setLineQuantity(2, 4);
        const auto out = d.save(DataSource::main());
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(out.number, 12);
    }

    void checkStockAgreesWithLines()
    {
        for (int code : {100, 200, 300}) {
            const Figures f = figuresByLines(code);
            QCOMPARE(productInt("Reserved", code), f.reserved);
            QCOMPARE(productInt("OnHand", code), f.onHand);
            QCOMPARE(productInt("HTD", code), f.sold);
        }
        TrxDocument stored;
        QCOMPARE(stored.open(DataSource::main(), TrxType::Invoice, 12, Company), TrxDocument::OpenResult::Opened);
        QCOMPARE(stored.header().total.format(QLocale::c()), stored.totals().total.format(QLocale::c()));
    }

private slots:
    void init()
    {
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxReg, TaxRate, TaxName) VALUES (1, ?, 'VAT 1', 14, 'VAT')",
                     {Company}));
        QVERIFY(exec("INSERT INTO RECIPIENTS (Code, Category, Company) VALUES (1, 'CA', 'Customer')"));
        const QString insert = QStringLiteral(
            "INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, SRP, OnHand) VALUES (?, 'AA', ?, ?, ?, ?, 100)");
        QVERIFY(exec(insert, {100, "Lotion", 6, "120", "20"}));
        QVERIFY(exec(insert, {200, "Polish", 12, "96", "8.5"}));
        QVERIFY(exec(insert, {300, "Sponge", 1, "5", "5"}));
        storeInvoice12();
    }

    void cleanup() { DataSource::closeAll(); }

    // A changes the invoice and saves; B, still showing it as it was,
    // changes a line, or ticks Processed, and saves: refused, nothing of B's
    // stored. Reloaded, B's change goes onto A's where the invoice is still
    // open.
    void staleCopyIsRefused_data()
    {
        QTest::addColumn<QString>("aDoes");
        QTest::addColumn<QString>("bDoes");
        QTest::addColumn<QString>("refusal");
        const QString meanwhile =
            QStringLiteral(" meanwhile (by another copy of the program), so nothing was saved.");
        const QString line1Changed = QStringLiteral("Line 1 (product 100) of this invoice was changed") + meanwhile;
        QTest::newRow("B edits another line") << "qty 0 4" << "qty 1 9" << line1Changed;
        QTest::newRow("B processes") << "qty 0 4" << "process" << line1Changed;
        QTest::newRow("A removes the line B edits")
            << "remove 2" << "qty 2 7" << QStringLiteral("Line 3 (product 300) of this invoice was removed") + meanwhile;
        QTest::newRow("A processes, B edits")
            << "process" << "qty 1 9" << QStringLiteral("This invoice was changed and processed") + meanwhile;
        QTest::newRow("both process")
            << "process" << "process" << QStringLiteral("This invoice was changed and processed") + meanwhile;
    }

    void staleCopyIsRefused()
    {
        QFETCH(QString, aDoes);
        QFETCH(QString, bDoes);
        QFETCH(QString, refusal);
        Copy a(m_dir), b(m_dir);
        QVERIFY(a.started() && b.started());
        QCOMPARE(a.ask("open 1 12"), QStringLiteral("ok"));
        QCOMPARE(b.ask("open 1 12"), QStringLiteral("ok"));
        QCOMPARE(a.ask(aDoes), QStringLiteral("ok"));
        QCOMPARE(a.ask("save"), QStringLiteral("saved"));
        const QString afterA = storedState();
        checkStockAgreesWithLines();

        QCOMPARE(b.ask(bDoes), QStringLiteral("ok"));
        QCOMPARE(b.ask("save"), QStringLiteral("stale ") + refusal);
        // Nothing of B's: not the line, not the reservation, not the total,
        // not a posting.
        QCOMPARE(storedState(), afterA);
        checkStockAgreesWithLines();
        if (aDoes == QLatin1String("process"))
            return;

        QCOMPARE(b.ask("open 1 12"), QStringLiteral("ok"));
        QCOMPARE(b.ask(bDoes == QLatin1String("qty 2 7") ? QStringLiteral("qty 1 7") : bDoes), QStringLiteral("ok"));
        QCOMPARE(b.ask("save"), QStringLiteral("saved"));
        QVERIFY(storedState() != afterA);
        checkStockAgreesWithLines();
        if (bDoes == QLatin1String("process"))
            QCOMPARE(scalar("SELECT TRXSTATUS FROM TRANSACTIONS").toInt(), 1);
        else
            QCOMPARE(productInt("Reserved", 200), bDoes == QLatin1String("qty 1 9") ? 9 : 7);
        // A, now the stale one, is refused in turn.
        QCOMPARE(a.ask("qty 0 1"), QStringLiteral("ok"));
        QVERIFY(a.ask("save").startsWith("stale "));
        checkStockAgreesWithLines();
    }

    // Both save at the same moment, over and over: one of each pair is
    // stored whole, the other refused, and the stock always agrees.
    void simultaneousSavesOneWins()
    {
        Copy a(m_dir), b(m_dir);
        QVERIFY(a.started() && b.started());
        int aWon = 0, bWon = 0;
        for (int round = 0; round < 12; ++round) {
            QCOMPARE(a.ask("open 1 12"), QStringLiteral("ok"));
            QCOMPARE(b.ask("open 1 12"), QStringLiteral("ok"));
            // Quantities no round stored before: a change that stores what is
            // stored already changes nothing, and the other may then save too.
            QCOMPARE(a.ask(QStringLiteral("qty 0 %1").arg(10 + round)), QStringLiteral("ok"));
            QCOMPARE(b.ask(QStringLiteral("qty 1 %1").arg(30 + round)), QStringLiteral("ok"));
            // Each is the first to ask in turn.
            Copy &first = round % 2 ? b : a;
            Copy &second = round % 2 ? a : b;
            first.send("save");
            second.send("save");
            const QString ra = a.reply(), rb = b.reply();
            QVERIFY2((ra == "saved") != (rb == "saved"), qPrintable(ra + " / " + rb));
            // The other waited for the write lock and then found the document
            // changed (or, on a machine slow enough, gave up waiting).
            const QString lost = ra == "saved" ? rb : ra;
            QVERIFY2(lost.startsWith("stale ") || lost.startsWith("refused The changes were not stored: the database is busy"),
                     qPrintable(lost));
            (ra == "saved" ? aWon : bWon) += 1;
            checkStockAgreesWithLines();
        }
        qInfo("A stored %d, B stored %d of the 12 rounds", aWon, bWon);
    }
};

int main(int argc, char **argv)
{
    // A copy inherits the test's sandbox.
    if (argc == 3 && qstrcmp(argv[1], "--copy") == 0) {
        QCoreApplication app(argc, argv);
        return copyLoop(QString::fromLocal8Bit(argv[2]));
    }
    mercanta::test::TestEnv::setUpProcess();
    QApplication app(argc, argv);
    tst_TwoCopies tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_twocopies.moc"
