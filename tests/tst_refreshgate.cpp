/*
 * Checks when a change to a stored table makes the shown list refresh. RefreshGate::offer takes
 * the changes and the key of the node shown and answers Now, Held or Ignored. While a Hold object
 * lives on the gate, a change the list shows is kept as pending until takePending collects it. The
 * tests build their own gates, so no state passes from one to another.
 */
#include "explorer/refreshgate.h"

#include <QTest>

using namespace mercanta;

namespace {

DataChanges touching(const QString &table)
{
    return {DataChange{table, DataChange::Kind::Updated, {}}};
}

} // namespace

class tst_RefreshGate : public QObject
{
    Q_OBJECT

private slots:
    void whatTheListShows_data()
    {
        QTest::addColumn<QString>("shownKey");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("shows");
        // Categories and masters list their table's items; table names compare without case.
        QTest::newRow("product category") << "A01" << "PRODUCTS" << true;
        QTest::newRow("aids category") << "B02" << "Products" << true;
        QTest::newRow("products master") << "A" << "PRODUCTS" << true;
        QTest::newRow("client category") << "C01" << "RECIPIENTS" << true;
        QTest::newRow("suppliers master") << "S" << "recipients" << true;
        QTest::newRow("other table") << "A01" << "RECIPIENTS" << false;
        QTest::newRow("categories table") << "C01" << "CATEGORIES" << false;
        // The fixed nodes list nothing that is stored.
        QTest::newRow("root") << "ROOT" << "PRODUCTS" << false;
        QTest::newRow("reports") << "P" << "PRODUCTS" << false;
        QTest::newRow("setup") << "XSET" << "PRODUCTS" << false;
        QTest::newRow("nothing shown yet") << "" << "PRODUCTS" << false;
    }
    void whatTheListShows()
    {
        QFETCH(QString, shownKey);
        QFETCH(QString, table);
        QFETCH(bool, shows);
        QCOMPARE(RefreshGate::listShows(touching(table), shownKey), shows);
        RefreshGate gate;
        // One row checks both entry points: without a Hold, offer must agree with listShows,
        // giving Now for a shown table and Ignored for another. Neither answer leaves anything
        // pending.
        QCOMPARE(gate.offer(touching(table), shownKey), shows ? RefreshGate::Offer::Now : RefreshGate::Offer::Ignored);
        QVERIFY(!gate.pending());
    }

    void aHeldChangeWaitsForTheCommand()
    {
        RefreshGate gate;
        {
            RefreshGate::Hold hold(gate);
            QVERIFY(gate.held());
            QCOMPARE(gate.offer(touching("PRODUCTS"), "A01"), RefreshGate::Offer::Held);
            // A change the list does not show leaves nothing pending.
            QCOMPARE(gate.offer(touching("RECIPIENTS"), "A01"), RefreshGate::Offer::Ignored);
            QVERIFY(hold.takePending());
            QVERIFY(!hold.takePending()); // taken once
        }
        QVERIFY(!gate.held());
        QCOMPARE(gate.offer(touching("PRODUCTS"), "A01"), RefreshGate::Offer::Now);
    }

    void whatIsNotTakenIsDropped()
    {
        RefreshGate gate;
        {
            RefreshGate::Hold hold(gate);
            QCOMPARE(gate.offer(touching("PRODUCTS"), "A"), RefreshGate::Offer::Held);
            QVERIFY(gate.pending());
        }
        // The Hold ended with its block, and with it went the change nobody took, so the next Hold
        // on the same gate starts with nothing to take.
        QVERIFY(!gate.pending());
        RefreshGate::Hold again(gate);
        QVERIFY(!again.takePending());
    }

    void nestedHoldsEndWithTheOutermost()
    {
        // A command that runs another (Delete runs Refresh) holds twice; the
        // inner end neither releases nor drops what waits.
        RefreshGate gate;
        RefreshGate::Hold outer(gate);
        {
            RefreshGate::Hold inner(gate);
            QCOMPARE(gate.offer(touching("RECIPIENTS"), "D01"), RefreshGate::Offer::Held);
        }
        // The inner Hold is gone here, yet the outer one still keeps the gate held, and the change
        // offered under the inner one is there for outer to take.
        QVERIFY(gate.held());
        QVERIFY(gate.pending());
        QCOMPARE(gate.offer(touching("RECIPIENTS"), "D01"), RefreshGate::Offer::Held);
        QVERIFY(outer.takePending());
    }
};

// No application object is created, so nothing in these tests may need an event loop.
QTEST_APPLESS_MAIN(tst_RefreshGate)
#include "tst_refreshgate.moc"
