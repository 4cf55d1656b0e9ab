/*
 * Runs the backup code against a live server database with Qt Test and checks the results by
 * reading both the server and the SQLite files. Before each test, init opens a new main connection
 * and clears the folder for kept copies; the tests then write rows, call DatabaseBackup,
 * AutomaticBackup or the program itself, and compare contents, file hashes and numbering. Values
 * are compared as text that shows storage class and exact spelling, so a silent conversion shows
 * up as a difference. The last test adds a second thread that saves invoices while backups run,
 * steered by shared atomic counters.
 */
#include "common/automaticbackup.h"
#include "data/databasebackup.h"
#include "data/datasource.h"
#include "data/datasql.h"
#include "data/dbtransaction.h"
#include "support/backupfixture.h"
#include "support/databasefiles.h"
#include "support/programrun.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace mercanta;
using namespace mercanta::test;

namespace {

// Every stored value of a table exactly as the file holds it: its storage
// class and its SQL spelling (a binary number to the last bit).
QStringList exactRows(QSqlDatabase db, const QString &table)
{
    // The column list is read from the table itself, so a column added to the schema is compared
    // without a change here. The inner scope ends the first query before the second one starts on
    // the same connection.
    QStringList columns;
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table));
        while (q.next())
            columns << q.value(0).toString();
    }
    QStringList parts;
    // For a value 'X' this yields text:'X', and for NULL it yields null:NULL. Because quote()
    // spells NULL as a word, one empty column does not turn the whole concatenated row into NULL.
    for (const QString &c : columns)
        parts << QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(c);
    QStringList rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Ordering by the built text makes two databases comparable even if their rows were stored in
    // a different order. A failed query comes back as one row starting with "error: ", so the
    // cause appears in the comparison output.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(parts.join(QStringLiteral(" || ' | ' || ")), table)))
        return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

QStringList sequences(QSqlDatabase db)
{
    // Gives entries such as RECIPIENTS=9, the last automatic number SQLite remembers per table.
    // Entries with seq 0 are left out, because a table that never handed out a number may have
    // either a zero entry or none.
    QStringList out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT name || '=' || seq FROM sqlite_sequence WHERE seq > 0 ORDER BY name"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A business with the values a copy most easily spoils.
void writeAwkwardBusiness(QSqlDatabase db)
{
    // The rows mix NULL with empty text, quotes, tabs, outer spaces, very large and very small
    // amounts, negative values, the ends of the 16-bit range and a leap day. Some numbers are
    // written as text and some as binary expressions such as 0.1 + 0.2, so that both kinds have to
    // survive the copy.
    const QStringList statements = {
        "INSERT INTO SYSTEMINFO (CompanyName, Address1, Address2, TaxRate, TaxName, NEXTINVOICE, NEXTCREDIT, "
        "NEXTORDER, SPONSOR) VALUES (?, '', NULL, 15.5, 'VAT', 42, 7, 3, ?)",
        "INSERT INTO RECIPIENTS (Code, Category, Company, Contact, Name, Address1, Status) VALUES "
        "(1, 'CA', 'Ann''s Shop', '', NULL, ?, '  spaced  ')",
        "INSERT INTO RECIPIENTS (Code, Category, Company) VALUES (2, 'SA', 'Supplier')",
        // The last automatic number stays above the highest key left.
        "INSERT INTO RECIPIENTS (Code, Category, Company) VALUES (9, 'CA', 'Gone')",
        "DELETE FROM RECIPIENTS WHERE Code = 9",
        "INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, CBV, CPV, CDP, CMP, SRP, BV, PV, DP, MP, "
        "OnHand, Status) VALUES (1, 'AA', 'Tab\tand ''quote''', 12, '123456789012345.6789', '0.0001', 0.1 + 0.2, "
        "'-0.0001', NULL, '99999999999.99', '5', 1e-300, '0', '-123456789012345.6789', -32768, 0.3)",
        "INSERT INTO PRODUCTS (Code, Category, Description, OnHand) VALUES (2, 'BA', '', 32767)",
        "INSERT INTO TRANSACTIONS (TrxID, TrxNumber, TrxType, TrxDate, TrxRecipient, TrxRef, TrxNote, TrxDiscount, "
        "TrxTotal, TrxVat, TRXSTATUS) VALUES (1, 1, 1, '2024-01-31', 1, 'Ref ''1''', '', 12.5, '1234.5678', 15.5, 1)",
        "INSERT INTO TRANSACTIONS (TrxID, TrxNumber, TrxType, TrxDate, TrxRecipient, TrxTotal, CreditFor) "
        "VALUES (2, 1, -1, '2024-02-29', 1, '-0.0001', 1)",
        "INSERT INTO TRANSACTIONS (TrxID, TrxNumber, TrxType, TrxDate, TrxRecipient, TrxTotal) "
        "VALUES (3, 1, 0, '2023-12-31', 2, '0')",
        "INSERT INTO TRANSACTIONS (TrxID, TrxNumber, TrxType, TrxDate, TrxRecipient) VALUES (4, 2, 1, NULL, 1)",
        "INSERT INTO TRXITEMS (ID, TrxID, Code, CaseQty, Quantity, Discount, Price, Points, BusValue) "
        "VALUES (1, 1, 1, 1, 3, 0.125, '0.0001', 2.675, '123456789012345.6789')",
        "INSERT INTO TRXITEMS (ID, TrxID, Code, CaseQty, Quantity, Price) VALUES (2, 2, 2, 0, -1, '99.995')",
        "INSERT INTO TRXITEMS (ID, TrxID, Code, Quantity) VALUES (3, 3, 1, 32767)",
    };
    // Text beyond ASCII is bound, as the program stores it.
    const QVariantList values = {QStringLiteral("O'Neill & Søn \"Handel\""), QStringLiteral("Ünal"),
                                 QStringLiteral("Zürich – Straße 東京 😀")};
    // This index runs on across the statements: the first takes values 0 and 1, the second takes
    // value 2. A new placeholder therefore needs its value inserted at the matching place in the
    // list.
    qsizetype next = 0;
    for (const QString &s : statements) {
        QSqlQuery q(db);
        QVERIFY2(q.prepare(s), qPrintable(s + " " + q.lastError().text()));
        // Every question mark in the statement text counts as a placeholder, so none may appear
        // inside a quoted SQL literal here.
        for (qsizetype n = s.count(QLatin1Char('?')); n > 0; --n)
            q.addBindValue(values.value(next++));
        QVERIFY2(q.exec(), qPrintable(s + " " + q.lastError().text()));
    }
}

// A total over all copied tables reveals added or lost rows but not a changed value, so the caller
// also looks for a row it knows.
int rowsOnServer()
{
    int n = 0;
    for (const QString &table : DatabaseBackup::tables())
        n += scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    return n;
}

} // namespace

// Backups of a server database, and businesses moved between a file and a
// server: every value kept exactly, every number continued.
class tst_ServerBackup : public QObject
{
    Q_OBJECT

    QString m_dir;

    // Passed to restore as the place for its copy of what the server held before. init removes the
    // folder, so whatever a test finds there was put there during that test.
    QString keepFolder() const { return TestEnv::rootDir() + "/kept"; }
    QString file(const QString &name) const { return TestEnv::rootDir() + "/" + name; }

    // A copy of the delivered file to write a business into.
    QString newFile(const QString &name)
    {
        // QFile::copy does not overwrite, so a file left under this name has to go first. The
        // result is empty if the copy fails.
        const QString path = file(name);
        QFile::remove(path);
        if (!QFile::copy(TestEnv::deliveredDatabase(), path))
            return {};
        // The copy takes over the permissions of its source, which may be read-only, while the
        // tests need to write to it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class, so a run on the file back end does
        // not reach the server checks.
        if (!TestEnv::isServer())
            QSKIP("runs against a server (the _server run)");
    }
    // Qt Test calls this before every test function and every data row. Several tests read Company
    // from RECIPIENTS without a condition, so they rely on starting with no other recipients on
    // the server.
    void init()
    {
        DataSource::closeAll();
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        QVERIFY(DataSource::isServer());
        QDir(keepFolder()).removeRecursively();
    }
    void cleanup() { DataSource::closeAll(); }

    // File -> server -> file keeps every row and value bit for bit, and the
    // server continues every automatic number where the file stopped.
    void roundTripKeepsEveryValue()
    {
        const QString original = newFile("awkward.mdb");
        QVERIFY(!original.isEmpty());
        {
            Opened o(original, DataSource::FileAccess::ReadWrite);
            QVERIFY(o.db.isOpen());
            writeAwkwardBusiness(o.db);
            // A failed QVERIFY inside writeAwkwardBusiness returns from that helper alone. Without
            // this check the test would go on with a half-written business.
            if (QTest::currentTestFailed())
                return;
        }
        // Taken after the scope above has released the file, so the comparison after the restore
        // shows whether restoring wrote to it.
        const QByteArray untouched = fileHash(original);
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'On the server before')"));

        const DatabaseBackup::Outcome in = DatabaseBackup::restore(DataSource::main(), original, keepFolder(), nullptr);
        QVERIFY2(in.result == DatabaseBackup::Result::Done, qPrintable(in.message));
        QCOMPARE(fileHash(original), untouched);
        // The four rows written to TRANSACTIONS all count as documents: two of type 1, one of type
        // -1 and one of type 0.
        QCOMPARE(in.facts.documents, 4);
        // What the server held is kept as a file backup.
        const DatabaseBackup::Examined kept = DatabaseBackup::examine(in.keptCopy);
        QVERIFY2(kept.verdict == DatabaseBackup::Verdict::Usable, qPrintable(kept.message));
        {
            Opened k(in.keptCopy);
            QCOMPARE(scalar(k.db, "SELECT Company FROM RECIPIENTS").toString(), QStringLiteral("On the server before"));
        }
        QCOMPARE(scalar("SELECT Company FROM RECIPIENTS WHERE Code = 1").toString(), QStringLiteral("Ann's Shop"));
        QCOMPARE(scalar("SELECT Address1 FROM RECIPIENTS WHERE Code = 1").toString(),
                 QStringLiteral("Zürich – Straße 東京 😀"));
        // Contact was written as '' and Name as NULL, so the first has to read as empty text and
        // the second as null.
        QCOMPARE(scalar("SELECT Contact FROM RECIPIENTS WHERE Code = 1"), QVariant(QString("")));
        QVERIFY(scalar("SELECT Name FROM RECIPIENTS WHERE Code = 1").isNull());
        QCOMPARE(scalar("SELECT CAST(CSRP AS TEXT) FROM PRODUCTS WHERE Code = 1").toString(),
                 QStringLiteral("123456789012345.6719"));
        // Casting to text on the server compares the digits it holds, not a floating-point number
        // converted on the way to the client.
        QCOMPARE(scalar("SELECT CAST(CBV AS TEXT) FROM PRODUCTS WHERE Code = 1").toString(), QStringLiteral("0.0001"));
        QCOMPARE(scalar("SELECT CAST(TrxDate AS TEXT) FROM TRANSACTIONS WHERE TrxID = 2").toString(),
                 QStringLiteral("2024-02-29"));

        const QString back = file("back.mdb");
        const DatabaseBackup::Outcome out = DatabaseBackup::backUp(DataSource::main(), back);
        QVERIFY2(out.result == DatabaseBackup::Result::Done, qPrintable(out.message));
        QCOMPARE(out.facts.version, datasql::schemaVersion());
        QCOMPARE(out.facts.company, QStringLiteral("O'Neill & Søn \"Handel\""));
        {
            Opened a(original), b(back);
            QVERIFY(a.db.isOpen() && b.db.isOpen());
            QCOMPARE(scalar(b.db, "PRAGMA user_version").toInt(), datasql::schemaVersion());
            for (const QString &table : DatabaseBackup::tables()) {
                const QStringList want = exactRows(a.db, table), got = exactRows(b.db, table);
                // Two empty tables would match without proving anything. A table added to
                // DatabaseBackup::tables() therefore needs at least one row in the source file.
                QVERIFY2(!want.isEmpty(), qPrintable(table));
                if (got != want) {
                    // Prints just the rows that differ before the comparison fails. value(i) gives
                    // an empty string past the end, so lists of different lengths can be walked
                    // together.
                    for (qsizetype i = 0; i < qMax(want.size(), got.size()); ++i)
                        if (want.value(i) != got.value(i))
                            qWarning().noquote() << table << "\n want" << want.value(i) << "\n got " << got.value(i);
                }
                QCOMPARE(got, want);
            }
            QCOMPARE(sequences(b.db), sequences(a.db));
        }
        // The next recipient and document continue the file's numbering.
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Next')"));
        // Code 9 was inserted and deleted in the file, leaving 2 as the highest key. The next
        // number must still be 9 + 1 = 10, not 3, which shows that the counter was carried over
        // and not worked out from the rows.
        QCOMPARE(scalar("SELECT MAX(Code) FROM RECIPIENTS").toInt(), 10);
        QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient) VALUES (42, 1, 1)"));
        // The file used TrxID 1 to 4, so this document gets 5, and the item below refers to it by
        // that number. Items 1 to 3 make the next item 4 in the same way.
        QCOMPARE(scalar("SELECT MAX(TrxID) FROM TRANSACTIONS").toInt(), 5);
        QVERIFY(exec("INSERT INTO TRXITEMS (TrxID, Code) VALUES (5, 1)"));
        QCOMPARE(scalar("SELECT MAX(ID) FROM TRXITEMS").toInt(), 4);
        // And the backup is a database of the file back end as any other.
        const DatabaseBackup::Examined asFile = DatabaseBackup::examine(back);
        QVERIFY2(asFile.verdict == DatabaseBackup::Verdict::Usable, qPrintable(asFile.message));
        QCOMPARE(asFile.facts.documents, 4);
    }

    // The command line's backup and restore reach the server the seat's
    // data source names.
    void commandLineBacksUpAndRestoresTheServer()
    {
        // The program has to be in m_dir before it is started there. It runs as a separate
        // process, while the checks read the server through this test's own connection.
        QVERIFY(TestEnv::placeProgram(m_dir));
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Kept by the command')"));
        const QString target = file("command.mdb");
        QFile::remove(target);
        const ProgramRun backup = runWithoutDisplay(m_dir, {"--backup", target});
        QVERIFY2(backup.status == 0, qPrintable(backup.err));
        const DatabaseBackup::Examined ex = DatabaseBackup::examine(target);
        QVERIFY2(ex.verdict == DatabaseBackup::Verdict::Usable, qPrintable(ex.message));
        {
            Opened b(target);
            QCOMPARE(scalar(b.db, "SELECT COUNT(*) FROM RECIPIENTS WHERE Company = 'Kept by the command'").toInt(), 1);
        }
        // The recipient is swapped for another one after the backup, so finding the first name
        // again below can only come from the restore.
        QVERIFY(exec("DELETE FROM RECIPIENTS"));
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Replaced')"));
        const ProgramRun restore = runWithoutDisplay(m_dir, {"--restore", target});
        QVERIFY2(restore.status == 0, qPrintable(restore.err));
        QVERIFY2(restore.out.contains("Restored"), qPrintable(restore.out));
        QCOMPARE(scalar("SELECT Company FROM RECIPIENTS").toString(), QStringLiteral("Kept by the command"));
    }

    // The day's automatic backup is taken from the server as from the file.
    void automaticBackupWorksOnTheServer()
    {
        const QDate day(2031, 1, 31);
        // Removes a file already stored under this day's name, so that isDue starts from a day
        // without a backup. The fixed date keeps the test independent of the clock.
        QFile::remove(QDir(AutomaticBackup::folder()).filePath(DatabaseBackup::fileNameFor(day)));
        QVERIFY(AutomaticBackup::isDue(day));
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Daily')"));
        const AutomaticBackup::Outcome out = AutomaticBackup::runIfDue(DataSource::main(), day);
        QVERIFY2(out.result == AutomaticBackup::Outcome::Result::Done, qPrintable(out.message));
        QVERIFY(!AutomaticBackup::isDue(day));
        QCOMPARE(DatabaseBackup::examine(out.file).verdict, DatabaseBackup::Verdict::Usable);
        Opened b(out.file);
        QCOMPARE(scalar(b.db, "SELECT Company FROM RECIPIENTS").toString(), QStringLiteral("Daily"));
    }

    // A cancelled backup leaves no file; a cancelled move changes nothing.
    void cancelledCopiesLeaveNothing()
    {
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Stays')"));
        const QString target = file("cancelled.mdb");
        QFile::remove(target);
        DatabaseBackup::Control control;
        // Cancelled before the copy starts, so the outcome does not depend on timing. The same
        // control is passed to restore further down and still counts as cancelled.
        control.cancel();
        QCOMPARE(DatabaseBackup::backUp(DataSource::main(), target, &control).result,
                 DatabaseBackup::Result::Cancelled);
        QVERIFY(!QFileInfo::exists(target));
        // The finished name alone is not enough: a partial file under a temporary name, hidden or
        // not, would also be a leftover.
        QCOMPARE(QDir(TestEnv::rootDir()).entryList({"*.part*"}, QDir::Files | QDir::Hidden), QStringList());
        const QString backup = newFile("to-cancel.mdb");
        QCOMPARE(DatabaseBackup::restore(DataSource::main(), backup, keepFolder(), nullptr, &control).result,
                 DatabaseBackup::Result::Cancelled);
        QCOMPARE(scalar("SELECT COUNT(*) FROM RECIPIENTS WHERE Company = 'Stays'").toInt(), 1);
    }

    // A file the program does not take leaves the server as it was and
    // keeps no copy of it.
    void refusedFilesLeaveTheServerUntouched_data()
    {
        // The kind selects how the test builds its file and becomes part of the file name; the
        // verdict is what examine has to say about that file.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<DatabaseBackup::Verdict>("verdict");
        QTest::newRow("foreign") << "foreign" << DatabaseBackup::Verdict::Foreign;
        QTest::newRow("cut short") << "truncated" << DatabaseBackup::Verdict::Damaged;
        QTest::newRow("newer") << "newer" << DatabaseBackup::Verdict::TooNew;
        QTest::newRow("text") << "text" << DatabaseBackup::Verdict::NotADatabase;
    }
    // Each row builds its file, confirms the verdict, and then expects restore to refuse it.
    // Afterwards the server's rows, the file's hash and the empty folder for kept copies show that
    // the refusal came before anything was changed.
    void refusedFilesLeaveTheServerUntouched()
    {
        QFETCH(QString, kind);
        QFETCH(DatabaseBackup::Verdict, verdict);
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Stays')"));
        const int before = rowsOnServer();
        const QString path = file("refused-" + kind + ".mdb");
        QFile::remove(path);
        if (kind == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Name;Price\nSoap;1.00\n");
        } else if (kind == "foreign") {
            // The temporary creates a zero-length file and closes it at once. SQLite treats that
            // as an empty database, so the table below makes it a valid database that lacks the
            // program's own tables.
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
            Opened o(path, DataSource::FileAccess::ReadWrite);
            QVERIFY(exec(o.db, "CREATE TABLE notes (x)"));
        } else {
            QVERIFY(!newFile("refused-" + kind + ".mdb").isEmpty());
            if (kind == "newer") {
                Opened o(path, DataSource::FileAccess::ReadWrite);
                // user_version is where a file carries its schema version, so raising it makes an
                // otherwise normal file look newer than the program.
                QVERIFY(exec(o.db, "PRAGMA user_version = 999"));
            } else {
                QFile f(path);
                // The first half still holds the SQLite header, so the file is recognised as a
                // database while its later pages are gone. That is why Damaged is expected and not
                // NotADatabase.
                QVERIFY(f.resize(f.size() / 2));
            }
        }
        QCOMPARE(DatabaseBackup::examine(path).verdict, verdict);
        const QByteArray hash = fileHash(path);
        const DatabaseBackup::Outcome out = DatabaseBackup::restore(DataSource::main(), path, keepFolder(), nullptr);
        QCOMPARE(out.result, DatabaseBackup::Result::Refused);
        QVERIFY(out.message.contains("Nothing was changed"));
        QCOMPARE(rowsOnServer(), before);
        QCOMPARE(scalar("SELECT COUNT(*) FROM RECIPIENTS WHERE Company = 'Stays'").toInt(), 1);
        QCOMPARE(fileHash(path), hash);
        // init removed this folder and a missing folder lists as empty, so the check holds whether
        // or not restore created it.
        QCOMPARE(QDir(keepFolder()).entryList(QDir::Files), QStringList());
    }

    // A backup of the first release is brought up to date on its way onto
    // the server; the user's file is only read.
    void olderBackupIsUpgradedOnTheWayIn()
    {
        const QString old = file("first-release.mdb");
        QFile::remove(old);
        QVERIFY(QFile::copy(QStringLiteral(MERCANTA_FIRST_RELEASE_DB), old));
        QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner);
        {
            Opened o(old, DataSource::FileAccess::ReadWrite);
            QVERIFY(exec(o.db, "INSERT INTO SYSTEMINFO (CompanyName, NEXTINVOICE) VALUES ('Old Firm', 3)"));
            QVERIFY(exec(o.db, "INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'X')"));
            // Two invoices sharing a number, as the first release allowed.
            QVERIFY(exec(o.db, "INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient) VALUES (1, 1, 1)"));
            QVERIFY(exec(o.db, "INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient) VALUES (1, 1, 1)"));
        }
        const QByteArray before = fileHash(old);
        QCOMPARE(DatabaseBackup::examine(old).verdict, DatabaseBackup::Verdict::Older);
        const DatabaseBackup::Outcome out = DatabaseBackup::restore(DataSource::main(), old, keepFolder(), nullptr);
        QVERIFY2(out.result == DatabaseBackup::Result::Done, qPrintable(out.message));
        QCOMPARE(fileHash(old), before);
        // Both invoices had number 1 in the file, which would give a count of 1. Two distinct
        // numbers show that the upgrade renumbered one of them before it reached the server.
        QCOMPARE(scalar("SELECT COUNT(DISTINCT TrxNumber) FROM TRANSACTIONS WHERE TrxType = 1").toInt(), 2);
        QCOMPARE(scalar("SELECT CompanyName FROM SYSTEMINFO").toString(), QStringLiteral("Old Firm"));
        QCOMPARE(scalar("SELECT Version FROM SCHEMAVERSION").toInt(), datasql::schemaVersion());
    }

    // Another seat saving invoices the whole time: every one of 200 backups
    // passes the file's integrity check, and its stock and counter agree
    // with its documents.
    void backupsDuringSavesAreConsistent()
    {
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Ann''s Shop')"));
        QVERIFY(exec("INSERT INTO SYSTEMINFO (CompanyName, NEXTINVOICE, NEXTCREDIT, NEXTORDER) "
                     "VALUES ('Orchard & Co', 1, 1, 1)"));
        // The first arg(i) fills both places marked %1, the code and the description, and the
        // second fills the stock. Product 1 becomes 'Item 1' with StartStock on hand.
        for (int i = 1; i <= Products; ++i)
            QVERIFY(exec(QStringLiteral("INSERT INTO PRODUCTS (Code, Category, Description, OnHand) "
                                        "VALUES (%1, 'AA', 'Item %1', %2)")
                             .arg(i)
                             .arg(StartStock)));
        // The seat saves while each backup runs, a few invoices a backup and
        // spread over it: as fast as the server takes them, the data would
        // grow with every backup and each backup outlast the one before.
        constexpr int SavesPerBackup = 5;
        // These three are shared by the two threads, hence atomic. The seat raises saved and the
        // test raises allowed, so saved stays at or below allowed: 3 before the first backup, 8
        // during it, and at most 3 + 200 * 5 = 1003 in the end.
        std::atomic<bool> stop{false};
        std::atomic<int> saved{0};
        std::atomic<int> allowed{3};
        const QString dir = m_dir;
        QThread *seat = QThread::create([&] {
            QSqlError e;
            // Opened inside the thread because a Qt SQL connection may be used only by the thread
            // that created it.
            QSqlDatabase db = DataSource::openPrivateConnection(dir, &e);
            const QString name = db.connectionName();
            // n advances even when a save fails, so the next attempt uses a new value while saved
            // counts successes alone.
            for (int n = 0; db.isOpen() && !stop; ++n) {
                // Waits while the allowance is used up. It has to watch stop as well, or the
                // thread would never finish once the test no longer raises the allowance.
                while (saved >= allowed && !stop)
                    QThread::usleep(200);
                if (!stop && saveInvoice(db, n))
                    ++saved;
                // The pause spreads the five saves over a backup instead of letting them all land
                // at its start.
                QThread::usleep(2000);
            }
            db.close();
            // The last handle must be released before removeDatabase, which otherwise warns that
            // the connection is still in use. The name was saved earlier because the emptied
            // handle no longer has it.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        });
        seat->start();
        // Stopped and joined on every way out, a failed check's included.
        struct Join {
            // The thread's lambda holds references to locals of this function. join is declared
            // after them and so destroyed first, which means the thread has ended before any of
            // them goes away.
            std::atomic<bool> &stop;
            QThread *thread;
            ~Join()
            {
                stop = true;
                thread->wait();
                delete thread;
            }
        } join{stop, seat};
        QElapsedTimer clock;
        clock.start();
        // Gives the seat up to 20 seconds for its first three invoices. If its connection fails,
        // the check below fails instead of the test waiting forever.
        while (saved < 3 && clock.elapsed() < 20000)
            QThread::msleep(10);
        QVERIFY(saved >= 3);
        const QString target = file("during.mdb");
        qint64 first = -1, last = -1;
        for (int i = 0; i < 200; ++i) {
            // Raised just before the backup so that the new saves fall while it runs.
            allowed += SavesPerBackup;
            const DatabaseBackup::Outcome out = DatabaseBackup::backUp(DataSource::main(), target);
            QVERIFY2(out.result == DatabaseBackup::Result::Done, qPrintable(out.message));
            // Released at the end of each pass, before the next backup replaces the same target
            // file.
            Opened copy(target);
            QVERIFY(copy.db.isOpen());
            // The integrity check covers the structure of the SQLite file alone. A well-formed
            // file could still hold half an invoice, which is what the comparison below looks for.
            QCOMPARE(scalar(copy.db, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
            const QString wrong = disagreement(copy.db);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("backup %1: %2").arg(i).arg(wrong)));
            if (first < 0)
                first = out.facts.documents;
            last = out.facts.documents;
        }
        // The seat is stopped before the server itself is checked, so no save is under way. Join
        // waits again later, which returns at once for a finished thread, and then deletes it.
        stop = true;
        seat->wait();
        // A growing document count proves that saves really landed between the backups; 200 copies
        // of unchanged data would pass the checks above without testing anything.
        QVERIFY2(last > first, qPrintable(QStringLiteral("%1 -> %2").arg(first).arg(last)));
        QCOMPARE(disagreement(DataSource::main()), QString());
    }
};

int main(int argc, char **argv)
{
    // Process setup comes first, and the application object must exist before a test opens a
    // connection, because Qt loads its SQL drivers as plugins. The exit code comes from qExec and
    // is non-zero when a test fails.
    TestEnv::setUpProcess();
    QCoreApplication app(argc, argv);
    tst_ServerBackup tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_serverbackup.moc"
