// Amounts as the user sees them: every window, list and report shows a
// stored amount with two decimals rounded half away from zero, the same
// text everywhere, while the stored value keeps its four decimals.
#include "data/datasource.h"
#include "data/decimal4.h"
#include "data/money.h"
#include "editors/sheetfields.h"
#include "explorer/infopage.h"
#include "explorer/listcolumns.h"
#include "reports/reportformat.h"
#include "reports/reportrunner.h"
#include "support/reportfixture.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "transactions/lineitemsmodel.h"
#include "transactions/trxdocument.h"
#include "transactions/trxtypes.h"

#include <QTest>

using namespace mercanta;
using mercanta::test::TestEnv;

namespace {

tmpl::Format templateFormat(const QString &written)
{
    QString error;
    const auto t = tmpl::parse(QStringLiteral("[detail]\ntext: {X:%1}\n").arg(written), "F.rpt", &error);
    if (!t) {
        qWarning() << error;
        return {};
    }
    return t->sections[0].lines[0].cells[0].pieces[0].field->format;
}

} // namespace

class tst_AmountDisplay : public QObject
{
    Q_OBJECT
private slots:
    // Stored as the database gives them back: binary doubles, most of
    // which lie just below or above the decimal tie they were typed as.
    void everyPathShowsTheSameText_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("196.245") << QVariant(196.245) << "196.25";
        QTest::newRow("20.545") << QVariant(20.545) << "20.55";
        QTest::newRow("-0.005") << QVariant(-0.005) << "-0.01";
        QTest::newRow("0.015") << QVariant(0.015) << "0.02";
        QTest::newRow("2.675") << QVariant(2.675) << "2.68";
        QTest::newRow("0.125") << QVariant(0.125) << "0.13";
        QTest::newRow("below the half") << QVariant(0.0049) << "0.00";
        QTest::newRow("large") << QVariant(1234567.125) << "1,234,567.13";
        QTest::newRow("largest stored") << QVariant(99999999999.99) << "99,999,999,999.99";
        QTest::newRow("large half") << QVariant(9999999999.995) << "10,000,000,000.00";
        QTest::newRow("as text") << QVariant(QStringLiteral("196.245")) << "196.25";
        QTest::newRow("whole") << QVariant(12) << "12.00";
    }
    void everyPathShowsTheSameText()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const auto amount = Money::fromVariant(stored);
        QVERIFY(amount);
        QCOMPARE(amount->format(us), shown);
        // The product sheet, the information pane, the explorer's list (which
        // leaves amounts of 0 and below empty) and a report's money field.
        QCOMPARE(fieldtext::display(stored, FieldKind::Money, us), shown);
        QCOMPARE(InfoPage::valueText(stored, true, us), shown);
        QCOMPARE(formatCell(CellKind::Money, stored.toString(), us), amount->units() > 0 ? shown : QString());
        QCOMPARE(formatReportValue(stored, templateFormat(QStringLiteral("money")), us), shown);
        // Percentages and points with two decimals round the same way.
        QCOMPARE(Decimal4::fromVariant(stored)->format(us), shown);
        QCOMPARE(formatReportValue(stored, templateFormat(QStringLiteral("number(2)")), us), shown);
    }

    // The transaction window's grid shows the line total by the line's own
    // rule (9.0049 shows 9.00), the status bar the document's (9.0050 shows
    // 9.01), and the document stores what the status bar shows.
    void windowShowsLineAndDocumentFigures()
    {
        const QString dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);
        const QString company = QStringLiteral("Display Trading");
        QVERIFY(test::exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxReg, TaxRate, TaxName, NEXTINVOICE, NEXTCREDIT, "
                           "NEXTORDER) VALUES (1, ?, 'VAT 1', 14, 'VAT', 1, 1, 1)",
                           {company}));
        QVERIFY(test::exec("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, SRP, OnHand) "
                           "VALUES (100, 'AA', 'Lotion', 6, 120, 20, 100)"));
        QVERIFY(test::exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Abbot Stores')"));
        {
            TrxDocument doc;
            QCOMPARE(doc.open(DataSource::main(), TrxType::Invoice, 0, company), TrxDocument::OpenResult::Opened);
            LineItemsModel model(LineItemsModel::catalogueOf(DataSource::main()));
            model.setDocument(&doc);
            QVERIFY(model.setData(model.index(0, LineItemsModel::Code), "100"));
            QVERIFY(model.setData(model.index(0, LineItemsModel::Qty), "1"));
            QVERIFY(model.setData(model.index(0, LineItemsModel::Price), "10.0055"));
            QVERIFY(model.setData(model.index(0, LineItemsModel::Disc), "10"));
            const QLocale l;
            const auto n = [&l](const char *whole, const char *cents) {
                return QLatin1String(whole) + l.decimalPoint() + QLatin1String(cents);
            };
            QCOMPARE(model.index(0, LineItemsModel::Price).data().toString(), n("10", "01"));
            QCOMPARE(model.index(0, LineItemsModel::Disc).data().toString(), n("10", "00"));
            QCOMPARE(model.index(0, LineItemsModel::LineTotal).data().toString(), n("9", "00"));
            const DocumentTotals t = doc.totals();
            QCOMPARE(t.total.toSqlText(), QStringLiteral("9.0050"));
            QCOMPARE(t.total.format(l), n("9", "01"));
            QCOMPARE(t.tax.toSqlText(), QStringLiteral("1.1059")); // 9.0050 - 7.8991 (7.899122..)
            QCOMPARE(t.tax.format(l), n("1", "11"));
            doc.setRecipient(test::scalar("SELECT Code FROM RECIPIENTS").toInt());
            const auto out = doc.save(DataSource::main());
            QVERIFY2(out.saved, qPrintable(out.message));
        }
        QCOMPARE(Money::fromVariant(test::scalar("SELECT TrxTotal FROM TRANSACTIONS")), Money::parse("9.005"));
        DataSource::closeAll();
    }

    // A printed price list: each figure as the template's field shows it.
    void printedFiguresRoundHalfAwayFromZero()
    {
        const QString dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);
        const QString company = QStringLiteral("Display Trading");
        QVERIFY(test::exec("INSERT INTO SYSTEMINFO (ID, CompanyName) VALUES (1, ?)", {company}));
        // Code, Case, CDP, CMP, CSRP, CPV, CBV, DP, MP, SRP, PV, BV
        QVERIFY(test::exec("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CDP, CMP, CSRP, CPV, CBV, DP, "
                           "MP, SRP, PV, BV) VALUES (900, 'AA', 'Tie Trial', 6, 196.245, 20.545, 2.675, 0.125, 0.015, "
                           "0.125, 1234567.125, 0.005, 2.675, -0.005)"));
        QString error;
        const auto report = prepareReport(DataSource::main(), TestEnv::buildAppDir(), company,
                                          {QStringLiteral("Distributor Price List"), std::nullopt, std::nullopt, 0, {}},
                                          &error);
        QVERIFY2(report, qPrintable(error));
        const QString pdf = TestEnv::rootDir() + QStringLiteral("/display.pdf");
        QVERIFY2(writeReportPdf(*report, pdf, &error), qPrintable(error));
        const QString text = test::pdfText(pdf);
        // The report shows the user's own number settings.
        const QLocale l = report->context.locale;
        const auto n = [&l](qlonglong whole, const char *cents) {
            return l.toString(whole) + l.decimalPoint() + QLatin1String(cents);
        };
        const QString line = test::lineWith(text, {QStringLiteral("Tie Trial")});
        QVERIFY2(!line.isEmpty(), qPrintable(text));
        const QStringList figures = {n(196, "25"), n(20, "55"), n(2, "68"), n(0, "13"), n(0, "02"), n(0, "13"),
                                     n(1234567, "13"), n(0, "01"), n(2, "68"), l.negativeSign() + n(0, "01")};
        QVERIFY2(!test::lineWith(line, figures).isEmpty(), qPrintable(line));
        DataSource::closeAll();
    }
};

MERCANTA_TEST_MAIN(tst_AmountDisplay)
#include "tst_amountdisplay.moc"
