/*
 * Runs DatabaseBackup against real database files: copies are made with backUp() or startBackUp(),
 * judged with examine() and put back with restore(). init() gives a test a new program directory
 * and a seeded main connection; the test then saves invoices, makes or damages a file, and reopens
 * the result on a connection of its own to compare counts, hashes and leftovers. The executable
 * has a second role: started with --writer it becomes a process that keeps saving invoices until a
 * stop file appears, which is how saves and backups are made to overlap. Files under
 * TestEnv::rootDir() can outlast one test, so many tests remove their target before they begin.
 */
#include "data/databasebackup.h"
#include "data/datasource.h"
#include "data/datasql.h"
#include "data/dbtransaction.h"
#include "support/backupfixture.h"
#include "support/databasefiles.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/resource.h>

using namespace mercanta;
using namespace mercanta::test;

namespace {

// A catalogue, a customer and the company row the saves below work on.
void seed(QSqlDatabase db)
{
    // QVERIFY leaves a function with a plain return, so a helper that uses it has to return void.
    // This customer takes Code 1, and the restore test counts on the next one being 2.
    QVERIFY(exec(db, "INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Ann''s Shop')"));
    // The three counters start at 1 on the single company row.
    QVERIFY(exec(db, "INSERT INTO SYSTEMINFO (CompanyName, NEXTINVOICE, NEXTCREDIT, NEXTORDER) "
                     "VALUES ('Orchard & Co', 1, 1, 1)"));
    // The first arg() fills both places of %1, the second fills %2: for i = 3 the row is code 3,
    // 'Item 3' and StartStock on hand.
    for (int i = 1; i <= Products; ++i)
        QVERIFY(exec(db, QStringLiteral("INSERT INTO PRODUCTS (Code, Category, Description, OnHand) "
                                        "VALUES (%1, 'AA', 'Item %1', %2)")
                             .arg(i)
                             .arg(StartStock)));
}

// The other process: saves invoices until the stop file appears.
int runWriter(const QString &programDir, const QString &stopFile)
{
    // This process opens a connection of its own to the database the test has open. Exit codes 3
    // (not opened) and 4 (nothing saved) tell the two failures apart.
    if (DataSource::openMain(programDir).status != DataSource::Status::Ok)
        return 3;
    int saved = 0;
    // The stop file is looked for before every save, so the loop ends after the save in progress.
    // n also advances when a save fails, while saved counts the successes alone.
    for (int n = 0; !QFile::exists(stopFile); ++n) {
        if (saveInvoice(DataSource::main(), n))
            ++saved;
    }
    // The connection is closed before the process ends, so the test does not go on beside a
    // half-finished writer.
    DataSource::closeAll();
    return saved > 0 ? 0 : 4;
}

// Numbers in an SQLite file header are stored highest byte first: the bytes 00 00 01 02 read as
// 258. The caller must have at + 4 bytes in the array, as nothing is checked here.
quint32 bigEndianAt(const QByteArray &bytes, int at)
{
    // Read as unsigned because plain char may be signed: a byte of FF would otherwise widen to
    // FFFFFFFF and spoil the higher bytes.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The reverse of bigEndianAt(): the narrowing to char keeps the low eight bits of each shift, so
// 258 is written as 00 00 01 02. It overwrites in place and leaves the file position behind the
// four bytes.
void putBigEndian(QFile &f, qint64 at, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    QVERIFY(f.seek(at) && f.write(bytes, 4) == 4);
}

} // namespace

// Copies of the whole database: consistent while another process saves,
// checked before they count; restores that replace everything or nothing.
class tst_Backup : public QObject
{
    Q_OBJECT

    QString m_dir;

    // Worked out on each call because init() gives m_dir a new value.
    QString live() const { return DataSource::databasePath(m_dir); }
    // Lies under the root and not under m_dir, so a new program directory does not empty it;
    // init() has to remove it.
    QString keepFolder() const { return TestEnv::rootDir() + "/kept"; }

private slots:
    // Runs before every test function and again for every row of a data-driven one, so rows do not
    // see each other's invoices.
    void init()
    {
        // Connections left from the test before are closed before the main connection is opened on
        // another directory.
        DataSource::closeAll();
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        seed(DataSource::main());
        // Some tests require that the folder does not exist or is empty after a restore that did
        // nothing, so kept copies of earlier tests must go.
        QDir(keepFolder()).removeRecursively();
    }
    void cleanup() { DataSource::closeAll(); }

    void backupHoldsEverythingAndIsChecked()
    {
        for (int n = 0; n < 5; ++n)
            QVERIFY(saveInvoice(DataSource::main(), n));
        const QString target = TestEnv::rootDir() + "/b1.mdb";
        // An older file of that name is replaced only by a whole copy.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("older") == 5);
        // Closing writes out what QFile still buffers, so the five bytes are in the file before
        // the backup meets it.
        old.close();
        // Without a Control the backup cannot be cancelled from here. The facts in the outcome
        // describe the copy and are compared with what seed() and the five saves put in.
        const DatabaseBackup::Outcome out = DatabaseBackup::backUp(DataSource::main(), target);
        QCOMPARE(out.result, DatabaseBackup::Result::Done);
        QCOMPARE(out.facts.company, QStringLiteral("Orchard & Co"));
        QCOMPARE(out.facts.documents, 5);
        QCOMPARE(out.facts.version, datasql::schemaVersion());
        // The file is judged again by its path alone, apart from the checks backUp() made itself.
        const DatabaseBackup::Examined ex = DatabaseBackup::examine(target);
        QCOMPARE(ex.verdict, DatabaseBackup::Verdict::Usable);
        Opened copy(target);
        QVERIFY(copy.db.isOpen());
        // disagreement() answers with a description of what does not add up, so an empty string is
        // the good result.
        QCOMPARE(disagreement(copy.db), QString());
        // An invoice of saveInvoice() has two item rows, so five invoices give 10.
        QCOMPARE(scalar(copy.db, "SELECT COUNT(*) FROM TRXITEMS").toInt(), 10);
        // A file of the rollback journal (bytes 18 and 19 of its header), as
        // a copy of a file that keeps its log beside it must be made: it
        // opens alone, without a log of its own.
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The two bytes are the write and read versions of the file format: 1 stands for the
        // rollback journal, 2 for the write-ahead log.
        QCOMPARE(written.read(20).mid(18), QByteArray("\x01\x01", 2));
        // No part file left beside it.
        QCOMPARE(QDir(TestEnv::rootDir()).entryList({"*.part*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    void backupRefusesItsOwnDatabaseAndKeepsAnOlderFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("says");
        // LIVE and ROOT are placeholders: this function runs before init() makes the directory for
        // the row, so the real path is not known yet.
        QTest::newRow("the database itself") << "LIVE" << "the database in use itself";
        QTest::newRow("its log") << "LIVE-wal" << "the database in use itself";
        QTest::newRow("missing folder") << "/nonexistent-folder/x.mdb" << "does not exist";
        QTest::newRow("a folder") << "ROOT" << "is a folder";
    }
    void backupRefusesItsOwnDatabaseAndKeepsAnOlderFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, says);
        // "LIVE-wal" becomes the database path with -wal behind it, the name SQLite gives the log
        // beside the file. The row for the missing folder holds neither word and passes through as
        // it is.
        target.replace("LIVE", live()).replace("ROOT", TestEnv::rootDir());
        // Taken before the attempt, so a refusal that had already written to the database file
        // would show as a different hash.
        const QByteArray before = fileHash(live());
        const DatabaseBackup::Outcome out = DatabaseBackup::backUp(DataSource::main(), target);
        QCOMPARE(out.result, DatabaseBackup::Result::Failed);
        QVERIFY2(out.message.contains(says), qPrintable(out.message));
        QCOMPARE(fileHash(live()), before);
    }

    // Every one of 200 backups taken while another process saves
    // continuously passes the integrity check and agrees with itself.
    void backupsDuringSavesAreConsistent()
    {
        const QString stop = TestEnv::rootDir() + "/stop-writer";
        // A stop file left from an earlier run would end the writer before its first save, and it
        // would exit with 4.
        QFile::remove(stop);
        QProcess writer;
        // The writer's own messages appear in the test's output, which helps when it exits with 3
        // or 4.
        writer.setProcessChannelMode(QProcess::ForwardedChannels);
        // Starts this same program again; with its own name that makes four arguments, the form
        // main() looks for. If a check below fails first, the destructor of QProcess kills the
        // writer.
        writer.start(QCoreApplication::applicationFilePath(), {"--writer", m_dir, stop});
        QVERIFY(writer.waitForStarted());
        // Wait for the writer's first saves.
        QElapsedTimer clock;
        clock.start();
        // Asks every 10 ms for up to 20 seconds. The check after it then tells a writer that never
        // got going from one that is merely slow.
        while (scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt() < 3 && clock.elapsed() < 20000)
            QThread::msleep(10);
        QVERIFY(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt() >= 3);

        const QString target = TestEnv::rootDir() + "/during.mdb";
        // -1 means no backup has succeeded yet; first is set once, last after every finished
        // backup.
        qint64 first = -1, last = -1;
        int busy = 0;
        // Only finished backups count towards the 200. A busy one at i = 7 sets i to 6, and the
        // loop's own step brings it back to 7.
        for (int i = 0; i < 200; ++i) {
            const DatabaseBackup::Outcome out = DatabaseBackup::backUp(DataSource::main(), target);
            if (out.result == DatabaseBackup::Result::Busy) {
                ++busy;
                --i;
                // busy adds up over the whole run and is not reset by a success, so the fiftieth
                // busy answer fails the test and the loop cannot go on forever.
                QVERIFY2(busy < 50, "the backup was kept out by the saves");
                continue;
            }
            QVERIFY2(out.result == DatabaseBackup::Result::Done, qPrintable(out.message));
            // Local to the turn, so this object is gone before the next backup replaces the same
            // file.
            Opened copy(target);
            QVERIFY(copy.db.isOpen());
            // A sound file gives the single row "ok"; a damaged one gives a description of the
            // fault instead. This covers the structure, and disagreement() covers the contents.
            QCOMPARE(scalar(copy.db, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
            const QString wrong = disagreement(copy.db);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("backup %1: %2").arg(i).arg(wrong)));
            if (first < 0)
                first = out.facts.documents;
            last = out.facts.documents;
        }
        // Opening for writing creates the empty file, and the temporary QFile closes it at the end
        // of the statement. Its existence is the whole signal.
        QFile(stop).open(QIODevice::WriteOnly);
        QVERIFY(writer.waitForFinished(30000));
        // 0 says that the writer opened the database and saved at least one invoice.
        QCOMPARE(writer.exitCode(), 0);
        // The saves went on while the backups were taken.
        QVERIFY2(last > first, qPrintable(QStringLiteral("%1 -> %2").arg(first).arg(last)));
        QCOMPARE(disagreement(DataSource::main()), QString());
    }

    // A fresh copy's check is spread over threads, table by table; it still
    // finds all the whole-file quick check finds, the pages no table holds
    // and a free list gone wrong included. The copy is of a file with free
    // pages, as a file that has had rows deleted holds.
    void freshCopyCheckFindsWhatTheWholeCheckFinds_data()
    {
        QTest::addColumn<QString>("damage");
        // The empty string means no damage; the checks at the end turn on damage.isEmpty(), so a
        // new row needs a text that a branch below handles.
        QTest::newRow("sound") << "";
        QTest::newRow("a page no table holds") << "unused page";
        QTest::newRow("free list shorter than its count") << "short free list";
        QTest::newRow("free list through a table's page") << "free page in use";
        QTest::newRow("a table's page zeroed") << "zeroed page";
    }
    void freshCopyCheckFindsWhatTheWholeCheckFinds()
    {
        QFETCH(QString, damage);
        QVERIFY(exec(DataSource::main(),
                     "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                     "INSERT INTO PRODUCTS (Code, Category, Description) SELECT i, 'AA', 'Product ' || i FROM n"));
        // The insert made codes 1000 to 6000, 5001 rows; this removes 3001 of them, and the pages
        // they filled go to the free list.
        QVERIFY(exec(DataSource::main(), "DELETE FROM PRODUCTS WHERE Code >= 3000"));
        const QString file = TestEnv::rootDir() + "/checked.mdb";
        QFile::remove(file);
        const DatabaseBackup::Outcome out = DatabaseBackup::backUp(DataSource::main(), file);
        QVERIFY2(out.result == DatabaseBackup::Result::Done, qPrintable(out.message));
        int leafPage = 0;
        {
            Opened copy(file);
            // More than one free page is needed: the first is a trunk of the free list, and the
            // damage below changes the entry of a leaf that the trunk lists.
            QVERIFY(scalar(copy.db, "PRAGMA freelist_count").toInt() > 1);
            // dbstat names the pages a table occupies. The third leaf by page number is taken as
            // the one to overwrite with zeros.
            leafPage = scalar(copy.db, "SELECT pageno FROM dbstat WHERE name = 'PRODUCTS' AND pagetype = 'leaf' "
                                       "ORDER BY pageno LIMIT 1 OFFSET 2")
                           .toInt();
            // Fails when the query found no row, which gives 0, and keeps the zeroing away from
            // page 1 with the header and from page 2.
            QVERIFY(leafPage > 2);
        }
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The header is the first 100 bytes of the file: the page count stands at 28, the
            // first trunk of the free list at 32 and the number of free pages at 36. The
            // connection above is closed by now, so the bytes are changed with no reader on the
            // file.
            const QByteArray header = f.read(100);
            const quint32 pages = bigEndianAt(header, 28);
            if (damage == "unused page") {
                // One more page, counted in the header, that no tree holds.
                QVERIFY(f.seek(qint64(pages) * 4096) && f.write(QByteArray(4096, '\0')) == 4096);
                // Pages count from 1 and page n starts at (n - 1) * 4096, so pages * 4096 is the
                // end of the file, where the new page begins. The header must count it, or it
                // would lie outside the database and not be looked at.
                putBigEndian(f, 28, pages + 1);
            } else if (damage == "short free list") {
                // The list itself stays whole; only the count claims one page more than following
                // the list finds.
                putBigEndian(f, 36, bigEndianAt(header, 36) + 1);
            } else if (damage == "free page in use") {
                // The first trunk's first leaf made page 2, a table's root.
                const quint32 trunk = bigEndianAt(header, 32);
                // 0 would mean that the file has no free list, and the offset worked out from it
                // would lie before the file.
                QVERIFY(trunk > 0);
                QVERIFY(f.seek(qint64(trunk - 1) * 4096));
                // A trunk page starts with the number of the next trunk, then the count of its
                // leaves, then their page numbers. There must be at least one leaf for the entry
                // overwritten next to be in use.
                QVERIFY(bigEndianAt(f.read(8), 4) > 0);
                // For trunk 10 the page starts at 9 * 4096 = 36864, and its first leaf number
                // stands at 36872. Page 2 is then both free and part of a table.
                putBigEndian(f, qint64(trunk - 1) * 4096 + 8, 2);
            } else if (damage == "zeroed page") {
                // A page of zeros has no valid type byte, so the table's tree breaks at this leaf
                // while the header and the free list stay right.
                QVERIFY(f.seek(qint64(leafPage - 1) * 4096) && f.write(QByteArray(4096, '\0')) == 4096);
            }
        }
        QString whole;
        {
            Opened copy(file);
            QVERIFY(copy.db.isOpen());
            QSqlQuery q(copy.db);
            // Heavy damage can make the statement fail instead of returning a row; the error text
            // then takes the row's place, and is not "ok" either.
            whole = q.exec("PRAGMA quick_check") && q.next() ? q.value(0).toString() : q.lastError().text();
        }
        // The FreshCopy depth picks the check that is spread over threads. The connection for the
        // whole check has been closed before it.
        const DatabaseBackup::Examined fresh =
            DatabaseBackup::examine(file, QString(), DatabaseBackup::Depth::FreshCopy);
        // The whole form is the measure: it finds each damage, and the
        // spread check with it.
        QCOMPARE(whole == "ok", damage.isEmpty());
        // Holds both ways: the sound copy must be accepted and a damaged one must not. The message
        // shows both findings side by side.
        QVERIFY2((fresh.verdict == DatabaseBackup::Verdict::Usable) == damage.isEmpty(),
                 qPrintable(whole + " / " + fresh.message));
        // A damaged file has to be called damaged; another refusing verdict, such as one for a
        // foreign file, would not do.
        if (!damage.isEmpty())
            QCOMPARE(fresh.verdict, DatabaseBackup::Verdict::Damaged);
    }

    // The page copy reads the file with the connection's own access (a
    // database only viewed is read as it is); a connection whose text names
    // no engine URI is copied by VACUUM INTO. Each copy is whole and checked.
    void backupThroughEachKindOfConnection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("viewed only") << "view";
        QTest::newRow("a plain path, no URI") << "plain";
    }
    void backupThroughEachKindOfConnection()
    {
        QFETCH(QString, kind);
        for (int n = 0; n < 4; ++n)
            QVERIFY(saveInvoice(DataSource::main(), n));
        // Both kinds start from the text DataSource builds itself; they differ in the access asked
        // for and, for "plain", in the replacement below.
        QString text = DataSource::fileConnectText(live(), kind == "view" ? DataSource::FileAccess::Examine
                                                                          : DataSource::FileAccess::ReadWrite);
        if (kind == "plain") {
            const QString uri = DataSource::fileUri(live(), DataSource::FileAccess::ReadWrite);
            // replace() does nothing when the URI is not found, and the row would then test the
            // URI way a second time without anyone noticing.
            QVERIFY(text.contains(uri));
            text.replace(uri, live());
        }
        const QString target = TestEnv::rootDir() + "/through-" + kind + ".mdb";
        QFile::remove(target);
        // Declared outside the block, because the connection has to be gone before the outcome is
        // looked at.
        DatabaseBackup::Outcome out;
        {
            // The block ends the life of the QSqlDatabase handle. Qt wants no handle left when
            // removeDatabase() is called, and warns that the connection is still in use otherwise.
            QSqlError e;
            QSqlDatabase db = DataSource::openConnection(text, "through", &e);
            QVERIFY2(db.isOpen(), qPrintable(e.text()));
            out = DatabaseBackup::backUp(db, target);
            db.close();
        }
        QSqlDatabase::removeDatabase("through");
        QVERIFY2(out.result == DatabaseBackup::Result::Done, qPrintable(out.message));
        QCOMPARE(out.facts.documents, 4);
        Opened copy(target);
        QCOMPARE(scalar(copy.db, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(disagreement(copy.db), QString());
        // Four invoices with two items each.
        QCOMPARE(scalar(copy.db, "SELECT COUNT(*) FROM TRXITEMS").toInt(), 8);
        QCOMPARE(QDir(TestEnv::rootDir()).entryList({"*.part*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    void restoreReplacesEverythingAndKeepsTheOldData()
    {
        for (int n = 0; n < 3; ++n)
            QVERIFY(saveInvoice(DataSource::main(), n));
        const QString backup = TestEnv::rootDir() + "/three.mdb";
        QCOMPARE(DatabaseBackup::backUp(DataSource::main(), backup).result, DatabaseBackup::Result::Done);
        // Compared after the restore, to show that the file was read and not written.
        const QByteArray backupHash = fileHash(backup);
        // Work after the backup: more documents, a product and a customer gone.
        for (int n = 3; n < 7; ++n)
            QVERIFY(saveInvoice(DataSource::main(), n));
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Later')"));
        QVERIFY(exec("UPDATE SYSTEMINFO SET CompanyName = 'Renamed'"));

        // A DataEvents of the test's own, so the spy counts what this restore announces and
        // nothing else.
        DataEvents events;
        QSignalSpy told(&events, &DataEvents::changed);
        const DatabaseBackup::Outcome out = DatabaseBackup::restore(DataSource::main(), backup, keepFolder(), &events);
        QVERIFY2(out.result == DatabaseBackup::Result::Done, qPrintable(out.message));
        QCOMPARE(out.facts.documents, 3);
        QCOMPARE(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 3);
        // Only the customer of seed() is left; 'Later' was added after the backup.
        QCOMPARE(scalar("SELECT COUNT(*) FROM RECIPIENTS").toInt(), 1);
        QCOMPARE(scalar("SELECT CompanyName FROM SYSTEMINFO").toString(), QStringLiteral("Orchard & Co"));
        QCOMPARE(disagreement(DataSource::main()), QString());
        // The automatic numbers continue from the backup's, not from the replaced data's.
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'New')"));
        // The backup holds one customer with code 1, so the new one gets 2. Had the numbering of
        // the replaced data gone on, with 'Later' as 2, it would be 3.
        QCOMPARE(scalar("SELECT MAX(Code) FROM RECIPIENTS").toInt(), 2);
        // One signal stands for the whole restore, whatever the number of tables replaced.
        QCOMPARE(told.size(), 1);
        QVERIFY(touchesTable(told.first().first().value<DataChanges>(), "PRODUCTS"));
        // The user's backup is only read; the replaced data is kept.
        QCOMPARE(fileHash(backup), backupHash);
        QVERIFY(QFileInfo(out.keptCopy).absolutePath() == QFileInfo(keepFolder()).absoluteFilePath());
        const DatabaseBackup::Examined kept = DatabaseBackup::examine(out.keptCopy);
        QCOMPARE(kept.verdict, DatabaseBackup::Verdict::Usable);
        // Three invoices from before the backup and four from after it.
        QCOMPARE(kept.facts.documents, 7);
        QCOMPARE(kept.facts.company, QStringLiteral("Renamed"));
        // A second restore straight after keeps a copy of its own: the first
        // copy still holds the data from before both.
        const DatabaseBackup::Outcome again = DatabaseBackup::restore(DataSource::main(), backup, keepFolder(), &events);
        QVERIFY2(again.result == DatabaseBackup::Result::Done, qPrintable(again.message));
        QVERIFY(again.keptCopy != out.keptCopy);
        // By the second restore the data in use was already the restored one, with three
        // documents, and that is what its kept copy holds.
        QCOMPARE(DatabaseBackup::examine(again.keptCopy).facts.documents, 3);
        QCOMPARE(DatabaseBackup::examine(out.keptCopy).facts.documents, 7);
    }

    // Cancelled before it starts or while the copy is written: no file, and
    // an older file of the name kept as it was.
    void cancelledBackupLeavesNothing()
    {
        // Enough rows that the copy takes a while.
        QVERIFY(exec(DataSource::main(),
                     "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                     "INSERT INTO PRODUCTS (Code, Category, Description) SELECT i, 'AA', 'Product ' || i FROM n"));
        const QString target = TestEnv::rootDir() + "/cancelled.mdb";
        QFile::remove(target);
        {
            DatabaseBackup::Control control;
            // Cancelled before the call, so backUp() meets a control that is already set.
            control.cancel();
            QCOMPARE(DatabaseBackup::backUp(DataSource::main(), target, &control).result,
                     DatabaseBackup::Result::Cancelled);
            QVERIFY(!QFileInfo::exists(target));
        }
        // Timed only for the message at the end; no check depends on how fast the machine is.
        QElapsedTimer whole;
        whole.start();
        QCOMPARE(DatabaseBackup::backUp(DataSource::main(), target).result, DatabaseBackup::Result::Done);
        const qint64 uncancelled = whole.elapsed();
        // The finished backup now plays the older file that the cancelled one must leave alone.
        const QByteArray before = fileHash(target);

        // A new control, since the one above has been cancelled.
        DatabaseBackup::Control control;
        std::atomic<bool> sawPart{false};
        // partFile() stays empty until the copy has a file to write to, so the thread waits for
        // the work itself and not for a guessed time. The control is used from two threads at once
        // here.
        QThread *canceller = QThread::create([&] {
            while (control.partFile().isEmpty())
                QThread::usleep(200);
            sawPart = true;
            // While the copy is being written.
            QThread::msleep(30);
            control.cancel();
        });
        // The thread holds references to control and sawPart. No QVERIFY may stand between here
        // and wait(), as its early return would destroy them while the thread still uses them.
        canceller->start();
        QElapsedTimer cancelled;
        cancelled.start();
        const DatabaseBackup::Outcome out = DatabaseBackup::backUp(DataSource::main(), target, &control);
        const qint64 took = cancelled.elapsed();
        // A QThread must have finished before it is deleted.
        canceller->wait();
        delete canceller;
        QVERIFY(sawPart);
        QCOMPARE(out.result, DatabaseBackup::Result::Cancelled);
        QCOMPARE(fileHash(target), before);
        QCOMPARE(QDir(TestEnv::rootDir()).entryList({"*.part*"}, QDir::Files | QDir::Hidden), QStringList());
        qInfo() << "whole backup" << uncancelled << "ms, cancelled one" << took << "ms";
    }

    // A disk that takes no more of the copy, in its middle or in its last
    // pages (which the copy's writes hold until the end): the backup fails
    // with the system's words, an older file of that name stays as it was,
    // and nothing is left beside it.
    void copyCutShortByTheDiskFails_data()
    {
        QTest::addColumn<int>("cut"); // bytes short of the whole copy; negative: half of it
        QTest::newRow("in the middle") << -1;
        QTest::newRow("in the last pages") << 1000;
    }
    void copyCutShortByTheDiskFails()
    {
        QFETCH(int, cut);
        QVERIFY(exec(DataSource::main(),
                     "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                     "INSERT INTO PRODUCTS (Code, Category, Description) SELECT i, 'AA', 'Product ' || i FROM n"));
        const QString whole = TestEnv::rootDir() + "/whole.mdb";
        QFile::remove(whole);
        QCOMPARE(DatabaseBackup::backUp(DataSource::main(), whole).result, DatabaseBackup::Result::Done);
        const qint64 size = QFileInfo(whole).size();
        // Large enough that the middle and the last 1000 bytes are far apart: above 262144 bytes,
        // half of the copy is still more than 131072.
        QVERIFY(size > 4 * 65536);
        const QString target = TestEnv::rootDir() + "/cut.mdb";
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("older") == 5);
        // Closed before the limit is set, so that "older" is already in the file.
        old.close();

        // A write past the limit fails instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
        // Only the soft limit is lowered. The hard one stays, because a process without privileges
        // could not raise it again afterwards.
        rlimit limited = before;
        // With a copy of 1000000 bytes the first row allows 500000 and the second 999000.
        limited.rlim_cur = rlim_t(cut < 0 ? size / 2 : size - cut);
        // The limit holds for the whole process, so it is lifted straight after the backup and
        // before the outcome is checked.
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
        const DatabaseBackup::Outcome out = DatabaseBackup::backUp(DataSource::main(), target);
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &before) == 0);

        QCOMPARE(out.result, DatabaseBackup::Result::Failed);
        // "disk I/O error" is SQLite's own text, so the cause reaches the user and not just the
        // fact of a failure.
        QVERIFY2(out.message.contains("could not be written: disk I/O error"), qPrintable(out.message));
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("older"));
        QCOMPARE(QDir(TestEnv::rootDir()).entryList({"*.part*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // The copy is written without the connection's flushes; the
    // connection gets its own level back, also when the copy is cancelled.
    void backupLeavesTheConnectionsFlushingAsItWas_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("cancel");
        // SQLite reports the levels as numbers: OFF is 0, NORMAL 1, FULL 2 and EXTRA 3.
        QTest::newRow("off") << "OFF" << 0 << false;
        QTest::newRow("normal") << "NORMAL" << 1 << false;
        QTest::newRow("full") << "FULL" << 2 << false;
        QTest::newRow("extra") << "EXTRA" << 3 << false;
        QTest::newRow("extra, cancelled") << "EXTRA" << 3 << true;
    }
    void backupLeavesTheConnectionsFlushingAsItWas()
    {
        QFETCH(QString, level);
        QFETCH(int, expected);
        QFETCH(bool, cancel);
        QSqlDatabase db = DataSource::main();
        // Only the cancelled row needs a long copy, to be still running when the cancel arrives.
        if (cancel)
            QVERIFY(exec(db, "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                             "INSERT INTO PRODUCTS (Code, Category, Description) SELECT i, 'AA', 'P ' || i FROM n"));
        // The level belongs to this connection, so it has to be set, and later read back, through
        // the same db.
        QVERIFY(exec(db, "PRAGMA synchronous = " + level));
        const QString target = TestEnv::rootDir() + "/flushing.mdb";
        QFile::remove(target);
        DatabaseBackup::Control control;
        // The thread runs for every row; without cancel both conditions are false and it ends at
        // once.
        QThread *canceller = QThread::create([&] {
            while (cancel && control.partFile().isEmpty())
                QThread::usleep(200);
            if (cancel)
                control.cancel();
        });
        canceller->start();
        const DatabaseBackup::Outcome out = DatabaseBackup::backUp(db, target, &control);
        canceller->wait();
        delete canceller;
        QCOMPARE(out.result, cancel ? DatabaseBackup::Result::Cancelled : DatabaseBackup::Result::Done);
        // Must hold for the cancelled row too, where backUp() leaves before the copy is complete.
        QCOMPARE(scalar(db, "PRAGMA synchronous").toInt(), expected);
        // And the connection still saves.
        QVERIFY(saveInvoice(db, 1));
    }

    // Started, a backup holds the data as it was when its copy was taken,
    // whatever the connection saves while the copy is checked; left
    // unfinished, it leaves no file behind.
    void startedBackupHoldsTheDataOfItsStart()
    {
        for (int n = 0; n < 3; ++n)
            QVERIFY(saveInvoice(DataSource::main(), n));
        const QString target = TestEnv::rootDir() + "/started.mdb";
        QFile::remove(target);
        // Starting takes the copy; finish() checks it and gives it its name. The object in between
        // owns the unfinished work.
        std::unique_ptr<DatabaseBackup::Pending> pending = DatabaseBackup::startBackUp(DataSource::main(), target);
        // Saved between the two steps, so the database has four documents while the copy must have
        // three.
        QVERIFY(saveInvoice(DataSource::main(), 3));
        // The name appears only with finish(), so a reader never meets an unchecked copy under it.
        QVERIFY(!QFileInfo::exists(target));
        const DatabaseBackup::Outcome out = pending->finish();
        QVERIFY2(out.result == DatabaseBackup::Result::Done, qPrintable(out.message));
        QCOMPARE(out.facts.documents, 3);
        QCOMPARE(DatabaseBackup::examine(target).facts.documents, 3);
        // A second finish() reports Done again instead of failing because the file is already in
        // place.
        QCOMPARE(pending->finish().result, DatabaseBackup::Result::Done);
        // Destroying a finished backup must not take the file with it, unlike the unfinished one
        // below.
        pending.reset();
        QVERIFY(QFileInfo::exists(target));

        const QString abandoned = TestEnv::rootDir() + "/abandoned.mdb";
        QFile::remove(abandoned);
        // reset() destroys the pending backup straight away, with finish() never called.
        DatabaseBackup::startBackUp(DataSource::main(), abandoned).reset();
        QVERIFY(!QFileInfo::exists(abandoned));
        QCOMPARE(QDir(TestEnv::rootDir()).entryList({"*.part*"}, QDir::Files | QDir::Hidden), QStringList());
        // Three saves and the one made in between; neither backup changed the data in use.
        QCOMPARE(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 4);
    }

    // A restore cancelled while the data in use is being kept changes
    // nothing and leaves no kept copy behind.
    void cancelledRestoreChangesNothing()
    {
        QVERIFY(exec(DataSource::main(),
                     "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                     "INSERT INTO PRODUCTS (Code, Category, Description) SELECT i, 'AA', 'Product ' || i FROM n"));
        const QString backup = TestEnv::rootDir() + "/to-cancel.mdb";
        QFile::remove(backup);
        QCOMPARE(DatabaseBackup::backUp(DataSource::main(), backup).result, DatabaseBackup::Result::Done);
        // Makes the database differ from the backup: one document against none, so a restore that
        // went through would be seen.
        QVERIFY(saveInvoice(DataSource::main(), 1));
        const QByteArray before = fileHash(live());
        DatabaseBackup::Control control;
        // The part file waited for is the copy of the data in use, which restore() makes before it
        // replaces anything.
        QThread *canceller = QThread::create([&] {
            while (control.partFile().isEmpty())
                QThread::usleep(200);
            QThread::msleep(30);
            control.cancel();
        });
        canceller->start();
        const DatabaseBackup::Outcome out =
            DatabaseBackup::restore(DataSource::main(), backup, keepFolder(), nullptr, &control);
        canceller->wait();
        delete canceller;
        QCOMPARE(out.result, DatabaseBackup::Result::Cancelled);
        QCOMPARE(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 1);
        QCOMPARE(fileHash(live()), before);
        // The list is empty for a missing folder as well as for an empty one; both are accepted.
        QCOMPARE(QDir(keepFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A backup is written in the tables' order of the schema; a table added
    // by a later migration has to be added to the copy too.
    void everyTableIsCopied()
    {
        QStringList tables = DataSource::main().tables();
        // SQLite's own tables, such as sqlite_sequence, are not part of the schema that is copied
        // by name.
        tables.removeIf([](const QString &t) { return t.startsWith("sqlite_"); });
        QStringList ours = DatabaseBackup::tables();
        // The two lists come in different orders, so both are sorted the same way. The comparison
        // itself still minds upper and lower case, and fails for a table missing on either side.
        tables.sort(Qt::CaseInsensitive);
        ours.sort(Qt::CaseInsensitive);
        QCOMPARE(tables, ours);
    }

    void refusedBackupsChangeNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("says");
        // The verdict travels as an int and is compared as one. The last column is a part of the
        // message that restore() must give.
        QTest::newRow("missing") << "missing" << int(DatabaseBackup::Verdict::Missing) << "does not exist";
        QTest::newRow("text file") << "text" << int(DatabaseBackup::Verdict::NotADatabase) << "not a database file";
        QTest::newRow("empty") << "empty" << int(DatabaseBackup::Verdict::Damaged) << "empty";
        QTest::newRow("another program's") << "foreign" << int(DatabaseBackup::Verdict::Foreign)
                                           << "not a Mercanta database";
        QTest::newRow("cut short") << "truncated" << int(DatabaseBackup::Verdict::Damaged) << "damaged";
        QTest::newRow("corrupt page") << "corrupt" << int(DatabaseBackup::Verdict::Damaged) << "integrity check";
        QTest::newRow("newer version") << "newer" << int(DatabaseBackup::Verdict::TooNew) << "newer version";
        // examine() finds nothing wrong with this file; it is restore() that refuses a database as
        // its own source.
        QTest::newRow("the database in use") << "live" << int(DatabaseBackup::Verdict::Usable) << "the database in use";
    }
    void refusedBackupsChangeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(int, verdict);
        QFETCH(QString, says);
        for (int n = 0; n < 4; ++n)
            QVERIFY(saveInvoice(DataSource::main(), n));
        const QString file = kind == "live" ? live() : TestEnv::rootDir() + "/refused-" + kind + ".mdb";
        // QFile::copy() does not overwrite, so a file left from an earlier run has to go; the live
        // database must not.
        if (kind != "live")
            QFile::remove(file);
        const QString good = TestEnv::rootDir() + "/good.mdb";
        QCOMPARE(DatabaseBackup::backUp(DataSource::main(), good).result, DatabaseBackup::Result::Done);
        if (kind == "text") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Code,Description\n1,Soap\n");
        } else if (kind == "empty") {
            // Opening for writing leaves a file of 0 bytes when f closes.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == "foreign") {
            Opened other(file, DataSource::FileAccess::ReadWrite);
            QVERIFY(!other.db.isOpen()); // NoCreat: made below with sqlite3 instead
            // Needs the sqlite3 command-line program on the path; execute() gives a negative
            // number when it cannot be started, so its absence fails here. The file is a sound
            // database with a table that is not ours.
            QVERIFY(QProcess::execute("sqlite3", {file, "CREATE TABLE notes (x); INSERT INTO notes VALUES (1);"}) == 0);
        } else if (kind == "truncated" || kind == "corrupt" || kind == "newer") {
            QVERIFY(QFile::copy(good, file));
            // The copy takes over the permissions of its source, so write access is set before the
            // file is changed.
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            if (kind == "newer") {
                // Local to the branch, so the connection is gone before the file is hashed and
                // examined.
                Opened n(file, DataSource::FileAccess::ReadWrite);
                QVERIFY(exec(n.db, QStringLiteral("PRAGMA user_version = %1").arg(datasql::schemaVersion() + 1)));
            } else {
                QFile f(file);
                QVERIFY(f.open(QIODevice::ReadWrite));
                const qint64 size = f.size();
                if (kind == "truncated") {
                    // The header still counts the pages of the whole file, half of which are gone.
                    QVERIFY(f.resize(size / 2));
                } else {
                    // Garbage over the pages after the first two, keeping the header.
                    QVERIFY(f.seek(4096 * 2));
                    // For a file of 10 pages this writes 7, pages 3 to 9: the last page stays and
                    // the size does not change, so the damage shows only when pages are read.
                    f.write(QByteArray(size - 4096 * 3, '\x5a'));
                }
            }
        }
        // Hashed after the file has been prepared; what follows is examine() and restore() alone,
        // and neither may write to these two files.
        const QByteArray liveBefore = fileHash(live());
        const QByteArray fileBefore = fileHash(file);
        const DatabaseBackup::Examined ex = DatabaseBackup::examine(file);
        // The verdict is checked apart from the refusal, because examine() can be asked before a
        // restore is tried.
        QCOMPARE(int(ex.verdict), verdict);
        const DatabaseBackup::Outcome out = DatabaseBackup::restore(DataSource::main(), file, keepFolder(), nullptr);
        QCOMPARE(out.result, DatabaseBackup::Result::Refused);
        QVERIFY2(out.message.contains(says, Qt::CaseInsensitive), qPrintable(out.message));
        QVERIFY2(out.message.contains("Nothing was changed"), qPrintable(out.message));
        QCOMPARE(fileHash(live()), liveBefore);
        QCOMPARE(fileHash(file), fileBefore);
        // The check comes before the data in use is kept, so a refused file does not even cause
        // the folder to be made.
        QVERIFY(!QFileInfo::exists(keepFolder()));
        QCOMPARE(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 4);
    }

    // A first-release backup: brought up to date on a copy, then restored;
    // the user's file stays as it was.
    void olderBackupIsUpgradedOnTheWayIn()
    {
        const QString old = TestEnv::rootDir() + "/first-release.mdb";
        QFile::remove(old);
        QVERIFY(QFile::copy(QStringLiteral(MERCANTA_FIRST_RELEASE_DB), old));
        QFile::setPermissions(old, QFile::ReadOwner | QFile::WriteOwner);
        {
            // Written through the block's own connection, which is gone before the file is hashed.
            Opened o(old, DataSource::FileAccess::ReadWrite);
            QVERIFY(exec(o.db, "INSERT INTO SYSTEMINFO (CompanyName, NEXTINVOICE) VALUES ('Old Firm', 3)"));
            QVERIFY(exec(o.db, "INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'X')"));
            // Two invoices sharing a number, as the first release allowed.
            QVERIFY(exec(o.db, "INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient) VALUES (1, 1, 1)"));
            QVERIFY(exec(o.db, "INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient) VALUES (1, 1, 1)"));
        }
        const QByteArray before = fileHash(old);
        const DatabaseBackup::Examined ex = DatabaseBackup::examine(old);
        // Older is not a refusal: the facts can be read from the old schema, and restore() takes
        // the file.
        QCOMPARE(ex.verdict, DatabaseBackup::Verdict::Older);
        QCOMPARE(ex.facts.company, QStringLiteral("Old Firm"));
        QCOMPARE(ex.facts.documents, 2);
        const DatabaseBackup::Outcome out = DatabaseBackup::restore(DataSource::main(), old, keepFolder(), nullptr);
        QVERIFY2(out.result == DatabaseBackup::Result::Done, qPrintable(out.message));
        QCOMPARE(fileHash(old), before);
        // Both invoices had number 1; two distinct numbers show that one was renumbered on the way
        // in and neither was dropped.
        QCOMPARE(scalar("SELECT COUNT(DISTINCT TrxNumber) FROM TRANSACTIONS WHERE TrxType = 1").toInt(), 2);
        QCOMPARE(scalar("SELECT CompanyName FROM SYSTEMINFO").toString(), QStringLiteral("Old Firm"));
        QCOMPARE(scalar("PRAGMA user_version").toInt(), datasql::schemaVersion());
        QVERIFY(QFileInfo::exists(out.keptCopy));
    }

    // A restore another connection keeps from writing is refused as busy and
    // changes nothing.
    void restoreWhileAnotherConnectionWritesChangesNothing()
    {
        const QString backup = TestEnv::rootDir() + "/busy.mdb";
        QCOMPARE(DatabaseBackup::backUp(DataSource::main(), backup).result, DatabaseBackup::Result::Done);
        // One document against none in the backup, which tells an unchanged database from a
        // restored one.
        QVERIFY(saveInvoice(DataSource::main(), 1));
        QSqlError e;
        QSqlDatabase other = DataSource::openPrivateConnection(m_dir, &e);
        QVERIFY(other.isOpen());
        {
            // Holds the write lock from a second connection until the block ends, so the restore
            // meets it for its whole length.
            DbTransaction holding(other, nullptr);
            QVERIFY(holding.isActive());
            const DatabaseBackup::Outcome out = DatabaseBackup::restore(DataSource::main(), backup, keepFolder(), nullptr);
            QCOMPARE(out.result, DatabaseBackup::Result::Busy);
            QVERIFY2(out.message.contains("Nothing was changed"), qPrintable(out.message));
        }
        // Read after the other transaction has ended, so the count is not affected by it.
        QCOMPARE(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 1);
        // The backup is attached under the name 'restored' during a restore. It must be detached
        // on the busy way out too, or the name would still be taken at the next attempt.
        QCOMPARE(scalar("SELECT COUNT(*) FROM pragma_database_list WHERE name = 'restored'").toInt(), 0);
    }
};

int main(int argc, char **argv)
{
    // Done before the role is chosen, so the writer process gets the same environment as the
    // tests.
    TestEnv::setUpProcess();
    QCoreApplication app(argc, argv);
    // The program name, --writer, the program directory and the stop file make four. Other
    // arguments fall through to QTest, so a single test can still be named on the command line.
    if (argc == 4 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    tst_Backup tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_backup.moc"
