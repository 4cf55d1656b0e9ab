/*
 * Checks how ItemMover cuts items out of a list and moves them to another category, against a
 * database opened for each test. A cut turns selected rows into codes and keeps them in the
 * session, where mover.cutList() and m_session.cut show the same state; a paste uses that cut up,
 * while move() takes its codes directly and leaves the cut alone. Both return the items that
 * failed or were refused. An empty result does not prove that anything moved, since a category of
 * another kind also gives one, so the tests read the stored category too.
 */
#include "common/session.h"
#include "data/datasource.h"
#include "explorer/itemmover.h"
#include "support/explorerharness.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QSignalSpy>
#include <QTest>

using namespace mercanta;
using namespace mercanta::test;
using ItemCommands::Change;
using ItemCommands::MoveFailure;

namespace {

// Keeps the order of the failures, so one comparison tells which items stayed and how many.
QList<qint32> codesOf(const QList<MoveFailure> &failures)
{
    QList<qint32> codes;
    for (const MoveFailure &f : failures)
        codes.append(f.code);
    return codes;
}

} // namespace

class tst_ItemMover : public QObject
{
    Q_OBJECT

    Session m_session;

private slots:
    // Qt Test runs this before each test function and each data row, which is why several tests
    // can add product 1 again. If it fails, that test is not run.
    void init() { QVERIFY(openSandboxSession(m_session)); }
    void cleanup() { DataSource::closeAll(); }

    void whereItemsMayGo_data()
    {
        // A kind matches by category, not by master: AB and BA both take Products, CB and SA both
        // Recipients. Masters, the root and the reports take nothing, even when asked with their
        // own kind.
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("takes");
        QTest::newRow("product category") << "AB" << "Products" << true;
        QTest::newRow("aids category") << "BA" << "Products" << true;
        QTest::newRow("client category") << "CB" << "Recipients" << true;
        QTest::newRow("supplier category") << "SA" << "Recipients" << true;
        QTest::newRow("other kind") << "CB" << "Products" << false;
        QTest::newRow("master") << "A" << "Products" << false;
        QTest::newRow("root") << "ROOT" << "Root" << false;
        QTest::newRow("reports") << "P" << "Reports" << false;
        QTest::newRow("no kind") << "AB" << "" << false;
    }
    void whereItemsMayGo()
    {
        QFETCH(QString, category);
        QFETCH(QString, kind);
        QFETCH(bool, takes);
        // Called on the class, so the answer needs no session and no cut.
        QCOMPARE(ItemMover::takes(category, kind), takes);
    }

    void cutTakesTheSelectedCodes()
    {
        ItemMover mover(m_session);
        // A code left from an earlier cut; it must not turn up among the new ones.
        m_session.cut.codes = {99};
        // Rows 1 and 3 selected; row 3's text is no code.
        const QList<bool> cut = mover.cut("Products", {"1", "2", "3", "x4", "5"}, {1, 3, 4});
        // One flag for each listed row, not for each selected one. Selected rows 1 and 4 give
        // codes 2 and 5; row 3 reads "x4", so its flag stays false and it adds no code.
        QCOMPARE(cut, (QList<bool>{false, true, false, false, true}));
        QCOMPARE(mover.cutList().kind, QStringLiteral("Products"));
        QCOMPARE(mover.cutList().codes, (QList<qint32>{2, 5}));
        QVERIFY(!mover.cutList().pending); // the command decides
        // Set through the mover, read from the session: both are one state.
        mover.setPending(true);
        QVERIFY(m_session.cut.pending);
        // A new cut replaces the old; rows out of the list are passed over.
        QCOMPARE(mover.cut("Recipients", {"7"}, {0, 3}), QList<bool>{true});
        // The list had a single row, so the selected row 3 was dropped, and only code 7 is left of
        // either cut.
        QCOMPARE(mover.cutList().codes, QList<qint32>{7});
        QCOMPARE(mover.cutList().kind, QStringLiteral("Recipients"));
    }

    void pasteMovesTheCutItems()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(2, "AA", "Shampoo"));
        QVERIFY(addProduct(3, "AA", "Lotion"));
        ItemMover mover(m_session);
        // Rows 0 and 2 are codes 1 and 3; product 2 is left out and must stay in AA.
        mover.cut("Products", {"1", "2", "3"}, {0, 2});
        QSignalSpy stored(&m_session.events, &DataEvents::changed);
        QVERIFY(mover.paste("AB").isEmpty());
        QCOMPARE(categoryOf("Products", 1), QStringLiteral("AB"));
        QCOMPARE(categoryOf("Products", 2), QStringLiteral("AA"));
        QCOMPARE(categoryOf("Products", 3), QStringLiteral("AB"));
        QCOMPARE(stored.size(), 2); // one announced change per item moved
        // A paste empties the cut, so a second one would have nothing to move.
        QVERIFY(mover.cutList().codes.isEmpty());
    }

    void pasteIntoAnotherKindMovesNothing()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        ItemMover mover(m_session);
        mover.cut("Products", {"1"}, {0});
        // CA takes recipients, not products. This is not reported as a failure, so only the stored
        // category below tells that nothing moved.
        QVERIFY(mover.paste("CA").isEmpty());
        QVERIFY(mover.paste("A").isEmpty());
        QCOMPARE(categoryOf("Products", 1), QStringLiteral("AA"));
        // The cut is used up all the same.
        QVERIFY(mover.cutList().codes.isEmpty());
    }

    void whatStaysIsReported()
    {
        // Product 2 is not added, so its code in the cut stands for an item that no longer exists.
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(3, "AA", "Lotion"));
        const int client = addRecipient("CA", "A Client");
        ItemMover mover(m_session);
        // Code 2 is gone meanwhile: the others move.
        mover.cut("Products", {"1", "2", "3"}, {0, 1, 2});
        const QList<MoveFailure> gone = mover.paste("AC");
        // One failure does not stop the rest: code 3 comes after the lost 2 and still moves.
        QCOMPARE(codesOf(gone), QList<qint32>{2});
        // Failed is the outcome for an item that is gone; a missing category gives Refused, as
        // below.
        QCOMPARE(gone.at(0).outcome.change, Change::Failed);
        QCOMPARE(categoryOf("Products", 1), QStringLiteral("AC"));
        QCOMPARE(categoryOf("Products", 3), QStringLiteral("AC"));
        // A category that is not there refuses every item.
        QVERIFY(exec("DELETE FROM CATEGORIES WHERE ID = 'CB'"));
        const QList<MoveFailure> refused = mover.move("Recipients", "CB", {QString::number(client)});
        QCOMPARE(codesOf(refused), QList<qint32>{client});
        QCOMPARE(refused.at(0).outcome.change, Change::Refused);
        QCOMPARE(categoryOf("Recipients", client), QStringLiteral("CA"));
    }

    // A category that is not there, whether gone or with an ID no category
    // can have (longer than the column holds, which the server refuses as
    // such), leaves the items where they are, in the program's own words.
    void missingCategoryRefused_data()
    {
        // The first case names a category that the test deletes; the other two IDs need no
        // deletion.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("category");
        QTest::newRow("product category gone") << "Products" << "AD";
        QTest::newRow("product category ID too long") << "Products" << "ABX";
        QTest::newRow("client category ID too long") << "Recipients" << "CAXYZ";
    }
    void missingCategoryRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, category);
        QVERIFY(addProduct(1, "AA", "Soap"));
        const int client = addRecipient("CA", "A Client");
        QVERIFY(exec("DELETE FROM CATEGORIES WHERE ID = 'AD'"));
        // The product code is fixed, while the recipient's is whatever the helper returned.
        const qint32 code = kind == QLatin1String("Products") ? 1 : client;
        // Noted before the move, AA for the product and CA for the client, so both checks below
        // compare with the real starting place.
        const QString from = categoryOf(kind, code);
        ItemMover mover(m_session);
        QSignalSpy stored(&m_session.events, &DataEvents::changed);
        const QList<MoveFailure> refused = mover.move(kind, category, {QString::number(code)});
        QCOMPARE(codesOf(refused), QList<qint32>{code});
        QCOMPARE(refused.at(0).outcome.change, Change::Refused);
        // The message carries the item's code: for product 1 it begins "The item 1 could not be
        // moved".
        QCOMPARE(ItemCommands::moveFailures(refused),
                 QStringLiteral("The item %1 could not be moved: the category no longer exists.").arg(code));
        QCOMPARE(categoryOf(kind, code), from);
        // Nothing was stored, so no change may be announced; other windows would refresh for
        // nothing.
        QCOMPARE(stored.size(), 0);
        // The same through a paste.
        mover.cut(kind, {QString::number(code)}, {0});
        // The refused item comes back from a paste just as from a move, with the same outcome.
        const QList<MoveFailure> pasted = mover.paste(category);
        QCOMPARE(codesOf(pasted), QList<qint32>{code});
        QCOMPARE(pasted.at(0).outcome.change, Change::Refused);
        QCOMPARE(categoryOf(kind, code), from);
    }

    void moveTakesTheListedCodes()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(2, "AA", "Shampoo"));
        ItemMover mover(m_session);
        // Product 1 is in the cut but not in the list given to move(), so it must stay in AA.
        m_session.cut.codes = {1};
        // Texts that are no codes are passed over without a failure; only code 2 is moved.
        QVERIFY(mover.move("Products", "BA", {"2", "", "no code"}).isEmpty());
        QCOMPARE(categoryOf("Products", 2), QStringLiteral("BA"));
        QCOMPARE(categoryOf("Products", 1), QStringLiteral("AA"));
        QCOMPARE(m_session.cut.codes, QList<qint32>{1}); // a move leaves the cut alone
        // CA does not take products: the result is empty, yet product 1 stays where it was.
        QVERIFY(mover.move("Products", "CA", {"1"}).isEmpty());
        QCOMPARE(categoryOf("Products", 1), QStringLiteral("AA"));
    }
};

MERCANTA_TEST_MAIN(tst_ItemMover)
#include "tst_itemmover.moc"
