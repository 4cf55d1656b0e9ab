// Credit notes made from processed invoices: the lines they start with, what
// they may credit counted against earlier credit notes, and "Credit..." in
// the transaction window.
#include "data/datasource.h"
#include "help/helpbook.h"
#include "help/ui/frmhelp.h"
#include "support/modalresponder.h"
#include "support/programfiles.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "transactions/creditnote.h"
#include "transactions/trxdocument.h"
#include "transactions/trxtypes.h"
#include "transactions/ui/frmtransactions.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;

// Tests crediting at three levels: the functions that work out credit lines and excess on
// hand-made data, TrxDocument against a database, and the transaction window. Tests with a
// database start from storeInvoice, which saves invoice 1 through the same document class, and
// creditWith then takes units off it. What may still be credited is counted in single items per
// product: 16 of product 100 and 3 of product 300. The metatype lets lists of line units be used
// as a test column.
Q_DECLARE_METATYPE(QList<mercanta::CreditLineUnits>)

namespace {

const QString Company = QStringLiteral("Test Trading");

// The parsed value is dereferenced without a check, so the text must be a valid amount; it is
// meant for literals in the tests.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Builds a product without the database. The points and business values are the same for every
// product made here: 3 and 6 for a case, 1 and 1 for a single item. A line counted in the wrong
// unit therefore gives a different total.
ProductFacts facts(int code, int lot, const char *csrp, const char *srp)
{
    ProductFacts p;
    p.code = code;
    p.caseLot = lot;
    p.csrp = money(csrp);
    p.srp = money(srp);
    p.cpv = Decimal4::whole(3);
    p.pv = Decimal4::whole(1);
    p.cbv = money("6");
    p.bv = money("1");
    return p;
}

TrxLine line(const ProductFacts &p, bool byCase, int qty, const char *price, int discount)
{
    // The quantity counts cases when byCase is set and single items otherwise. Points and business
    // value are not filled in, so those found on a credit line were worked out by creditLinesFrom.
    // The id differs from 0 to show that it is not carried over.
    TrxLine l;
    l.id = 77; // stored on the invoice
    l.product = p;
    l.caseQty = byCase;
    l.quantity = qty;
    l.price = money(price);
    l.discount = Decimal4::whole(discount);
    return l;
}

// code:case|single:quantity@price, one per line.
QString describe(const QList<TrxLine> &lines)
{
    QStringList out;
    for (const TrxLine &l : lines)
        out << QStringLiteral("%1:%2:%3@%4/%5%")
                   .arg(l.product.code)
                   .arg(l.caseQty ? "case" : "single")
                   .arg(l.quantity)
                   .arg(l.price.format(QLocale::c()))
                   .arg(l.discount.toText());
    return out.join(QStringLiteral(" "));
}

int count(const QString &sql, const QVariantList &values = {})
{
    return scalar(sql, values).toInt();
}

} // namespace

class tst_CreditNote : public QObject
{
    Q_OBJECT

    QString m_dir;
    // Gives the transaction window the same program directory and company name that the document
    // tests use directly.
    Session m_session;

    // Fetched on each call instead of being kept as a member, because cleanup closes the data
    // sources and init opens another database for the next test.
    QSqlDatabase db() const { return DataSource::main(); }

    // Reads the stored facts, so lines built from them carry the prices inserted by init. When the
    // product is not found, the test only logs a warning and goes on with whatever p holds; the
    // error then shows in a later comparison.
    ProductFacts product(int code)
    {
        ProductFacts p;
        QString error;
        if (trxsql::readProduct(db(), code, &p, &error) != trxsql::ReadStatus::Found)
            qWarning() << "no product" << code << error;
        return p;
    }

    int customer() const { return scalar("SELECT Code FROM RECIPIENTS WHERE Company = 'Abbot Stores'").toInt(); }

    // Invoice 1, processed: 2 cases of 100 (12 items) at 108 less 10 %, 3 of
    // sponge 300, 4 single items of 100; 5 % off the document.
    void storeInvoice(bool process = true)
    {
        // Line indexes follow the order of appending. A new line counts in cases, so the third is
        // toggled to single items, which brings its price to 20. Product 100 is thus sold as 2 x 6
        // + 4 = 16 items. A failed check in here returns from this helper only, and the calling
        // test carries on.
        TrxDocument d;
        QCOMPARE(d.open(db(), TrxType::Invoice, 0, Company), TrxDocument::OpenResult::Opened);
        d.setRecipient(customer());
        d.setDiscount(Decimal4::whole(5));
        d.appendLine(product(100));
        d.setLineQuantity(0, 2);
        d.setLinePrice(0, money("108"));
        d.setLineDiscount(0, Decimal4::whole(10));
        d.appendLine(product(300));
        d.setLineQuantity(1, 3);
        d.appendLine(product(100));
        d.toggleLineCase(2);
        d.setLineQuantity(2, 4);
        d.setProcessTicked(process);
        const auto out = d.save(db());
        QVERIFY2(out.saved, qPrintable(out.message));
    }

    // A credit note from invoice 1 whose line quantities become those given
    // (in its own units), saved; the outcome's message when refused.
    QString creditWith(const QList<int> &quantities, bool process = false)
    {
        // An empty result means the credit note was saved. The index refers to the lines this
        // credit note is offered, not to those of the invoice, so earlier credit notes change what
        // position 0 means. Lines beyond the end of the list keep the quantity they were offered
        // with.
        TrxDocument c;
        if (c.openCredit(db(), 1, Company) != TrxDocument::CreditResult::Opened)
            return QStringLiteral("not opened: ") + c.lastError();
        for (int i = 0; i < quantities.size(); ++i)
            c.setLineQuantity(i, quantities.at(i));
        c.setProcessTicked(process);
        const auto out = c.save(db());
        return out.saved ? QString() : out.message;
    }

private slots:
    void init()
    {
        // A new directory gives each test function and data row its own database, so stored
        // invoices and credit notes do not add up between tests.
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        m_session.programDir = m_dir;
        m_session.companyName = Company;
        // The three counters start at 1, which is why the tests can open the first invoice and the
        // first credit note by number 1.
        QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxReg, TaxRate, TaxName, NEXTINVOICE, NEXTCREDIT, "
                     "NEXTORDER) VALUES (1, ?, 'VAT 123', 14, 'VAT', 1, 1, 1)",
                     {Company}));
        const QString insert = QStringLiteral(
            "INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, CBV, CPV, SRP, BV, PV, OnHand) "
            "VALUES (?, 'AA', ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Values follow the column order, with the category fixed as 'AA': a case of 6 lotions
        // costs 120 and a single one 20. The sponge has a case lot of 1, so its case and single
        // quantities are the same.
        QVERIFY(exec(insert, {100, "Lotion", 6, "120", "60", "30", "20", "10", "5", 100}));
        QVERIFY(exec(insert, {200, "Polish", 12, "96", "48", "24", "8.5", "4", "2", 50}));
        QVERIFY(exec(insert, {300, "Sponge", 1, "5", "1", "0.5", "5", "1", "0.5", 10}));
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Abbot Stores')"));
    }

    void cleanup() { DataSource::closeAll(); }

    // --- The lines a credit note starts with ------------------------------------

    void creditLinesFollowWhatIsLeft_data()
    {
        QTest::addColumn<int>("credited"); // single items of 100 credited before
        QTest::addColumn<QString>("lines");
        // The invoice: 2 cases of 100 at 108 less 10 %, 3 sponges at 5, 4 single
        // items of 100 at 20; 16 items of 100 in all.
        QTest::newRow("nothing credited") << 0 << "100:case:2@108.00/10% 300:case:3@5.00/0% 100:single:4@20.00/0%";
        // Invoice lines take what is left in their own order. With 4 credited, 12 items remain;
        // the case line takes them as 2 x 6, and nothing is left for the single line, which is
        // dropped.
        QTest::newRow("the single line credited") << 4 << "100:case:2@108.00/10% 300:case:3@5.00/0%";
        // 10 left: no whole number of cases, so single items at 108 / 6.
        QTest::newRow("not in whole cases") << 6 << "100:single:10@18.00/10% 300:case:3@5.00/0%";
        // 16 less 10 leaves 6, exactly one case, so the line stays in cases at 108. With 15
        // credited the one item left is no whole case, so the price becomes 108 / 6 = 18; the 10 %
        // discount stays in both rows.
        QTest::newRow("one whole case left") << 10 << "100:case:1@108.00/10% 300:case:3@5.00/0%";
        QTest::newRow("one item left") << 15 << "100:single:1@18.00/10% 300:case:3@5.00/0%";
        QTest::newRow("all of it credited") << 16 << "300:case:3@5.00/0%";
    }

    void creditLinesFollowWhatIsLeft()
    {
        QFETCH(int, credited);
        QFETCH(QString, lines);
        const ProductFacts lotion = facts(100, 6, "120", "20");
        const ProductFacts sponge = facts(300, 1, "5", "5");
        const QList<TrxLine> invoice = {line(lotion, true, 2, "108", 10), line(sponge, true, 3, "5", 0),
                                        line(lotion, false, 4, "20", 0)};
        // Each pair holds what was sold and what is already credited, in single items. The 16
        // covers both lotion lines together, so the two lines draw on one common amount.
        const CreditableByProduct creditable = {{100, {16, credited}}, {300, {3, 0}}};
        const QList<TrxLine> out = creditLinesFrom(invoice, creditable);
        QCOMPARE(describe(out), lines);
        for (const TrxLine &l : out) {
            QCOMPARE(l.id, std::int64_t(0)); // new lines, stored with the credit note
            QVERIFY(l.dirty);
        }
        // Points and business value follow the cut quantity.
        if (credited == 6) {
            // The line was cut to 10 single items, each worth 1 point and 1 of business value,
            // hence 10 and 10. The case figures of 3 and 6 no longer apply.
            QCOMPARE(out.at(0).points, Decimal4::whole(10));
            QCOMPARE(out.at(0).busValue, money("10"));
        }
    }

    void nothingLeftGivesNoLines()
    {
        // Two cases of 6 are 12 items sold, and 12 are credited, so no line may remain.
        const ProductFacts lotion = facts(100, 6, "120", "20");
        QVERIFY(creditLinesFrom({line(lotion, true, 2, "120", 0)}, {{100, {12, 12}}}).isEmpty());
        // Credited beyond what was sold (an older file): still nothing, never a negative line.
        QVERIFY(creditLinesFrom({line(lotion, true, 2, "120", 0)}, {{100, {12, 13}}}).isEmpty());
    }

    // --- What a credit note may credit ----------------------------------------------

    void excessIsRefusedNamingTheLine_data()
    {
        QTest::addColumn<QList<CreditLineUnits>>("lines");
        QTest::addColumn<QString>("problem");
        const QString then = QStringLiteral(" Reduce the line to what is returned, then save again.");
        // Quantities are in single items and an empty text means no problem. Of product 100, 16
        // less 7 leaves 9, so exactly 9 passes and 10 does not.
        QTest::newRow("within") << QList<CreditLineUnits>{{100, 9}, {300, 3}} << QString();
        QTest::newRow("one too many")
            << QList<CreditLineUnits>{{300, 1}, {100, 10}}
            << "Line 2 (product 100): the invoice sold 16 single items of this product and 7 are credited already, "
               "so this credit note can credit at most 9 single items, not 10 single items." + then;
        // Lines of one product are added up: 5 + 5 = 10 exceeds 9. The message names the line at
        // which the sum goes over, counting from 1, and reports the sum and not that line's own 5.
        QTest::newRow("two lines of one product together")
            << QList<CreditLineUnits>{{100, 5}, {300, 2}, {100, 5}}
            << "Line 3 (product 100): the invoice sold 16 single items of this product and 7 are credited already, "
               "so this credit note can credit at most 9 single items, not 10 single items." + then;
        QTest::newRow("nothing credited before")
            << QList<CreditLineUnits>{{300, 4}}
            << "Line 1 (product 300): the invoice sold 3 single items of this product and none are credited "
               "already, so this credit note can credit at most 3 single items, not 4 single items." + then;
        QTest::newRow("not sold") << QList<CreditLineUnits>{{200, 1}}
                                  << "Line 1 (product 200): the invoice this credit note credits did not sell this "
                                     "product." + then;
        // A quantity of 0 credits nothing, so a product the invoice never sold is accepted on such
        // a line.
        QTest::newRow("an empty line of another product") << QList<CreditLineUnits>{{200, 0}} << QString();
        QTest::newRow("all credited already")
            << QList<CreditLineUnits>{{400, 1}}
            << "Line 1 (product 400): the invoice sold 2 single items of this product and all of them are credited "
               "already by other credit notes." + then;
    }

    void excessIsRefusedNamingTheLine()
    {
        QFETCH(QList<CreditLineUnits>, lines);
        QFETCH(QString, problem);
        const CreditableByProduct creditable = {{100, {16, 7}}, {300, {3, 0}}, {400, {2, 2}}};
        QCOMPARE(creditExcessProblem(lines, creditable), problem);
    }

    // --- Against the database ---------------------------------------------------------

    void creditNoteStartsFromTheInvoice()
    {
        storeInvoice();
        TrxDocument c;
        QCOMPARE(c.openCredit(db(), 1, Company), TrxDocument::CreditResult::Opened);
        QCOMPARE(c.type(), TrxType::CreditNote);
        QVERIFY(c.isNew());
        QCOMPARE(c.header().recipient, customer());
        QCOMPARE(c.header().discount, Decimal4::whole(5));
        QCOMPARE(c.header().reference, QStringLiteral("Credit for invoice 1"));
        // The link holds the invoice's TrxID, not its number. In the table, TrxType is 1 for an
        // invoice and -1 for a credit note.
        QCOMPARE(c.header().creditFor, scalar("SELECT TrxID FROM TRANSACTIONS WHERE TrxType = 1").toLongLong());
        QCOMPARE(describe(c.lines()), QStringLiteral("100:case:2@108.00/10% 300:case:3@5.00/0% "
                                                     "100:single:4@20.00/0%"));
        // The document counts as changed right after opening, before anything is edited, since its
        // lines come from the invoice and are not stored yet.
        QVERIFY(c.isChanged());
        // The same total as the invoice: 194.40 + 15 + 80 = 289.40, less 5 %.
        QCOMPARE(c.totals().total, money("274.93"));

        // Reduced to what comes back and processed: the stock returns.
        c.setLineQuantity(0, 1);
        // A quantity of 0 leaves the line in the document without crediting it, so the indexes of
        // the other lines do not move.
        c.setLineQuantity(1, 0);
        c.setLineQuantity(2, 0);
        c.setProcessTicked(true);
        // Stock is read just before saving, so the check measures this credit note alone: one case
        // of 100 returns 6 items.
        const int onHand = scalar("SELECT OnHand FROM PRODUCTS WHERE Code = 100").toInt();
        const auto out = c.save(db());
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(scalar("SELECT OnHand FROM PRODUCTS WHERE Code = 100").toInt(), onHand + 6);
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS WHERE TrxType = -1 AND CreditFor = "
                       "(SELECT TrxID FROM TRANSACTIONS WHERE TrxType = 1) AND TrxRef = 'Credit for invoice 1'"),
                 1);
    }

    void earlierCreditNotesCount()
    {
        storeInvoice();
        // 1 case of 100 (6 items), unprocessed: it still counts.
        QCOMPARE(creditWith({1, 0, 0}), QString());
        TrxDocument second;
        QCOMPARE(second.openCredit(db(), 1, Company), TrxDocument::CreditResult::Opened);
        QCOMPARE(describe(second.lines()), QStringLiteral("100:single:10@18.00/10% 300:case:3@5.00/0%"));
        // 11 of the 10 left: refused, nothing stored.
        const int before = count("SELECT COUNT(*) FROM TRXITEMS");
        // The line is in single items now, so 11 is one more than the 10 left. The sponge is set
        // to 0 to keep it out of the result.
        second.setLineQuantity(0, 11);
        second.setLineQuantity(1, 0);
        const auto refused = second.save(db());
        QVERIFY(!refused.saved);
        QCOMPARE(refused.message,
                 QStringLiteral("Line 1 (product 100): the invoice sold 16 single items of this product and 6 are "
                                "credited already, so this credit note can credit at most 10 single items, not 11 "
                                "single items. Reduce the line to what is returned, then save again."));
        // A refused save must leave no trace: the number of stored lines is unchanged, and the one
        // credit note is still the earlier one.
        QCOMPARE(count("SELECT COUNT(*) FROM TRXITEMS"), before);
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS WHERE TrxType = -1"), 1);
        // The exact rest is taken, and then nothing of 100 is left.
        second.setLineQuantity(0, 10);
        // The same document is corrected and saved after its refusal, without being opened again.
        QVERIFY2(second.save(db()).saved, "the rest could not be credited");
        // With the 16 items of 100 used up, the sponge is the first line offered, so this takes
        // its 3. After that nothing is left, and the next attempt fails on opening, before a save
        // is tried.
        QCOMPARE(creditWith({3}), QString());
        QCOMPARE(creditWith({1}), QStringLiteral("not opened: ")
                                      + everythingCreditedMessage(1));
    }

    // Editing a stored credit note later counts the others, not itself.
    void storedCreditNoteIsCheckedAgainstTheOthers()
    {
        storeInvoice();
        QCOMPARE(creditWith({1, 0, 0}), QString()); // credit note 1: 6 items of 100
        QCOMPARE(creditWith({0, 1}), QString()); // credit note 2: 1 sponge (the 10 items of 100 left at 0)
        TrxDocument first;
        QCOMPARE(first.open(db(), TrxType::CreditNote, 1, Company), TrxDocument::OpenResult::Opened);
        // Index 2 exists because lines saved with quantity 0 are stored too. If the credit note's
        // own 6 items were counted as credited before, they would be counted twice.
        first.setLineQuantity(2, 4); // and the 4 single items: 10 of 16
        QVERIFY2(first.save(db()).saved, "a credit within the invoice was refused");
        QCOMPARE(first.open(db(), TrxType::CreditNote, 1, Company), TrxDocument::OpenResult::Opened);
        // The other credit note holds 1 sponge, so 3 more make 4 of the 3 sold. The count of 1
        // also tests the singular wording "1 is credited".
        first.setLineQuantity(1, 3); // 3 sponges with the other's 1: 4 of 3
        const auto out = first.save(db());
        QVERIFY(!out.saved);
        QVERIFY2(out.message.startsWith(QStringLiteral("Line 2 (product 300): the invoice sold 3 single items of this "
                                                       "product and 1 is credited already")),
                 qPrintable(out.message));
    }

    // Two credit notes opened from one invoice at once: the second to be
    // saved sees the first and cannot take the same units.
    void twoCreditNotesCannotBothTakeTheLastUnits()
    {
        storeInvoice();
        // Both are opened before either is saved, so both start with the full quantities. The
        // second can be refused only if the credited units are counted again at save time, not
        // remembered from opening.
        TrxDocument a, b;
        QCOMPARE(a.openCredit(db(), 1, Company), TrxDocument::CreditResult::Opened);
        QCOMPARE(b.openCredit(db(), 1, Company), TrxDocument::CreditResult::Opened);
        QVERIFY(a.save(db()).saved);
        const auto out = b.save(db());
        QVERIFY(!out.saved);
        QVERIFY2(out.message.contains(QStringLiteral("all of them are credited already")), qPrintable(out.message));
    }

    void onlyProcessedInvoicesAreCredited()
    {
        storeInvoice(false);
        TrxDocument c;
        QCOMPARE(c.openCredit(db(), 1, Company), TrxDocument::CreditResult::Failed);
        // An unprocessed invoice and a missing one give the same result value, so the text of
        // lastError is what tells the missing one apart.
        QCOMPARE(c.openCredit(db(), 9, Company), TrxDocument::CreditResult::Failed);
        QCOMPARE(c.lastError(), QStringLiteral("Invoice 9 is not stored."));
        TrxDocument invoice;
        QCOMPARE(invoice.open(db(), TrxType::Invoice, 1, Company), TrxDocument::OpenResult::Opened);
        QVERIFY(!invoice.isCreditable());
        invoice.setProcessTicked(true);
        QVERIFY(invoice.save(db()).saved);
        // The invoice is opened again after saving, so that isCreditable is judged on its stored
        // state and not on the tick just set.
        QCOMPARE(invoice.open(db(), TrxType::Invoice, 1, Company), TrxDocument::OpenResult::Opened);
        QVERIFY(invoice.isCreditable());
    }

    // --- The window -------------------------------------------------------------------

    void creditCommandInTheWindow()
    {
        storeInvoice();
        frmTransactions w(m_session, nullptr);
        w.show();
        w.OpenTransaction(TrxType::Invoice, 1);
        // This pointer is used to the end of the test: the window keeps one Credit action and
        // changes its enabled state as documents are opened.
        QAction *credit = w.action(TrxCommand::Credit);
        QCOMPARE(credit->text(), QStringLiteral("Credit..."));
        auto *button = qobject_cast<QToolButton *>(
            w.findChild<QToolBar *>(QStringLiteral("tlbTransaction"))->widgetForAction(credit));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Credit...")); // with its dots: it opens a new document
        QVERIFY(credit->isEnabled());
        credit->trigger();
        QCOMPARE(w.windowTitle(), QStringLiteral("Credit Note"));
        QCOMPARE(w.document().type(), TrxType::CreditNote);
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtReference"))->text(),
                 QStringLiteral("Credit for invoice 1"));
        QCOMPARE(w.lineModel()->rowCount(), 4); // three lines and the row for a new one
        QVERIFY(!credit->isEnabled()); // a new credit note credits nothing itself
        // F1 explains crediting.
        QVERIFY(test::copyHelpBook(m_dir));
        // The key goes to a field of the open credit note, so the help topic has to come from the
        // kind of document shown.
        QTest::keyClick(w.findChild<QLineEdit *>(QStringLiteral("txtReference")), Qt::Key_F1);
        auto *help = w.findChild<frmHelp *>();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->currentTopic(), QString::fromLatin1(HelpTopic::CreditNotes));
        help->close();
        // Saved with the quantities it was offered, the credit note takes up the whole invoice.
        // The refusal further down depends on this step.
        w.action(TrxCommand::Save)->trigger();
        QCOMPARE(count("SELECT COUNT(*) FROM TRANSACTIONS WHERE TrxType = -1 AND CreditFor IS NOT NULL"), 1);

        // Back on the invoice, every unit is credited: the window says so and stays.
        w.OpenTransaction(TrxType::Invoice, 1);
        // The responder has to exist before the action is triggered, because a modal message would
        // otherwise wait for an answer and hold up the test.
        ModalResponder responder;
        credit->trigger();
        // Comparing the whole list shows that exactly one message appeared.
        QCOMPARE(responder.texts(), QStringList{everythingCreditedMessage(1)});
        QCOMPARE(w.document().type(), TrxType::Invoice);

        // An unprocessed invoice is edited, not credited.
        w.OpenTransaction(TrxType::Invoice, 0);
        // Number 0 opens a new document, as in storeInvoice, so there is no processed invoice to
        // credit yet.
        QVERIFY(!credit->isEnabled());
    }
};

MERCANTA_TEST_MAIN(tst_CreditNote)
#include "tst_creditnote.moc"
