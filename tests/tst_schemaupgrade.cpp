/*
 * Tests how a program directory's database is brought to the current schema: which steps run, what
 * happens to the stored rows, when a copy is taken, and how a refusal or failure leaves the data.
 * A test typically seeds a database over a direct connection that bypasses the upgrade, closes it,
 * then calls DataSource::openMain or SchemaUpgrade::bringUpToDate and compares version, rows,
 * schema or file hash with what it noted before. Connections are known by name, so each handle
 * must be dropped before its connection is removed, and a file is hashed only after the connection
 * that seeded it is closed. Tests of the file's own history skip themselves on a server.
 */
#include "data/catalogue.h"
#include "data/datasource.h"
#include "data/datasql.h"
#include "data/schemaupgrade.h"
#include "data/sharednumbers.h"
#include "support/databasefiles.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace mercanta;
using mercanta::test::TestEnv;
using mercanta::test::fileHash;
using mercanta::test::programDirWith;
using mercanta::test::exec;
using mercanta::test::scalar;

namespace {

// Opens a named connection without DataSource::openMain, so no upgrade runs and a test can seed or
// read a database at its old version. The caller drops its handle and then passes the same name to
// closeDirect. A failed open is only logged; the closed connection is returned and the caller's
// next query shows the failure.
QSqlDatabase openDirect(const QString &dir, const QString &name)
{
    // Registration is done by whichever test comes first and then kept. The directory a connection
    // really uses comes from connectText(dir) below.
    if (!DataSource::isRegistered())
        DataSource::registerDataSource(dir);
    QSqlError err;
    QSqlDatabase db = DataSource::openConnection(DataSource::connectText(dir), name, &err);
    if (!db.isOpen())
        qWarning() << err.text();
    return db;
}

// Closes and forgets a connection made under this name. Callers first let go of their own handle,
// by ending its scope or assigning QSqlDatabase(), because Qt warns and breaks remaining queries
// when a connection is removed while still in use.
void closeDirect(const QString &name)
{
    {
        // The false keeps Qt from opening a closed connection just to close it. The block around
        // it ends this handle's life before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Gives a query's result as one string per row with the cells joined by '|', so that whole tables
// can be compared with one QCOMPARE. NULL and empty text both become an empty cell. A query that
// fails returns a single "failed: ..." entry, which shows up in the comparison instead of passing
// for an empty table.
QStringList rows(QSqlDatabase db, const QString &sql)
{
    QStringList out;
    QSqlQuery q(db);
    // The rows are read once from first to last, so the driver need not keep them for going back.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return {QStringLiteral("failed: ") + sql};
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// What the program relies on in a schema: tables, their columns in order
// with types, defaults and keys, foreign keys and indexes.
QStringList schemaOf(QSqlDatabase db)
{
    QStringList out;
    // Sorted by name because a table added by an upgrade step may stand elsewhere in sqlite_master
    // than in a newly delivered file. SQLite's internal tables, such as sqlite_sequence, are left
    // out.
    const QStringList tables = rows(db, "SELECT name FROM sqlite_master WHERE type = 'table' "
                                        "AND name NOT LIKE 'sqlite%' ORDER BY name");
    for (const QString &t : tables) {
        out << "table " + t;
        // Each row starts with the column's position, followed by name, type, not-null flag,
        // default and key rank, so two tables with the same columns in another order do not
        // compare equal.
        for (const QString &c : rows(db, "PRAGMA table_info(" + t + ")"))
            out << "  column " + c;
        for (const QString &f : rows(db, "PRAGMA foreign_key_list(" + t + ")"))
            out << "  foreign " + f;
    }
    for (const QString &i : rows(db, "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' "
                                     "AND name NOT LIKE 'sqlite%' ORDER BY name")) {
        out << "index " + i;
        for (const QString &c : rows(db, "PRAGMA index_info(" + i.section('|', 0, 0) + ")"))
            out << "  " + c;
    }
    return out;
}

} // namespace

// The file's own history (its first release, its copies kept beside it):
// the server's databases begin at the current schema.
#define FILE_ONLY()                                                                                              \
    do {                                                                                                         \
        if (TestEnv::isServer())                                                                                 \
            QSKIP("the database file's own history");                                                            \
    } while (false)

// Whether a table exists, on either back end.
bool hasTable(QSqlDatabase db, const QString &name)
{
    // The name is looked up in lower case, which fits a server that folds unquoted names. The
    // limit to current_schema() keeps a table of the same name in another schema from being
    // counted.
    if (DataSource::backendOf(db) == Backend::Server)
        return scalar(db, "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                          "AND table_name = '" + name.toLower() + "'")
                   .toInt()
               == 1;
    // This comparison respects case, so the name must be spelled as in its CREATE TABLE statement.
    return scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = '" + name + "'").toInt() == 1;
}

// Qt Test runs each private slot as a test. A slot ending in _data fills a table for the slot of
// the same name, which then runs once per row and reads its values with QFETCH. Tests share no
// members: each makes its own program directory, so they do not depend on their order.
class tst_SchemaUpgrade : public QObject
{
    Q_OBJECT
private slots:
    // Qt calls this after each test and each data row, including one that a failed check left
    // early, so the main connection does not carry over into the next.
    void cleanup() { DataSource::closeAll(); }

    // The upgrade refuses a gap in the step numbers, as failedStepLeavesTheDatabaseAsItWas shows,
    // so the program's own list has to run 1, 2, 3 and so on without one. A new step goes at the
    // end with the next number.
    void programStepsAreNumberedInOrder()
    {
        const QList<Migration> &steps = datasql::migrations();
        QVERIFY(!steps.isEmpty());
        for (int i = 0; i < steps.size(); ++i)
            QCOMPARE(steps[i].version, i + 1);
        QCOMPARE(datasql::schemaVersion(), steps.constLast().version);
    }

    void deliveredDatabaseIsCurrentAndOpensUntouched()
    {
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        const auto out = DataSource::openMain(dir);
        QCOMPARE(out.status, DataSource::Status::Ok);
        QCOMPARE(SchemaUpgrade::version(out.connection), datasql::schemaVersion());
        // An upgrade of the file leaves a .bak- copy, so finding none shows that opening ran no
        // step.
        QVERIFY(QDir(dir).entryList({"*.bak-*"}).isEmpty());
    }

    // A user's database of the first release, with work in it, comes up to
    // the current schema, keeps every row and leaves a copy of itself.
    void firstReleaseDatabaseIsBroughtUpToDate()
    {
        FILE_ONLY();
        const QString dir = programDirWith(QStringLiteral(MERCANTA_FIRST_RELEASE_DB));
        const QString path = dir + "/Mercanta.mdb";
        {
            QSqlDatabase db = openDirect(dir, "seed");
            // A first-release database reports version 0, the starting point from which all steps
            // are due.
            QCOMPARE(SchemaUpgrade::version(db), 0);
            QVERIFY(exec(db, "INSERT INTO PRODUCTS (Code, Category, Description, SRP) VALUES (12, 'AA', 'Soap', 4.25)"));
            QVERIFY(exec(db, "INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'O''Brien')"));
            // TrxRecipient 1 is the recipient inserted just above, which was given no Code and
            // gets the first one. The line below refers to this document as TrxID 1 in the same
            // way.
            QVERIFY(exec(db, "INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient, TrxTotal) VALUES (1, 1, 1, 8.5)"));
            QVERIFY(exec(db, "INSERT INTO TRXITEMS (TrxID, Code, Quantity) VALUES (1, 12, 2)"));
            QVERIFY(exec(db, "INSERT INTO SYSTEMINFO (CompanyName, NEXTINVOICE) VALUES ('Acme', 2)"));
        }
        closeDirect("seed");
        // A leftover write-ahead log could hold changes not yet in the main file, and the hash
        // taken next would then not stand for the whole database.
        QVERIFY(!QFile::exists(path + "-wal"));
        const QByteArray before = fileHash(path);

        QSqlDatabase db = DataSource::openMain(dir).connection;
        QVERIFY(db.isOpen());
        QCOMPARE(SchemaUpgrade::version(db), datasql::schemaVersion());
        // The number in the copy's name is the version the upgrade started from, here 0.
        const QString backup = SchemaUpgrade::backupPath(path, 0);
        QCOMPARE(backup, dir + "/Mercanta.mdb.bak-0");
        QCOMPARE(fileHash(backup), before);
        QCOMPARE(scalar(db, "SELECT Description FROM PRODUCTS WHERE Code = 12").toString(), QStringLiteral("Soap"));
        QCOMPARE(scalar(db, "SELECT Company FROM RECIPIENTS WHERE Code = 1").toString(), QStringLiteral("O'Brien"));
        QCOMPARE(scalar(db, "SELECT Quantity FROM TRXITEMS WHERE TrxID = 1").toInt(), 2);
        QCOMPARE(scalar(db, "SELECT NEXTINVOICE FROM SYSTEMINFO WHERE CompanyName = 'Acme'").toInt(), 2);
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM CATEGORIES").toInt(), 18);

        // Its tables are now those of a newly delivered database.
        const QString fresh = TestEnv::newProgramDir();
        // Compares the upgraded file with a newly delivered one, so a change made in only one of
        // the two, the steps or the delivered file, fails here. The second connection exists only
        // as a temporary in this statement and is gone before closeDirect removes it.
        QCOMPARE(schemaOf(db), schemaOf(openDirect(fresh, "delivered")));
        closeDirect("delivered");

        // The next start has nothing to do and keeps the copy as it was.
        db = QSqlDatabase();
        DataSource::closeAll();
        // With the first copy deleted, its absence after the next opening shows that no upgrade
        // from version 0 ran again.
        QFile::remove(backup);
        QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);
        QVERIFY(!QFile::exists(backup));
    }

    // A first-release file in which documents of one type share a number:
    // the upgrade keeps every row and value, gives each later document the
    // next free number of its type with its old number in its reference (or
    // its remarks when the reference is full), raises the counters above the
    // new numbers and says which documents it renumbered.
    void sharedNumbersAreRenumbered_data()
    {
        // Documents in TrxID order: "type|number|reference|remarks", "~" for
        // no value. Expected: "TrxID|new number|where the old one went".
        QTest::addColumn<QStringList>("documents");
        // Types are 1 for an invoice, -1 for a credit note and 0 for an order, while the counters
        // are listed as invoice, credit note, order.
        QTest::addColumn<QList<int>>("countersBefore"); // invoice, credit note, order
        QTest::addColumn<QStringList>("renumbered");
        QTest::addColumn<QList<int>>("countersAfter");
        const QString full(50, QLatin1Char('R'));
        const QString fullNote(50, QLatin1Char('N'));
        // TrxIDs 1 and 2 are both invoice 3. The first keeps it; the second takes 6, one above the
        // highest invoice number 5, and the counter goes from 6 to 7. The credit note numbered 3
        // is of another type and stays.
        QTest::newRow("two invoices number 3")
            << QStringList{"1|3|Smith order|~", "1|3|~|~", "1|5|~|~", "-1|3|~|~"} << QList<int>{6, 4, 1}
            << QStringList{"2|6|ref"} << QList<int>{7, 4, 1};
        // TrxIDs 1, 2 and 4 are credit notes numbered 1, so 2 and 4 take numbers 2 and 3 and the
        // counter ends at 4. TrxID 4 has an empty reference rather than none, which must take the
        // old number just as well.
        QTest::newRow("three credit notes number 1")
            << QStringList{"-1|1|~|~", "-1|1|Returned|~", "1|1|~|~", "-1|1||soap"} << QList<int>{2, 2, 1}
            << QStringList{"2|2|ref", "4|3|ref"} << QList<int>{2, 4, 1};
        // The new number follows the highest one in use, not the counter: invoices 2, 2 and 1 give
        // 3 although the counter stands at 9, and the counter is not lowered. Orders 1, 1 and 4
        // give 5, which moves their counter from 5 to 6.
        QTest::newRow("duplicates in two types")
            << QStringList{"1|2|~|~", "0|1|PO-7|~", "1|2|~|~", "0|1|~|~", "0|4|~|~", "1|1|~|~"}
            << QList<int>{9, 1, 5} << QStringList{"3|3|ref", "4|5|ref"} << QList<int>{9, 1, 6};
        // TrxID 2 has a full reference but room in its remarks. TrxID 3 has both full, so its old
        // number is written in neither, and only the message to the user tells it.
        QTest::newRow("a reference already 50 characters long")
            << QStringList{"1|7|~|~", "1|7|" + full + "|Paid in cash", "1|7|" + full + "|" + fullNote}
            << QList<int>{8, 1, 1} << QStringList{"2|8|note", "3|9|none"} << QList<int>{10, 1, 1};
        // The upgrade still runs here, but there is nothing to renumber: counters stay and the
        // notice must be empty.
        QTest::newRow("no shared numbers") << QStringList{"1|1|~|~", "-1|1|~|~", "0|1|~|~"} << QList<int>{2, 2, 2}
                                           << QStringList{} << QList<int>{2, 2, 2};
    }
    // Seeds the documents, reads all rows back, upgrades, and then works out the expected rows
    // from those read before by changing only the cells a renumbering may touch. Any other
    // difference in a row therefore fails the comparison.
    void sharedNumbersAreRenumbered()
    {
        FILE_ONLY();
        QFETCH(QStringList, documents);
        QFETCH(QList<int>, countersBefore);
        QFETCH(QStringList, renumbered);
        QFETCH(QList<int>, countersAfter);
        const QString dir = programDirWith(QStringLiteral(MERCANTA_FIRST_RELEASE_DB));
        const QString path = dir + "/Mercanta.mdb";
        // "~" becomes a null value and is stored as NULL, while an empty field is stored as empty
        // text; the test data uses both.
        auto value = [](const QString &field) { return field == "~" ? QVariant() : QVariant(field); };
        {
            QSqlDatabase db = openDirect(dir, "seed");
            QVERIFY(exec(db, "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (12, 'AA', 'Soap')"));
            QVERIFY(exec(db, "INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Acme')"));
            QSqlQuery counters(db);
            QVERIFY(counters.prepare("INSERT INTO SYSTEMINFO (CompanyName, NEXTINVOICE, NEXTCREDIT, NEXTORDER) "
                                     "VALUES ('Acme', ?, ?, ?)"));
            // Bound by position, so countersBefore must keep the order invoice, credit note, order
            // of the statement above.
            for (int c : countersBefore)
                counters.addBindValue(c);
            QVERIFY(counters.exec());
            int n = 0;
            for (const QString &d : documents) {
                // split() keeps empty parts, so "-1|1||soap" still yields four fields and the
                // remarks stay at index 3.
                const QStringList f = d.split('|');
                ++n;
                QSqlQuery q(db);
                // TrxID is left to the database, which numbers the documents 1, 2, 3 in insertion
                // order. The expected rows below are found by that number.
                QVERIFY(q.prepare("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxDate, TrxRecipient, TrxRef, "
                                  "TrxNote, TrxDiscount, TrxTotal, TrxVat, TRXSTATUS) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?)"));
                q.addBindValue(f[1].toInt());
                q.addBindValue(f[0].toInt());
                q.addBindValue(QStringLiteral("2003-04-%1").arg(n, 2, 10, QLatin1Char('0')));
                q.addBindValue(value(f[2]));
                q.addBindValue(value(f[3]));
                // The values from here on depend on n so that rows cannot be swapped unnoticed:
                // document 3 gets discount 1.5, total 30.2500 and status 1.
                q.addBindValue(n * 0.5);
                q.addBindValue(QStringLiteral("%1.2500").arg(n * 10));
                q.addBindValue(14.0);
                q.addBindValue(n % 2);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
                QVERIFY(exec(db, QStringLiteral("INSERT INTO TRXITEMS (TrxID, Code, Quantity, Price) "
                                                "VALUES (%1, 12, %1, 4.25)").arg(n)));
            }
        }
        closeDirect("seed");
        QSqlDatabase seeded = openDirect(dir, "before");
        // Read over a direct connection, so these are the first release's columns. Their order
        // must match the columns named in the query after the upgrade.
        const QStringList transactionsBefore = rows(seeded, "SELECT * FROM TRANSACTIONS ORDER BY TrxID");
        const QStringList linesBefore = rows(seeded, "SELECT * FROM TRXITEMS ORDER BY ID");
        // Only the company name is taken from SYSTEMINFO, because its counters may rightly change.
        const QStringList othersBefore = rows(seeded, "SELECT * FROM PRODUCTS") + rows(seeded, "SELECT * FROM RECIPIENTS")
                                         + rows(seeded, "SELECT CompanyName FROM SYSTEMINFO");
        seeded = QSqlDatabase();
        closeDirect("before");
        const QByteArray before = fileHash(path);

        const auto out = DataSource::openMain(dir);
        QCOMPARE(out.status, DataSource::Status::Ok);
        QSqlDatabase db = out.connection;
        QCOMPARE(SchemaUpgrade::version(db), datasql::schemaVersion());
        // The copy was taken before anything changed.
        const QString backup = SchemaUpgrade::backupPath(path, 0);
        QCOMPARE(fileHash(backup), before);

        // Every row as it was, but for the renumbered documents' number and
        // the text that took their old number.
        QStringList expected = transactionsBefore;
        QStringList lines;
        for (const QString &r : renumbered) {
            const QStringList f = r.split('|');
            const int id = f[0].toInt();
            // TrxIDs start at 1 and the list at 0. For "2|6|ref" this takes expected[1], turns its
            // number 3 into 6 and puts the mark for 3 into its empty reference; existing text such
            // as "Returned" is kept, with a space and the mark after it.
            QStringList cells = expected[id - 1].split('|');
            const qint64 old = cells[1].toLongLong();
            // In the order of the columns read, 5 is TrxRef and 6 is TrxNote. For "none" the index
            // goes unused.
            const int column = f[2] == "ref" ? 5 : 6;
            if (f[2] != "none")
                cells[column] = cells[column].isEmpty() ? SharedNumbers::mark(old) : cells[column] + " " + SharedNumbers::mark(old);
            cells[1] = f[1];
            expected[id - 1] = cells.join('|');
            // The expected line is worded by the program's own SharedNumbers::line, so this test
            // checks which documents and numbers are reported; the wording itself is pinned in
            // longListOfRenumberedDocumentsIsShortened.
            SharedNumbers::Renumbered line{id, cells[2].toInt(), old, f[1].toLongLong(),
                                           f[2] == "ref"    ? SharedNumbers::Kept::Reference
                                           : f[2] == "note" ? SharedNumbers::Kept::Remarks
                                                            : SharedNumbers::Kept::Nowhere};
            lines << SharedNumbers::line(line);
        }
        // The columns the first release had; the later ones start empty.
        QCOMPARE(rows(db, "SELECT TrxID, TrxNumber, TrxType, TrxDate, TrxRecipient, TrxRef, TrxNote, TrxDiscount, "
                          "TrxTotal, TrxVat, TRXSTATUS FROM TRANSACTIONS ORDER BY TrxID"),
                 expected);
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM TRANSACTIONS WHERE CreditFor IS NOT NULL").toInt(), 0);
        QCOMPARE(rows(db, "SELECT * FROM TRXITEMS ORDER BY ID"), linesBefore);
        QCOMPARE(rows(db, "SELECT * FROM PRODUCTS") + rows(db, "SELECT * FROM RECIPIENTS")
                     + rows(db, "SELECT CompanyName FROM SYSTEMINFO"),
                 othersBefore);
        // Adding the old number must not push a reference or remark beyond the limit, including
        // those that were nearly full.
        for (const QString &cell : rows(db, "SELECT TrxRef FROM TRANSACTIONS UNION SELECT TrxNote FROM TRANSACTIONS"))
            QVERIFY2(cell.size() <= SharedNumbers::TextLimit, qPrintable(cell));
        QCOMPARE(rows(db, "SELECT NEXTINVOICE, NEXTCREDIT, NEXTORDER FROM SYSTEMINFO"),
                 QStringList{QStringLiteral("%1|%2|%3").arg(countersAfter[0]).arg(countersAfter[1]).arg(countersAfter[2])});
        // No number is shared any more, and none can be again.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM TRANSACTIONS t WHERE EXISTS (SELECT 1 FROM TRANSACTIONS e "
                            "WHERE e.TrxType = t.TrxType AND e.TrxNumber = t.TrxNumber AND e.TrxID <> t.TrxID)").toInt(),
                 0);
        // Tries to store a second document with the type and number of TrxID 1. It goes straight
        // to the database, so the refusal has to come from the schema and not from the program's
        // save.
        QVERIFY(!exec(db, "INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient) SELECT TrxNumber, TrxType, 1 "
                          "FROM TRANSACTIONS WHERE TrxID = 1"));

        // The user is told which documents were renumbered, and where the
        // file as it was is kept.
        if (renumbered.isEmpty()) {
            QCOMPARE(out.notice, QString());
        } else {
            for (const QString &line : lines)
                QVERIFY2(out.notice.contains(line), qPrintable(out.notice));
            // The loop above finds each expected line; the count makes sure no further document is
            // reported.
            QCOMPARE(out.notice.count(" is now number "), renumbered.size());
            QVERIFY2(out.notice.contains(backup), qPrintable(out.notice));
        }
        // These lists are short enough for the message itself, so no details are given.
        QCOMPARE(out.noticeDetails, QString());
    }

    // A long list is cut short in the message and given whole in its details.
    void longListOfRenumberedDocumentsIsShortened()
    {
        QList<SharedNumbers::Renumbered> list;
        // Builds TrxIDs 2 to 26, all once invoice 1 and now numbered as their TrxID. The first
        // reads "Invoice 1 is now number 2".
        for (int i = 0; i < 25; ++i)
            list.append({i + 2, 1, 1, i + 2, SharedNumbers::Kept::Reference});
        // With a limit of 20, the text shows 20 of the 25 lines and sums up the rest as "and 5
        // more".
        const auto n = SharedNumbers::notice(list, "/x/Mercanta.mdb.bak-0", 20);
        QCOMPARE(n.text.count(" is now number "), 20);
        QVERIFY2(n.text.contains("and 5 more"), qPrintable(n.text));
        // Exactly 25 parts also means that the details do not end in a line break, which would add
        // an empty one.
        QCOMPARE(n.details.split('\n').size(), 25);
        QCOMPARE(n.details.split('\n').last(), SharedNumbers::line(list.last()));
        QCOMPARE(SharedNumbers::line(list.first()),
                 QStringLiteral("Invoice 1 is now number 2 (its old number was added to its reference)."));
    }

    // A version above the program's own must be noticed before anything is written: the file keeps
    // its hash, no copy appears and the connection handed back is not open.
    void newerDatabaseIsRefusedUntouched()
    {
        FILE_ONLY();
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        {
            QSqlDatabase db = openDirect(dir, "seed");
            // One above the newest known version is the smallest that has to be refused.
            QVERIFY(exec(db, datasql::writeVersion(datasql::schemaVersion() + 1)));
        }
        closeDirect("seed");
        const QByteArray before = fileHash(path);
        const auto out = DataSource::openMain(dir);
        QCOMPARE(out.status, DataSource::Status::TooNew);
        QVERIFY2(out.message.contains("newer version of Mercanta"), qPrintable(out.message));
        QVERIFY2(out.message.contains(path), qPrintable(out.message));
        QVERIFY(!out.connection.isOpen());
        // Closed first, so that the hash is of the file as the program finally leaves it.
        DataSource::closeAll();
        QCOMPARE(fileHash(path), before);
        QVERIFY(QDir(dir).entryList({"*.bak-*"}).isEmpty());
    }

    void stepsRunInOrderFromTheFilesVersion_data()
    {
        QTest::addColumn<int>("startVersion");
        QTest::newRow("from 0: every step") << 0;
        QTest::newRow("from 1: only the steps above") << 1;
        QTest::newRow("from 2: the last step") << 2;
    }
    // Runs the steps up to startVersion by hand, records that version, and then hands
    // bringUpToDate the whole list. It must pick out the steps above the recorded version by
    // itself.
    void stepsRunInOrderFromTheFilesVersion()
    {
        QFETCH(int, startVersion);
        // Each step fails when it runs twice or out of order.
        const QList<Migration> steps = {
            {1, "one", {"CREATE TABLE ONE (a INTEGER)"}},
            {2, "two", {"ALTER TABLE PRODUCTS ADD COLUMN Extra INTEGER DEFAULT 7", "INSERT INTO ONE (a) VALUES (2)"}},
            {3, "three", {"UPDATE PRODUCTS SET Extra = 9"}},
        };
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        QSqlDatabase db = openDirect(dir, "upgrade");
        QVERIFY(exec(db, "INSERT INTO PRODUCTS (Code, Category) VALUES (1, 'AA')"));
        // From version 1 only table ONE is made here, leaving steps 2 and 3. Running step 1 again
        // would fail on the existing table, and step 3 before step 2 on the missing column Extra.
        for (const Migration &m : steps) {
            if (m.version > startVersion)
                break;
            for (const QString &s : m.statements)
                QVERIFY(exec(db, s));
        }
        QVERIFY(exec(db, datasql::writeVersion(startVersion)));

        const auto out = SchemaUpgrade::bringUpToDate(db, path, steps);
        QCOMPARE(out.result, SchemaUpgrade::Result::Upgraded);
        QCOMPARE(out.from, startVersion);
        QCOMPARE(out.to, 3);
        QCOMPARE(SchemaUpgrade::version(db), 3);
        // Step 2 gives the existing product 7 and step 3 makes it 9, so 9 shows that both took
        // effect in that order. The single row in ONE shows that step 2 ran once.
        QCOMPARE(scalar(db, "SELECT Extra FROM PRODUCTS WHERE Code = 1").toInt(), 9);
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM ONE").toInt(), 1);
        if (TestEnv::isServer()) {
            QVERIFY(out.backupPath.isEmpty()); // the server keeps no file beside the program
            QVERIFY(QDir(dir).entryList({"*.bak-*"}).isEmpty());
            db = QSqlDatabase();
            closeDirect("upgrade");
            return;
        }
        QCOMPARE(out.backupPath, SchemaUpgrade::backupPath(path, startVersion));
        QVERIFY(QFile::exists(out.backupPath));
        // The copy is the file as it was before.
        {
            QSqlDatabase copy = QSqlDatabase::addDatabase("QODBC", "copy");
            // The copy is opened by its own path because connectText takes a directory. NoCreat=1
            // keeps the driver from making an empty database should the file be missing, so open()
            // fails instead.
            copy.setDatabaseName("DRIVER=SQLite3;Database=" + out.backupPath + ";NoCreat=1");
            QVERIFY(copy.open());
            QCOMPARE(SchemaUpgrade::version(copy), startVersion);
        }
        closeDirect("copy");
        db = QSqlDatabase();
        closeDirect("upgrade");
    }

    // Three ways for the last step to fail: a statement the database refuses, a valid insert whose
    // category 'ZZ' does not exist, and a harmless statement under a number that skips 3.
    void failedStepLeavesTheDatabaseAsItWas_data()
    {
        QTest::addColumn<QString>("badStep");
        QTest::addColumn<int>("badVersion");
        QTest::addColumn<QString>("reason");
        QTest::newRow("statement refused") << "ALTER TABLE NOSUCHTABLE ADD COLUMN x INTEGER" << 3 << "Step 3";
        QTest::newRow("foreign key broken") << "INSERT INTO PRODUCTS (Code, Category) VALUES (99, 'ZZ')" << 3
                                            << "Step 3";
        QTest::newRow("gap in the numbers") << "SELECT 1" << 4 << "Step 4 follows step 2";
    }
    // In the first two rows steps 1 and 2 come before the bad one, so the work of step 2, a new
    // table and a changed column, has to be undone with it. The version must still read 0, or a
    // later start would skip steps that left no trace.
    void failedStepLeavesTheDatabaseAsItWas()
    {
        QFETCH(QString, badStep);
        QFETCH(int, badVersion);
        QFETCH(QString, reason);
        const QList<Migration> steps = {
            {1, "one", {}},
            {2, "two", {"CREATE TABLE TWO (a INTEGER)", "UPDATE CATEGORIES SET LISTVIEW = 'CA'"}},
            {badVersion, "bad", {badStep}},
        };
        // On a server: its database marked as of version 0; the server's
        // transaction undoes tables made, as the file's does.
        const QString dir = TestEnv::isServer() ? TestEnv::newProgramDir()
                                                : programDirWith(QStringLiteral(MERCANTA_FIRST_RELEASE_DB));
        const QString path = dir + "/Mercanta.mdb";
        QSqlDatabase db = openDirect(dir, "upgrade");
        if (TestEnv::isServer())
            QVERIFY(exec(db, datasql::writeVersion(0, Backend::Server)));
        const auto out = SchemaUpgrade::bringUpToDate(db, path, steps);
        QCOMPARE(out.result, SchemaUpgrade::Result::Failed);
        QVERIFY2(out.message.contains(reason), qPrintable(out.message));
        QVERIFY2(out.message.contains("Nothing in it was changed"), qPrintable(out.message));
        QCOMPARE(SchemaUpgrade::version(db), 0);
        QVERIFY(!hasTable(db, "TWO"));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM CATEGORIES WHERE LISTVIEW = 'CA'").toInt(), 0);
        // The connection is left usable, outside any transaction.
        QVERIFY(exec(db, "INSERT INTO PRODUCTS (Code, Category) VALUES (5, 'AA')"));
        db = QSqlDatabase();
        closeDirect("upgrade");
        // Read over a new connection, so the row is found only if the insert was really committed.
        // In a transaction left open by the failed upgrade it would have been lost on closing.
        QCOMPARE(scalar(openDirect(dir, "again"), "SELECT COUNT(*) FROM PRODUCTS WHERE Code = 5").toInt(), 1);
        closeDirect("again");
    }

    // A server database the program sets up has the delivered file's tables
    // and columns, in order, with the same kinds of value, and the version
    // the migrations reach; only the yes/no column is a number there.
    void serverSchemaMatchesTheDeliveredFile()
    {
        if (!TestEnv::isServer())
            QSKIP("the server's own schema: runs as tst_schemaupgrade_server");
        const auto out = DataSource::openMain(TestEnv::newProgramDir());
        QCOMPARE(out.status, DataSource::Status::Ok);
        QCOMPARE(SchemaUpgrade::version(out.connection), datasql::schemaVersion());
        QSqlDatabase file = QSqlDatabase::addDatabase("QODBC", "delivered");
        file.setDatabaseName("DRIVER=SQLite3;Database=" + TestEnv::deliveredDatabase() + ";NoCreat=1");
        QVERIFY(file.open());
        QCOMPARE(SchemaUpgrade::version(file), datasql::schemaVersion());
        // Turns columns into comparable lines of name, kind and size. Bit and SmallInt both read
        // as "yes/no", which lets the flag column match across the two back ends, and the size
        // counts only for text, with 0 for the rest.
        auto described = [](const QList<ColumnInfo> &columns) {
            QStringList out;
            for (const ColumnInfo &c : columns) {
                const bool yesNo = c.odbcType == OdbcType::Bit || c.odbcType == OdbcType::SmallInt;
                out << QStringLiteral("%1 %2 %3").arg(c.name).arg(yesNo ? QStringLiteral("yes/no") : QString::number(c.odbcType)).arg(c.isText() ? c.size : 0);
            }
            return out;
        };
        for (const char *table : {"CATEGORIES", "PRODUCTS", "RECIPIENTS", "TRANSACTIONS", "TRXITEMS", "SYSTEMINFO"}) {
            const QStringList server = described(Catalogue::columns(out.connection, table));
            // Two empty lists would compare equal, so a table found on neither side has to be
            // caught here.
            QVERIFY(!server.isEmpty());
            QCOMPARE(server, described(Catalogue::columns(file, table)));
        }
        QCOMPARE(scalar(out.connection, "SELECT COUNT(*) FROM CATEGORIES").toInt(),
                 scalar(file, "SELECT COUNT(*) FROM CATEGORIES").toInt());
        // The order matters: close, drop the handle, and only then remove the connection by name.
        file.close();
        file = QSqlDatabase();
        QSqlDatabase::removeDatabase("delivered");
    }

    // The copy comes before the steps, so when it cannot be written the upgrade must stop there.
    // The message names the path that failed, and the unchanged hash shows that no step touched
    // the file.
    void startUpReportsAFailedUpgrade()
    {
        FILE_ONLY();
        // A first-release file whose copy cannot be written beside it.
        const QString dir = programDirWith(QStringLiteral(MERCANTA_FIRST_RELEASE_DB));
        const QString path = dir + "/Mercanta.mdb";
        QDir().mkdir(SchemaUpgrade::backupPath(path, 0)); // a folder in the copy's place
        const QByteArray before = fileHash(path);
        const auto out = DataSource::openMain(dir);
        QCOMPARE(out.status, DataSource::Status::UpgradeFailed);
        QVERIFY2(out.message.contains(SchemaUpgrade::backupPath(path, 0)), qPrintable(out.message));
        DataSource::closeAll();
        QCOMPARE(fileHash(path), before);
    }
};

MERCANTA_TEST_MAIN(tst_SchemaUpgrade)
#include "tst_schemaupgrade.moc"
