// Several seats saving at once on one database. Each seat is a separate
// process (this test run again) that makes, edits, processes and credits
// documents through the program's own document model and save, as a user at
// a window does. Afterwards the stored documents are read back and every
// counter and stock figure is worked out from them again, here, without the
// program's posting code.
#include "data/datasource.h"
#include "data/dbtransaction.h"
#include "data/editablerecord.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "transactions/transactionsql.h"
#include "transactions/trxdocument.h"
#include "transactions/trxtypes.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

using namespace mercanta;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;

namespace {

const QString Company = QStringLiteral("Seats Trading");
constexpr int Customer = 1, Supplier = 2;
constexpr int StartOnHand = 5000;
// Stored before the seats start, processed: 8 single items of each product.
constexpr int FirstInvoice = 1, FirstInvoiceItems = 8;
// Five products, by code, with case lots from 1 to 12.
const QList<std::pair<int, int>> Products = {{11, 1}, {12, 2}, {13, 3}, {14, 6}, {15, 12}};

bool onServer()
{
    return qEnvironmentVariableIsSet("MERCANTA_TEST_SERVER");
}

// A seat's answer, one line each.
void say(const QString &text)
{
    std::fputs(text.simplified().toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// How a document was left by the seat's last save of it.
struct Saved {
    int type = 0;
    int number = 0;
    bool processed = false;
    QString total;
    QStringList lines; // "code:case:quantity" in document order

    static QString lineText(int code, bool byCase, int quantity)
    {
        return QStringLiteral("%1:%2:%3").arg(code).arg(byCase ? 1 : 0).arg(quantity);
    }
    QString text() const
    {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(type)
            .arg(number)
            .arg(processed ? 1 : 0)
            .arg(total, lines.isEmpty() ? QStringLiteral("-") : lines.join(QLatin1Char(',')));
    }
};

// One seat: waits for "go", then makes `count` new documents, editing,
// processing and crediting stored ones in between. A save refused because
// the database is busy is saved again after a moment, as a user would press
// Save again; any other refusal ends the seat. Prints "doc ..." for each of
// its documents as last saved and "done <retries> <credit refusals>".
int seatLoop(const QString &dir, int seat, int count)
{
    int retries = 0, creditRefusals = 0;
    for (int opening = 0;; ++opening) {
        const DataSource::Outcome opened = DataSource::openMain(dir);
        if (opened.status == DataSource::Status::Ok)
            break;
        if (opened.status != DataSource::Status::Busy || opening >= 100) {
            say(QStringLiteral("failed to open: ") + opened.message);
            return 3;
        }
        QThread::msleep(20);
    }
    const QSqlDatabase db = DataSource::main();
    QList<ProductFacts> products;
    for (const auto &[code, lot] : Products) {
        Q_UNUSED(lot);
        ProductFacts p;
        QString error;
        if (trxsql::readProduct(db, code, &p, &error) != trxsql::ReadStatus::Found) {
            say(QStringLiteral("failed to read product: ") + error);
            return 4;
        }
        products << p;
    }
    say(QStringLiteral("ready"));
    std::string go;
    if (!std::getline(std::cin, go) || go != "go")
        return 0;

    QRandomGenerator rng(quint32(1000 + seat));
    QMap<std::pair<int, int>, Saved> mine; // by type and number
    int highestInvoice = 0;                 // of every seat's, as far as this one saw

    // Saves until stored or refused for another reason than a busy database.
    auto save = [&](TrxDocument &d) {
        for (int attempt = 0;; ++attempt) {
            const trxsql::SaveOutcome out = d.save(db);
            if (out.saved || out.message != EditableRecord::busyMessage() || attempt >= 200)
                return out;
            ++retries;
            QThread::msleep(5 + rng.bounded(20));
        }
    };
    auto remember = [&](const TrxDocument &d, int number) {
        Saved s;
        s.type = d.type();
        s.number = number;
        s.processed = d.processTicked() || d.isProcessed();
        s.total = d.totals().total.toSqlText();
        for (const TrxLine &l : d.lines())
            s.lines << Saved::lineText(l.product.code, l.caseQty, l.quantity);
        mine.insert({s.type, number}, s);
        if (s.type == TrxType::Invoice)
            highestInvoice = std::max(highestInvoice, number);
    };
    // Of each line of a credit note, one or two items or cases come back.
    auto returnPart = [&](TrxDocument &d) {
        for (int row = 0; row < d.lineCount(); ++row)
            d.setLineQuantity(row, std::min(d.line(row).quantity, 1 + int(rng.bounded(2))));
    };
    auto addLine = [&](TrxDocument &d) {
        const ProductFacts &p = products.at(int(rng.bounded(qsizetype(products.size()))));
        d.appendLine(p); // by the case
        const int row = d.lineCount() - 1;
        if (p.caseLot > 1 && rng.bounded(2) == 0)
            d.toggleLineCase(row);
        d.setLineQuantity(row, 1 + int(rng.bounded(4)));
    };

    for (int made = 0; made < count;) {
        const int roll = int(rng.bounded(100));
        QList<std::pair<int, int>> editable;
        for (const Saved &s : std::as_const(mine))
            if (!s.processed && s.type != TrxType::CreditNote)
                editable << std::pair{s.type, s.number};

        TrxDocument d;
        QString what;
        bool isNew = false;
        if (roll < 25 && !editable.isEmpty()) {
            // Reopen one of its own, change it, perhaps process it.
            const auto [type, number] = editable.at(int(rng.bounded(qsizetype(editable.size()))));
            what = QStringLiteral("edit of %1 %2").arg(trxCaption(type)).arg(number);
            if (d.open(db, type, number, Company) != TrxDocument::OpenResult::Opened) {
                say(QStringLiteral("failed to open %1: %2").arg(what, d.lastError()));
                return 5;
            }
            d.setLineQuantity(0, 1 + int(rng.bounded(4)));
            if (d.lineCount() > 1 && rng.bounded(3) == 0)
                d.removeLine(d.lineCount() - 1);
            else if (rng.bounded(3) == 0)
                addLine(d);
            d.setProcessTicked(rng.bounded(2) == 0);
        } else if (roll < 35) {
            // A credit note for invoice 1, which every seat credits bit by
            // bit, or for one of the latest invoices, of any seat: the
            // customer brings back part of what is left to credit. Seats
            // credit the same few invoices, so that their credit notes meet.
            const int invoice =
                rng.bounded(2) == 0 ? FirstInvoice : std::max(FirstInvoice, highestInvoice - int(rng.bounded(4)));
            what = QStringLiteral("credit note for invoice %1").arg(invoice);
            if (d.openCredit(db, invoice, Company) != TrxDocument::CreditResult::Opened)
                continue; // not processed, or credited in full: the user picks another
            returnPart(d);
            // The user looks the credit note over before saving it, and
            // meanwhile another seat may credit the same invoice.
            QThread::msleep(2 + rng.bounded(10));
            d.setProcessTicked(rng.bounded(2) == 0);
            isNew = true;
        } else {
            const int type = roll < 70 ? TrxType::Invoice : roll < 90 ? TrxType::PurchaseOrder : TrxType::CreditNote;
            what = QStringLiteral("new %1").arg(trxCaption(type));
            if (d.open(db, type, 0, Company) != TrxDocument::OpenResult::Opened) {
                say(QStringLiteral("failed to open %1: %2").arg(what, d.lastError()));
                return 5;
            }
            if (type == TrxType::Invoice)
                highestInvoice = std::max(highestInvoice, d.nextNumber() - 1);
            d.setRecipient(type == TrxType::PurchaseOrder ? Supplier : Customer);
            const int lines = 1 + int(rng.bounded(3));
            for (int i = 0; i < lines; ++i)
                addLine(d);
            d.setProcessTicked(rng.bounded(10) < 3);
            isNew = true;
        }

        trxsql::SaveOutcome out = save(d);
        // Another seat's credit note for the same invoice came first: the
        // user starts the credit note again from what is left (as often as
        // another comes first).
        const int creditedInvoice = what.section(QLatin1Char(' '), -1).toInt();
        bool nothingLeft = false;
        for (int again = 0; !out.saved && d.header().creditFor > 0 && again < 100
                            && out.message.contains(QLatin1String("credited already"));
             ++again) {
            ++creditRefusals;
            const bool process = d.processTicked();
            d = TrxDocument();
            if (d.openCredit(db, creditedInvoice, Company) != TrxDocument::CreditResult::Opened) {
                nothingLeft = true;
                break;
            }
            returnPart(d);
            d.setProcessTicked(process);
            what = QStringLiteral("credit note for invoice %1, made again").arg(creditedInvoice);
            out = save(d);
        }
        if (nothingLeft)
            continue;
        if (!out.saved) {
            say(QStringLiteral("refused %1: %2").arg(what, out.message));
            return 6;
        }
        remember(d, out.number);
        made += isNew;
    }
    for (const Saved &s : std::as_const(mine))
        say(QStringLiteral("doc ") + s.text());
    say(QStringLiteral("done %1 %2").arg(retries).arg(creditRefusals));
    return 0;
}

// A seat started from the test.
class Seat
{
public:
    Seat(const QString &dir, int seat, int count)
    {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({QStringLiteral("--seat"), dir, QString::number(seat), QString::number(count)});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~Seat()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QProcess &process() { return m_process; }
    // The next line, waiting for it until the deadline; empty when none comes.
    QString nextLine(const QDeadlineTimer &deadline)
    {
        if (m_process.state() == QProcess::Starting)
            m_process.waitForStarted(int(deadline.remainingTime()));
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
            m_process.waitForReadyRead(200);
        return m_process.canReadLine() ? QString::fromUtf8(m_process.readLine()).trimmed() : QString();
    }

private:
    QProcess m_process;
};

bool flagOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed().toLower();
    return !(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("f") || t == QLatin1String("false"));
}

struct StoredDoc {
    Saved saved;
    std::int64_t trxId = 0;
    std::int64_t creditFor = 0;
    QMap<int, qint64> units; // by product
};

// What the documents stored say each product's figures are.
struct Figures {
    qint64 onHand = StartOnHand, reserved = 0, onOrder = 0, sold = 0;
    bool operator==(const Figures &) const = default;
};

QString figuresText(const Figures &f)
{
    return QStringLiteral("OnHand %1, Reserved %2, OnOrder %3, sold %4").arg(f.onHand).arg(f.reserved).arg(f.onOrder).arg(f.sold);
}

} // namespace

class tst_Seats : public QObject
{
    Q_OBJECT

    // What the seats said: each document as last saved, and how often
    // they saved again.
    struct SeatsRun {
        QMap<std::pair<int, int>, Saved> reported;
        int retries = 0, creditRefusals = 0;
        qint64 took = 0;
    };

    Saved m_firstInvoice;

    QString newDatabase()
    {
        const QString dir = TestEnv::newProgramDir();
        if (DataSource::openMain(dir).status != DataSource::Status::Ok
            || !exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxReg, TaxRate, TaxName) VALUES (1, ?, 'VAT 1', 14, "
                     "'VAT')",
                     {Company})
            || !exec("INSERT INTO RECIPIENTS (Code, Category, Company) VALUES (?, 'CA', 'Customer')", {Customer})
            || !exec("INSERT INTO RECIPIENTS (Code, Category, Company) VALUES (?, 'SA', 'Supplier')", {Supplier}))
            return QString();
        for (const auto &[code, lot] : Products)
            if (!exec("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, SRP, CPV, PV, CBV, BV, "
                      "OnHand) VALUES (?, 'AA', ?, ?, ?, ?, 2, 1, ?, ?, ?)",
                      {code, QStringLiteral("Product %1").arg(code), lot, QString::number(lot * 10),
                       QStringLiteral("10.5"), QString::number(lot * 4), QStringLiteral("4"), StartOnHand}))
                return QString();
        TrxDocument first;
        if (first.open(DataSource::main(), TrxType::Invoice, 0, Company) != TrxDocument::OpenResult::Opened)
            return QString();
        first.setRecipient(Customer);
        for (const auto &[code, lot] : Products) {
            Q_UNUSED(lot);
            ProductFacts p;
            QString error;
            if (trxsql::readProduct(DataSource::main(), code, &p, &error) != trxsql::ReadStatus::Found)
                return QString();
            first.appendSingleLine(p, FirstInvoiceItems);
        }
        first.setProcessTicked(true);
        const trxsql::SaveOutcome out = first.save(DataSource::main());
        if (!out.saved || out.number != FirstInvoice)
            return QString();
        Saved s{TrxType::Invoice, FirstInvoice, true, first.totals().total.toSqlText(), {}};
        for (const TrxLine &l : first.lines())
            s.lines << Saved::lineText(l.product.code, l.caseQty, l.quantity);
        m_firstInvoice = s;
        DataSource::closeAll();
        return dir;
    }

    // Starts the seats, lets them go together, runs meanwhile() and
    // collects what each said until it finished.
    void runSeats(const QString &dir, int seats, int perSeat, const std::function<void()> &meanwhile,
                  SeatsRun *run)
    {
        std::vector<std::unique_ptr<Seat>> running;
        for (int s = 0; s < seats; ++s)
            running.push_back(std::make_unique<Seat>(dir, s, perSeat));
        QDeadlineTimer deadline(240000);
        for (auto &seat : running)
            QCOMPARE(seat->nextLine(deadline), QStringLiteral("ready"));
        QElapsedTimer clock;
        clock.start();
        // Written out at once: a QProcess otherwise sends only while it is waited on.
        for (auto &seat : running) {
            seat->process().write("go\n");
            seat->process().waitForBytesWritten(10000);
        }
        meanwhile();

        QMap<std::pair<int, int>, Saved> &reported = run->reported;
        reported.insert({m_firstInvoice.type, m_firstInvoice.number}, m_firstInvoice);
        for (int s = 0; s < seats; ++s) {
            bool done = false;
            for (QString line = running[s]->nextLine(deadline); !line.isEmpty() && !done;
                 line = done ? QString() : running[s]->nextLine(deadline)) {
                const QStringList w = line.split(QLatin1Char(' '));
                if (w.at(0) == QLatin1String("doc") && w.size() == 6) {
                    Saved d{w.at(1).toInt(), w.at(2).toInt(), w.at(3) == QLatin1String("1"), w.at(4),
                            w.at(5) == QLatin1String("-") ? QStringList() : w.at(5).split(QLatin1Char(','))};
                    QVERIFY2(!reported.contains({d.type, d.number}),
                             qPrintable(QStringLiteral("two seats saved %1 %2").arg(d.type).arg(d.number)));
                    reported.insert({d.type, d.number}, d);
                } else if (w.at(0) == QLatin1String("done") && w.size() == 3) {
                    run->retries += w.at(1).toInt();
                    run->creditRefusals += w.at(2).toInt();
                    done = true;
                } else {
                    QFAIL(qPrintable(QStringLiteral("seat %1: %2").arg(s).arg(line)));
                }
            }
            QVERIFY2(done, qPrintable(QStringLiteral("seat %1 did not finish").arg(s)));
            QVERIFY(running[s]->process().waitForFinished(30000));
            QCOMPARE(running[s]->process().exitCode(), 0);
        }
        run->took = clock.elapsed();
    }

    // The numbers, the counters, each seat's documents and every product's
    // figures are as the stored documents say.
    void checkStored(const QString &dir, int seats, const SeatsRun &run)
    {
        const QMap<std::pair<int, int>, Saved> &reported = run.reported;
        QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);
        // Every document stored, with its lines as their seat last saved them.
        QMap<std::int64_t, StoredDoc> byId;
        QMap<std::pair<int, int>, std::int64_t> idOf;
        QSqlQuery q(DataSource::main());
        QVERIFY(q.exec("SELECT TrxID, TrxType, TrxNumber, TRXSTATUS, TrxTotal, CreditFor FROM TRANSACTIONS"));
        while (q.next()) {
            StoredDoc d;
            d.trxId = q.value(0).toLongLong();
            d.saved.type = q.value(1).toInt();
            d.saved.number = q.value(2).toInt();
            d.saved.processed = q.value(3).toInt() == 1;
            d.saved.total = Money::fromVariant(q.value(4)).value_or(Money::fromUnits(-1)).toSqlText();
            d.creditFor = q.value(5).toLongLong();
            QVERIFY(!idOf.contains({d.saved.type, d.saved.number}));
            idOf.insert({d.saved.type, d.saved.number}, d.trxId);
            byId.insert(d.trxId, d);
        }
        QMap<int, int> caseLot;
        for (const auto &[code, lot] : Products)
            caseLot.insert(code, lot);
        QVERIFY(q.exec("SELECT TrxID, Code, CaseQty, Quantity FROM TRXITEMS ORDER BY ID"));
        while (q.next()) {
            auto doc = byId.find(q.value(0).toLongLong());
            QVERIFY2(doc != byId.end(), "a line of no stored document");
            const int code = q.value(1).toInt();
            const bool byCase = flagOf(q.value(2));
            const int quantity = q.value(3).toInt();
            doc->saved.lines << Saved::lineText(code, byCase, quantity);
            doc->units[code] += byCase ? qint64(caseLot.value(code)) * quantity : quantity;
        }
        QCOMPARE(byId.size(), reported.size());
        for (const StoredDoc &d : std::as_const(byId)) {
            const auto key = std::pair{d.saved.type, d.saved.number};
            QVERIFY2(reported.contains(key),
                     qPrintable(QStringLiteral("%1 %2 is stored, but no seat saved it").arg(key.first).arg(key.second)));
            QCOMPARE(d.saved.text(), reported.value(key).text());
        }

        // Numbers 1..n of each type, and the counters at n + 1.
        QMap<int, int> count;
        for (const auto &key : idOf.keys())
            ++count[key.first];
        for (int type : {TrxType::Invoice, TrxType::CreditNote, TrxType::PurchaseOrder})
            for (int n = 1; n <= count.value(type); ++n)
                QVERIFY2(idOf.contains({type, n}), qPrintable(QStringLiteral("%1 %2 is missing").arg(type).arg(n)));
        QCOMPARE(count.value(TrxType::Invoice) + count.value(TrxType::CreditNote) + count.value(TrxType::PurchaseOrder),
                 int(idOf.size()));
        QCOMPARE(scalar("SELECT NEXTINVOICE FROM SYSTEMINFO WHERE ID = 1").toInt(), count.value(TrxType::Invoice) + 1);
        QCOMPARE(scalar("SELECT NEXTCREDIT FROM SYSTEMINFO WHERE ID = 1").toInt(), count.value(TrxType::CreditNote) + 1);
        QCOMPARE(scalar("SELECT NEXTORDER FROM SYSTEMINFO WHERE ID = 1").toInt(),
                 count.value(TrxType::PurchaseOrder) + 1);

        // No invoice credited beyond what it sold, however many seats credited it.
        QMap<std::int64_t, QMap<int, qint64>> credited;
        for (const StoredDoc &d : std::as_const(byId))
            if (d.creditFor > 0)
                for (auto u = d.units.cbegin(); u != d.units.cend(); ++u)
                    credited[d.creditFor][u.key()] += u.value();
        for (auto c = credited.cbegin(); c != credited.cend(); ++c)
            for (auto u = c->cbegin(); u != c->cend(); ++u)
                QVERIFY2(u.value() <= byId.value(c.key()).units.value(u.key()),
                         qPrintable(QStringLiteral("invoice %1 credited %2 of product %3")
                                        .arg(byId.value(c.key()).saved.number)
                                        .arg(u.value())
                                        .arg(u.key())));

        // Each product's figures, from the documents alone.
        QMap<int, Figures> expected;
        for (const auto &[code, lot] : Products)
            expected.insert(code, Figures{});
        for (const StoredDoc &d : std::as_const(byId)) {
            for (auto u = d.units.cbegin(); u != d.units.cend(); ++u) {
                Figures &f = expected[u.key()];
                switch (d.saved.type) {
                case TrxType::Invoice:
                    if (d.saved.processed) {
                        f.onHand -= u.value();
                        f.sold += u.value();
                    } else {
                        f.reserved += u.value();
                    }
                    break;
                case TrxType::CreditNote:
                    if (d.saved.processed) {
                        f.onHand += u.value();
                        f.sold -= u.value();
                    }
                    break;
                case TrxType::PurchaseOrder: (d.saved.processed ? f.onHand : f.onOrder) += u.value(); break;
                }
            }
        }
        QVERIFY(q.exec("SELECT Code, OnHand, Reserved, OnOrder, HTD, YTD, MTD FROM PRODUCTS"));
        int checked = 0;
        while (q.next()) {
            const int code = q.value(0).toInt();
            if (!expected.contains(code))
                continue;
            ++checked;
            const Figures stored{q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                                 q.value(4).toLongLong()};
            QCOMPARE(figuresText(stored).prepend(QString::number(code) + ": "),
                     figuresText(expected.value(code)).prepend(QString::number(code) + ": "));
            QCOMPARE(q.value(5).toLongLong(), stored.sold);
            QCOMPARE(q.value(6).toLongLong(), stored.sold);
        }
        QCOMPARE(checked, int(Products.size()));
        q = QSqlQuery(); // before the connection closes

        int processed = 0, credits = 0;
        for (const StoredDoc &d : std::as_const(byId)) {
            processed += d.saved.processed;
            credits += d.creditFor > 0;
        }
        qInfo("%d seats stored %d invoices, %d credit notes (%d made from invoices), %d orders, %d processed, in %lld "
              "ms; %d saves refused as busy and saved again; %d credit notes made again after another seat's credit",
              seats, count.value(TrxType::Invoice), count.value(TrxType::CreditNote), credits,
              count.value(TrxType::PurchaseOrder), processed, run.took, run.retries, run.creditRefusals);
        // Something of each kind happened, or the checks above proved little.
        QVERIFY(count.value(TrxType::Invoice) > 0 && count.value(TrxType::CreditNote) > 0
                && count.value(TrxType::PurchaseOrder) > 0 && processed > 0 && credits > 0);
        DataSource::closeAll();
    }

private slots:
    void cleanup() { DataSource::closeAll(); }

    // N seats at once, each making M documents of every type on the same
    // five products.
    void seatsSavingAtOnceLoseNothing()
    {
        const int seats = onServer() ? 8 : 4;
        const QString dir = newDatabase();
        QVERIFY(!dir.isEmpty());
        SeatsRun run;
        runSeats(dir, seats, 50, [] {}, &run);
        if (QTest::currentTestFailed())
            return;
        checkStored(dir, seats, run);
    }

    // Another program writes for longer than a save waits for the write
    // lock: every seat's saves are refused as busy meanwhile, and each is
    // saved again, once, when the lock is gone.
    void busySavesAreSavedAgainOnce()
    {
        const QString dir = newDatabase();
        QVERIFY(!dir.isEmpty());
        // The test writes, as any program of the database's writes: it
        // takes the write lock (of the file or of the server) and keeps it.
        QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);
        auto writing = std::make_unique<DbTransaction>(DataSource::main(), nullptr);
        QVERIFY2(writing->isActive(), qPrintable(writing->lastError().text()));
        SeatsRun run;
        runSeats(dir, 3, 10, [&writing] {
            // Longer than the lock wait of a save, however the seats fall.
            QTest::qWait(5000);
            writing.reset();
        }, &run);
        writing.reset();
        DataSource::closeAll();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(run.retries >= 3, qPrintable(QStringLiteral("%1 busy refusals").arg(run.retries)));
        checkStored(dir, 3, run);
    }
};

int main(int argc, char **argv)
{
    // A seat inherits the test's sandbox (and its database, file or server).
    if (argc == 5 && qstrcmp(argv[1], "--seat") == 0) {
        QCoreApplication app(argc, argv);
        return seatLoop(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]).toInt(),
                        QString::fromLatin1(argv[4]).toInt());
    }
    mercanta::test::TestEnv::setUpProcess();
    QApplication app(argc, argv);
    tst_Seats tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_seats.moc"
