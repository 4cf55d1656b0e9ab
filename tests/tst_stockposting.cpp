// The posting rule alone: which figure moves, by how much, for each kind of
// document, editing or processing. No database.
#include "transactions/stockposting.h"
#include "transactions/trxtypes.h"

#include <QTest>

using namespace mercanta;

// addColumn and QFETCH look StockMove up in Qt's meta-type system, so it is declared there. The
// macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(mercanta::StockMove)

namespace {

// OnHand, Reserved, OnOrder, HTD, YTD, MTD.
StockMove move(qint64 onHand, qint64 reserved, qint64 onOrder, qint64 sold)
{
    // One argument fills HTD, YTD and MTD, so the expected rows have the three sales totals move
    // together.
    return {onHand, reserved, onOrder, sold, sold, sold};
}

} // namespace

namespace QTest {
// QCOMPARE finds this specialisation for its failure text, which is why it sits in namespace
// QTest.
template <>
char *toString(const mercanta::StockMove &m)
{
    // QTest frees the returned text with delete[], so it has to be a qstrdup copy; the byte array
    // behind constData() dies with this statement.
    return qstrdup(QStringLiteral("OnHand %1 Reserved %2 OnOrder %3 HTD %4 YTD %5 MTD %6")
                       .arg(m.onHand)
                       .arg(m.reserved)
                       .arg(m.onOrder)
                       .arg(m.htd)
                       .arg(m.ytd)
                       .arg(m.mtd)
                       .toLatin1()
                       .constData());
}
} // namespace QTest

class tst_StockPosting : public QObject
{
    Q_OBJECT

private slots:
    void oneProduct_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("processing");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<StockMove>("expected");
        const int I = TrxType::Invoice, C = TrxType::CreditNote, O = TrxType::PurchaseOrder;
        // Editing: the held figure follows the lines.
        QTest::newRow("new invoice reserves") << I << false << qint64(0) << qint64(12) << move(0, 12, 0, 0);
        // Just the difference is posted: 18 units now less 12 stored makes 6 more reserved.
        QTest::newRow("invoice raised") << I << false << qint64(12) << qint64(18) << move(0, 6, 0, 0);
        QTest::newRow("invoice lowered") << I << false << qint64(18) << qint64(3) << move(0, -15, 0, 0);
        QTest::newRow("invoice line removed") << I << false << qint64(7) << qint64(0) << move(0, -7, 0, 0);
        QTest::newRow("invoice unchanged") << I << false << qint64(5) << qint64(5) << StockMove{};
        QTest::newRow("new order on order") << O << false << qint64(0) << qint64(50) << move(0, 0, 50, 0);
        QTest::newRow("order lowered") << O << false << qint64(50) << qint64(20) << move(0, 0, -30, 0);
        // Going from 4 to 9 units moves nothing, as a credit note holds no figure until it is
        // processed.
        QTest::newRow("credit note edited") << C << false << qint64(4) << qint64(9) << StockMove{};
        // Processing: what the stored lines held is released, the new units posted.
        QTest::newRow("invoice processed") << I << true << qint64(3) << qint64(3) << move(-3, -3, 0, 3);
        // Release and posting use different quantities: the 3 stored units come off Reserved,
        // while the 5 new ones leave OnHand and count as sold.
        QTest::newRow("invoice edited and processed") << I << true << qint64(3) << qint64(5) << move(-5, -3, 0, 5);
        QTest::newRow("new invoice processed") << I << true << qint64(0) << qint64(8) << move(-8, 0, 0, 8);
        // The reverse of a sale: 4 units come back on hand and the sales totals drop by 4.
        QTest::newRow("credit note processed") << C << true << qint64(4) << qint64(4) << move(4, 0, 0, -4);
        QTest::newRow("order processed") << O << true << qint64(50) << qint64(50) << move(50, 0, -50, 0);
        // With 0 units left nothing arrives on hand, yet the 10 stored units still have to come
        // off OnOrder.
        QTest::newRow("order line removed, processed") << O << true << qint64(10) << qint64(0) << move(0, 0, -10, 0);
        QTest::newRow("nothing either way") << C << true << qint64(0) << qint64(0) << StockMove{};
        QTest::newRow("unknown type moves nothing") << 7 << true << qint64(3) << qint64(3) << StockMove{};
    }

    void oneProduct()
    {
        QFETCH(int, type);
        QFETCH(bool, processing);
        QFETCH(qint64, stored);
        QFETCH(qint64, now);
        QFETCH(StockMove, expected);
        QCOMPARE(stockMove(type, processing, stored, now), expected);
        // The document's table gives the same, and leaves out what does not move.
        const QMap<int, StockMove> all = stockMoves(type, processing, {{100, stored}}, {{100, now}});
        // A move of nothing must be absent from the map, not present with zeros.
        QCOMPARE(all.contains(100), !expected.isNone());
        if (!expected.isNone())
            QCOMPARE(all.value(100), expected);
    }

    // Products only on the stored lines, only on the new ones, and on both.
    void productsOfBothSides()
    {
        const QMap<int, StockMove> moves =
            stockMoves(TrxType::Invoice, false, {{100, 12}, {200, 5}, {300, 4}}, {{200, 5}, {300, 6}, {400, 2}});
        // Product 200 keeps its 5 units and drops out; 300 goes from 4 to 6 and reserves 2 more.
        QCOMPARE(moves.keys(), QList<int>({100, 300, 400}));
        QCOMPARE(moves.value(100), move(0, -12, 0, 0));
        QCOMPARE(moves.value(300), move(0, 2, 0, 0));
        QCOMPARE(moves.value(400), move(0, 2, 0, 0));

        const QMap<int, StockMove> posted =
            stockMoves(TrxType::Invoice, true, {{100, 12}, {200, 5}}, {{200, 5}, {400, 2}});
        // A line removed before processing gives back its 12 reserved units and sells nothing.
        QCOMPARE(posted.value(100), move(0, -12, 0, 0));
        // Equal quantities do move when processing: 5 leave both OnHand and Reserved.
        QCOMPARE(posted.value(200), move(-5, -5, 0, 5));
        QCOMPARE(posted.value(400), move(-2, 0, 0, 2));
    }
};

QTEST_APPLESS_MAIN(tst_StockPosting)
#include "tst_stockposting.moc"
