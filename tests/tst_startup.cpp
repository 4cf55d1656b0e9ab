/*
 * Runs the program's start, from opening the database to the main window and its closing, mostly
 * in this process through Startup::start() and in a few cases as a separate process. A case makes
 * a program folder, seeds database and settings, queues answers in a ModalResponder and then
 * compares the result, the messages, the stored settings and the rows. Answers have to be queued
 * before the call that opens a dialog, since that call does not return until the dialog is closed.
 * Settings and database connections are shared by the whole process, so they are reset between
 * cases. Some cases skip themselves according to whether the tests run on a database file or on a
 * server.
 */
#include "common/companyname.h"
#include "common/programinfo.h"
#include "common/settingsstore.h"
#include "app/singleinstance.h"
#include "app/ui/startup.h"
#include "data/cleanclose.h"
#include "data/datasource.h"
#include "data/editablerecord.h"
#include "data/schemaupgrade.h"
#include "editors/productrecord.h"
#include "explorer/ui/categorytree.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/frmexplorer.h"
#include "transactions/trxdocument.h"
#include "transactions/trxtypes.h"
#include "support/databasefiles.h"
#include "support/modalresponder.h"
#include "support/outsidelock.h"
#include "support/programfiles.h"
#include "support/programrun.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>
#include <QScopeGuard>

#include <unistd.h>
#include <QTreeView>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::TestEnv;
using mercanta::test::scalar;

namespace {

// Gives -1 when the query fails, so that a failed query cannot pass for "no such row" where 0 is
// expected. It asks the main connection, so it is of use while a start has that open; the name is
// bound, which lets "O'Hara & Sons" through.
int systemInfoRows(const QString &name)
{
    QSqlQuery q(DataSource::main());
    q.prepare("SELECT COUNT(*) FROM SYSTEMINFO WHERE CompanyName = ?");
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// Makes the company known in two places: the name in the settings and, with withRow, a row in the
// database of dir. The row gets a name and nothing else. Repeated calls add one row each, even for
// the same name, while the settings keep the last name given.
void seedCompany(const QString &name, bool withRow, const QString &dir)
{
    CompanyName::store(name);
    if (withRow) {
        QSqlError err;
        // A registration already present is kept; the seeding itself goes by connectText(dir).
        if (!DataSource::isRegistered())
            DataSource::registerDataSource(dir);
        QSqlDatabase db = DataSource::openConnection(DataSource::connectText(dir), "seed", &err);
        QSqlQuery q(db);
        q.prepare("INSERT INTO SYSTEMINFO (CompanyName) VALUES (?)");
        q.addBindValue(name);
        QVERIFY(q.exec());
        // The query is ended before its connection closes, as an active statement would still hold
        // the database.
        q.finish();
        db.close();
    }
}

} // namespace

// QTest calls init() and cleanup() around each test, and for a test with a _data slot around each
// of its rows, so a row cannot lean on what the one before it left behind.
class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    // A company name left in the settings by one case would turn the next first start into the
    // start of a known company.
    void init() { TestEnv::resetSettings(); }
    void cleanup()
    {
        // Windows go first and connections after them, because closing the main window still
        // stores settings and ends its use of the database. The loop runs over a list taken
        // beforehand, since closing changes the set of open windows.
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows)
            w->close();
        DataSource::closeAll();
    }

    void firstStartAsksNameRegistersAndOpensOptions()
    {
        if (TestEnv::isServer())
            QSKIP("the database file's own behaviour");
        // With the registrations emptied, the entry read at the end of this test can come from
        // this start alone.
        TestEnv::resetOdbcIni();
        const QString dir = TestEnv::newProgramDir();
        ModalResponder responder;
        // The apostrophe would end a string in SQL put together by hand, and Qt takes an ampersand
        // in many texts for a shortcut mark. The name has to come through the settings, the row
        // and both captions unchanged.
        responder.queueText(QStringLiteral("O'Hara & Sons"));
        bool optionsShown = false;
        // The options dialog is modal, so the handler has to close it or start() would not return.
        responder.setOtherHandler([&](QWidget *w) {
            if (w->objectName() == QLatin1String("frmOptions")) {
                optionsShown = true;
                QVERIFY(w->windowTitle() == "Options - O'Hara & Sons");
                static_cast<QDialog *>(w)->reject();
            }
        });
        Startup startup(dir);
        QCOMPARE(startup.start(), Startup::Result::Running);
        QCOMPARE(responder.texts().value(0), CompanyName::promptText());
        QVERIFY(optionsShown);
        QCOMPARE(CompanyName::stored(), QStringLiteral("O'Hara & Sons"));
        QVERIFY(startup.explorer()->isVisible());
        QCOMPARE(startup.explorer()->windowTitle(), ProgramInfo::mainCaption("O'Hara & Sons"));
        QVERIFY(startup.tipWindow() && startup.tipWindow()->isVisible()); // absent setting: shown
        // Cancelling the options dialog still leaves the company's row.
        QCOMPARE(systemInfoRows("O'Hara & Sons"), 1);
        // Read as an ini file, "mdbMercanta" is the section and "Database" the key in it.
        QSettings ini(TestEnv::odbcIniPath(), QSettings::IniFormat);
        QCOMPARE(ini.value("mdbMercanta/Database").toString(), dir + "/Mercanta.mdb");
    }

    // A new distributor's first start, whatever is done with the options
    // dialog it opens, leaves the company's row with its counters at 1 (or
    // above the numbers already given), so the first invoice is numbered 1
    // at once. A row the company has is left as it is.
    void firstStartLetsTheFirstDocumentBeSaved_data()
    {
        QTest::addColumn<QString>("before");  // what the database holds: "" nothing, "row", "documents"
        QTest::addColumn<bool>("optionsOk"); // the options dialog is closed with OK, else cancelled
        QTest::addColumn<QString>("counters"); // NEXTINVOICE|NEXTCREDIT|NEXTORDER after the start
        QTest::addColumn<int>("invoice");     // the number the next invoice is given
        QTest::newRow("fresh, options cancelled") << "" << false << "1|1|1" << 1;
        QTest::newRow("fresh, options OK") << "" << true << "1|1|1" << 1;
        // The company is stored and has its row here, so neither question nor options dialog
        // comes, and the invoice takes the row's own 7.
        QTest::newRow("row of the company kept") << "row" << false << "7|3|5" << 7;
        // The seeded numbers go up to 4 for type 1 and 2 for type 0, so invoices go on at 5 and
        // orders at 3. No credit was given, which leaves that counter at 1.
        QTest::newRow("documents of another name") << "documents" << false << "5|1|3" << 5;
    }
    void firstStartLetsTheFirstDocumentBeSaved()
    {
        QFETCH(QString, before);
        QFETCH(bool, optionsOk);
        QFETCH(QString, counters);
        QFETCH(int, invoice);
        const QString dir = TestEnv::newProgramDir();
        const QString name = QStringLiteral("New Distributor");
        {
            // The block ends the life of the connection object before removeDatabase(), which Qt
            // requires: a connection removed while a handle to it exists draws a warning and stops
            // working.
            QSqlError err;
            if (!DataSource::isRegistered())
                DataSource::registerDataSource(dir);
            QSqlDatabase db = DataSource::openConnection(DataSource::connectText(dir), "seed", &err);
            QVERIFY(test::exec(db, "INSERT INTO PRODUCTS (Code, Category, Description, SRP) VALUES (1, 'AA', 'Soap', 4)"));
            QVERIFY(test::exec(db, "INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Abbot Stores')"));
            if (before == "row")
                QVERIFY(test::exec(db, "INSERT INTO SYSTEMINFO (CompanyName, Phone, NEXTINVOICE, NEXTCREDIT, NEXTORDER) "
                                       "VALUES ('New Distributor', '555', 7, 3, 5)"));
            if (before == "documents") {
                QVERIFY(test::exec(db, "INSERT INTO SYSTEMINFO (CompanyName) VALUES ('Old Name')"));
                QVERIFY(test::exec(db, "INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient) VALUES "
                                       "(4, 1, 1), (2, 0, 1), (1, 1, 1)"));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("seed");
        // For the other rows the settings stay without a name, which is what makes this a first
        // start.
        if (before == "row")
            CompanyName::store(name);
        SettingsStore::write("Options", "Show Tips at Startup", "0");
        ModalResponder responder;
        if (before != "row")
            responder.queueText(name);
        int optionsShown = 0;
        responder.setOtherHandler([&](QWidget *w) {
            if (w->objectName() != QLatin1String("frmOptions"))
                return;
            ++optionsShown;
            // Without the button the handler falls back to reject(), so the dialog is closed in
            // that case too and the checks below can report what is wrong.
            auto *ok = w->findChild<QPushButton *>("cmdOK");
            if (optionsOk && ok)
                ok->click();
            else
                static_cast<QDialog *>(w)->reject();
        });
        Startup startup(dir);
        QCOMPARE(startup.start(), Startup::Result::Running);
        QCOMPARE(optionsShown, before == "row" ? 0 : 1); // the first start still shows the dialog
        QCOMPARE(systemInfoRows(name), 1);
        // The counters are read by company name, because the "documents" row leaves a second
        // company in the table. Phone comes along to show that a row already there was not written
        // anew.
        QSqlQuery q(DataSource::main());
        QVERIFY(q.prepare("SELECT NEXTINVOICE, NEXTCREDIT, NEXTORDER, Phone FROM SYSTEMINFO WHERE CompanyName = ?"));
        q.addBindValue(name);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(QStringLiteral("%1|%2|%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt()),
                 counters);
        if (before == "row")
            QCOMPARE(q.value(3).toString(), QStringLiteral("555"));
        // The query is ended before the save below writes through the same database.
        q.finish();
        // The row under the old name stays beside the new one, hence 2.
        QCOMPARE(scalar("SELECT COUNT(*) FROM SYSTEMINFO").toInt(), before == "documents" ? 2 : 1);

        // The counter in the row is half the proof; the other half is a real save that hands the
        // number out. One line is enough for the document: soap for the product seeded above,
        // quantity 2.
        TrxDocument d;
        QCOMPARE(d.open(startup.session().db(), TrxType::Invoice, 0, name), TrxDocument::OpenResult::Opened);
        // The recipient's code was given by the database, so it is looked up instead of assumed.
        d.setRecipient(scalar("SELECT Code FROM RECIPIENTS WHERE Company = 'Abbot Stores'").toInt());
        ProductFacts soap;
        soap.code = 1;
        soap.description = "Soap";
        // Money counts ten thousand units to one, so 40000 is the product's price of 4.
        soap.srp = Money::fromUnits(40000); // 4.00
        d.appendLine(soap);
        d.setLineQuantity(0, 2);
        const auto out = d.save(startup.session().db());
        QVERIFY2(out.saved, qPrintable(out.message));
        QCOMPARE(out.number, invoice);
    }

    // Another program holds the file locked: start-up says the database is
    // busy, as the saves do, after one short wait, and ends with nothing
    // written, neither to the file nor to the settings.
    void anOutsideLockEndsStartUpBusy()
    {
        if (TestEnv::isServer())
            QSKIP("the database file's own behaviour");
        if (test::OutsideLock::shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        // Taken before the lock, so that the comparison at the end covers all that the start did.
        const QByteArray before = test::fileHash(path);
        test::OutsideLock lock;
        QVERIFY(lock.take(path));
        ModalResponder responder;
        QElapsedTimer clock;
        clock.start();
        {
            // The inner block ends the Startup as well before the clock is read, so the limit
            // covers its clean-up and nothing of it is left when the file is compared.
            Startup startup(dir);
            QCOMPARE(startup.start(), Startup::Result::Failed);
        }
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
        // Comparing the whole list also shows that one message was given and that the company name
        // was not asked for, although none is stored.
        QCOMPARE(responder.texts(), QStringList{DataSource::busyMessage(path)});
        QVERIFY(responder.texts()[0].contains(EditableRecord::busyReason()));
        QCOMPARE(responder.icons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
        QVERIFY(!CompanyName::isStored());
        // The lock held through the whole start, so the failure was not met after a lock that had
        // gone by itself.
        QVERIFY(lock.isHeld());
        // Released before the hash is taken, so the file is read when nobody holds it.
        lock.release();
        QCOMPARE(test::fileHash(path), before);
    }

    // The upgrade renumbered documents: the user is told which.
    void renumberedDocumentsAreListedAtStartUp()
    {
        if (TestEnv::isServer())
            QSKIP("the database file's own behaviour");
        // The folder gets a database file in an older form, as the upgrade during start() has to
        // have something to do.
        const QString dir = test::programDirWith(QStringLiteral(MERCANTA_FIRST_RELEASE_DB));
        {
            QSqlError err;
            if (!DataSource::isRegistered())
                DataSource::registerDataSource(dir);
            QSqlDatabase db = DataSource::openConnection(DataSource::connectText(dir), "seed", &err);
            QVERIFY(test::exec(db, "INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Abbot Stores')"));
            // NEXTINVOICE is 4 and two invoices below share number 3. The first keeps it, the
            // second takes 4 from the counter, and the counter moves on to 5. The second's
            // reference turns from "second" into "second (was No. 3)", so the old number can still
            // be found.
            QVERIFY(test::exec(db, "INSERT INTO SYSTEMINFO (CompanyName, NEXTINVOICE) VALUES ('Acme', 4)"));
            QVERIFY(test::exec(db, "INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient, TrxRef) VALUES "
                                   "(3, 1, 1, 'first'), (3, 1, 1, 'second')"));
            db.close();
        }
        QSqlDatabase::removeDatabase("seed");
        CompanyName::store("Acme");
        SettingsStore::write("Options", "Show Tips at Startup", "0");
        ModalResponder responder;
        Startup startup(dir);
        QCOMPARE(startup.start(), Startup::Result::Running);
        // One message carries both the new number and the place of the backup, so the user has a
        // single box to answer.
        QCOMPARE(responder.count(), 1);
        const QString told = responder.texts()[0];
        QVERIFY2(told.contains("Invoice 3 is now number 4 (its old number was added to its reference)."),
                 qPrintable(told));
        QVERIFY2(told.contains(SchemaUpgrade::backupPath(dir + "/Mercanta.mdb", 0)), qPrintable(told));
        QCOMPARE(responder.icons(), QList<QMessageBox::Icon>{QMessageBox::NoIcon});
        QCOMPARE(scalar("SELECT TrxRef FROM TRANSACTIONS WHERE TrxID = 2").toString(),
                 QStringLiteral("second (was No. 3)"));
        QCOMPARE(scalar("SELECT NEXTINVOICE FROM SYSTEMINFO").toInt(), 5);
    }

    void knownCompanyStartsQuietly_data()
    {
        QTest::addColumn<QString>("tips");
        QTest::addColumn<bool>("tipShown");
        QTest::newRow("tips off") << "0" << false;
        QTest::newRow("tips on") << "1" << true;
        // Text that is not a number counts as "on", the same as a setting that is absent.
        QTest::newRow("not a number") << "maybe" << true;
    }
    void knownCompanyStartsQuietly()
    {
        QFETCH(QString, tips);
        QFETCH(bool, tipShown);
        // With name and row both there, start() has nothing to ask, and the responder is left
        // without answers on purpose.
        const QString dir = TestEnv::newProgramDir();
        seedCompany("Acme", true, dir);
        SettingsStore::write("Options", "Show Tips at Startup", tips);
        ModalResponder responder;
        Startup startup(dir);
        QCOMPARE(startup.start(), Startup::Result::Running);
        QCOMPARE(responder.count(), 0); // no prompt, no options dialog, no short-date message
        QCOMPARE(bool(startup.tipWindow()), tipShown);
    }

    // A file left cleanly opens without reading every page; that check runs
    // once the window shows, and damage it finds is told over the window.
    void wholeFileIsCheckedAfterTheWindowShows_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("sound") << false;
        QTest::newRow("a page of products lost") << true;
    }
    void wholeFileIsCheckedAfterTheWindowShows()
    {
        if (TestEnv::isServer())
            QSKIP("the database file's own behaviour");
        QFETCH(bool, damaged);
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        {
            // The 2000 descriptions of 40 digits come to 80,000 bytes, which spreads the table
            // over many pages. One can then be blanked near the end of the file, leaving its
            // beginning, which is needed to open it, as it was.
            QSqlDatabase db = DataSource::openMain(dir).connection;
            QSqlQuery q(db);
            QVERIFY(q.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                           "INSERT INTO PRODUCTS (Code, Category, Description) "
                           "SELECT i, 'AA', printf('%040d', i) FROM n"));
        }
        // The file has to be closed before bytes are changed beneath it; an open connection could
        // write its own pages over them.
        DataSource::closeAll();
        seedCompany("Acme", true, dir);
        SettingsStore::write("Options", "Show Tips at Startup", "0");
        if (damaged) {
            // As a failing disk would: the size and time of change stay.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Steps back 12288 bytes and blanks 4096 of them, the third page from the end. Writing
            // past the end instead would change the file's size.
            QVERIFY(f.seek(f.size() - 3 * 4096));
            QCOMPARE(f.write(QByteArray(4096, '\0')), 4096);
            f.close();
        }
        // Recorded after the damage, so that the record fits the file as it now is. The start then
        // takes the file for cleanly closed and opens it the quick way, leaving the blank page to
        // the later check.
        QVERIFY(CleanClose::record(path));
        const QByteArray hash = mercanta::test::fileHash(path);
        // The counter runs for the whole process, so the test looks for one more than before, not
        // for a fixed number.
        const int before = DataSource::wholeFileChecks();

        ModalResponder responder;
        Startup startup(dir);
        QCOMPARE(startup.start(), Startup::Result::Running);
        QVERIFY(startup.explorer()->isVisible());
        // The check comes after start() has returned. The waiting macro runs the event loop
        // meanwhile, without which nothing put off until later would get its turn.
        QTRY_COMPARE_WITH_TIMEOUT(DataSource::wholeFileChecks(), before + 1, 20000);
        if (damaged) {
            // Waited for separately, because the count can go up before the message is shown.
            QTRY_COMPARE_WITH_TIMEOUT(responder.texts().size(), 1, 20000);
            QVERIFY2(responder.texts().at(0).contains(path + "\" is damaged"), qPrintable(responder.texts().at(0)));
            QCOMPARE(responder.icons().at(0), QMessageBox::Critical);
        } else {
            // A message given by mistake needs a moment to appear; without the pause the empty
            // list would prove little.
            QTest::qWait(100);
            QCOMPARE(responder.texts(), QStringList());
        }
        startup.explorer()->close();
        // A damaged file has to be byte for byte the same after start and close, so that nothing
        // is written over what might still be rescued.
        if (damaged)
            QCOMPARE(mercanta::test::fileHash(path), hash);
        // Damage found is not forgotten: the next start reads the whole file.
        QCOMPARE(bool(CleanClose::recorded(path)), !damaged);
    }

    void movedColumnsMeetTheOptionsDialog()
    {
        const QString dir = TestEnv::newProgramDir();
        seedCompany("Acme", true, dir);
        SettingsStore::write("Options", "Show Tips at Startup", "0");
        Startup startup(dir);
        QCOMPARE(startup.start(), Startup::Result::Running);
        {
            QSqlQuery q(DataSource::main());
            QVERIFY(q.exec("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1, 'AA', 'Soap')"));
        }
        frmExplorer *w = startup.explorer();
        // The details list has the header with movable sections, so this view has to be showing
        // before a column can be moved.
        w->SetViewMode(3);
        w->NodeClick(w->findChild<CategoryTree *>("trvExplorer")->nodeByKey("AA"));
        auto *details = w->findChild<QTreeView *>("lsvExplorerDetails");
        // The setting holds one letter for each column, in the order shown.
        const QString before = SettingsStore::read("Columns", "AA");
        QVERIFY(before.size() >= 2);
        details->header()->moveSection(0, 1); // the user swaps the first two columns
        // Swaps the first two letters and keeps the rest: "CJK" would become "JCK".
        const QString moved = before.mid(1, 1) + before.mid(0, 1) + before.mid(2);

        QString seenByTheDialog;
        ModalResponder responder;
        // Notes what the setting holds while the dialog is open, then writes another choice. Here
        // reject() closes the dialog; the new setting is already stored by then.
        responder.setOtherHandler([&](QWidget *d) {
            if (d->objectName() != QLatin1String("frmOptions"))
                return;
            seenByTheDialog = SettingsStore::read("Columns", "AA");
            // The user chooses other columns there.
            SettingsStore::write("Columns", "AA", "CJ");
            static_cast<QDialog *>(d)->reject();
        });
        // Returns after the dialog is closed, so seenByTheDialog is filled when the next line
        // compares it.
        w->findChild<QAction *>("mnuViewOptions")->trigger();
        QCOMPARE(seenByTheDialog, moved); // stored before the dialog reads it
        QCOMPARE(SettingsStore::read("Columns", "AA"), QStringLiteral("CJ"));
        // Two orders compete here, the moved one and the one chosen in the dialog. The list must
        // take up "CJ" afresh, Description then SRP, and must not write its old order back over
        // it.
        const auto *m = w->itemModel();
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Description"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("SRP"));
    }

    void movedColumnsSurviveClosing()
    {
        const QString dir = TestEnv::newProgramDir();
        seedCompany("Acme", true, dir);
        SettingsStore::write("Options", "Show Tips at Startup", "0");
        Startup startup(dir);
        QCOMPARE(startup.start(), Startup::Result::Running);
        frmExplorer *w = startup.explorer();
        w->SetViewMode(3);
        w->NodeClick(w->findChild<CategoryTree *>("trvExplorer")->nodeByKey("AA"));
        const QString before = SettingsStore::read("Columns", "AA");
        QVERIFY(before.size() >= 2);
        // No dialog is opened after this move, so the close below is what has to store the new
        // order.
        w->findChild<QTreeView *>("lsvExplorerDetails")->header()->moveSection(0, 1);
        w->close();
        // As in the case before, the first two letters change places and the others stay.
        QCOMPARE(SettingsStore::read("Columns", "AA"), before.mid(1, 1) + before.mid(0, 1) + before.mid(2));
    }

    // After a clean close the database file stands alone, holding the work.
    void closingLeavesTheFileAlone()
    {
        if (TestEnv::isServer())
            QSKIP("the database file's own behaviour");
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        seedCompany("Acme", true, dir);
        // Tips are on, so the tip window is open too when the main window closes.
        SettingsStore::write("Options", "Show Tips at Startup", "1");
        {
            Startup startup(dir);
            QCOMPARE(startup.start(), Startup::Result::Running);
            {
                // The block ends this query before the close. A statement still alive would keep
                // the connection in use, and SQLite would leave its side files in place.
                QSqlQuery q(DataSource::main());
                QVERIFY(q.exec("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1, 'AA', 'Soap')"));
            }
            frmExplorer *w = startup.explorer();
            // Both views and two categories are gone through so that the window has done its usual
            // reading. A read left open by one of them would show below as a "-wal" file that
            // stays.
            for (const int mode : {0, 3}) {
                w->SetViewMode(mode);
                w->NodeClick(w->findChild<CategoryTree *>("trvExplorer")->nodeByKey("AA"));
                w->NodeClick(w->findChild<CategoryTree *>("trvExplorer")->nodeByKey("CA"));
            }
            QVERIFY(QFile::exists(path + "-wal")); // in use: SQLite's own files
            // The close alone must shut the database; the Startup object is still alive during
            // these checks.
            w->close();
            QVERIFY(!DataSource::main().isOpen());
            QVERIFY(!QFile::exists(path + "-wal"));
            QVERIFY(!QFile::exists(path + "-shm"));
        }
        // Looked at again after the Startup is gone, since its own end must not open the database
        // once more.
        QVERIFY(!QFile::exists(path + "-wal"));
        QVERIFY(!QFile::exists(path + "-shm"));
    }

    // A read-only database: the user chooses between viewing it and ending.
    void readOnlyDatabaseOffersViewing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("view only") << int(QMessageBox::Open) << int(Startup::Result::Running);
        QTest::newRow("end") << int(QMessageBox::Close) << int(Startup::Result::Failed);
    }
    void readOnlyDatabaseOffersViewing()
    {
        QFETCH(int, answer);
        QFETCH(int, result);
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        // Name and row are there beforehand, so the question about viewing is the first thing the
        // start has to ask.
        seedCompany("Acme", true, dir);
        // Nothing may hold the file open for writing when it is made read-only; a handle opened
        // earlier would keep its rights.
        DataSource::closeAll();
        SettingsStore::write("Options", "Show Tips at Startup", "0");
        // Permission bits do not stop root from writing, so a run as root sets the immutable flag
        // with chattr instead.
        const bool root = ::geteuid() == 0;
        // On a server: a login that may only read.
        const QString reader = QStringLiteral("mt%1_reader").arg(QCoreApplication::applicationPid());
        if (TestEnv::isServer()) {
            QVERIFY(TestEnv::serverLogin(reader, TestEnv::serverDatabase(dir)));
            QVERIFY(TestEnv::writeOdbcIni(TestEnv::serverEntry(TestEnv::serverDatabase(dir), reader)));
        } else {
            QVERIFY(root ? QProcess::execute("chattr", {"+i", path}) == 0
                         : QFile::setPermissions(path, QFile::ReadOwner));
        }
        // Runs on the way out even when a check above ends the test early. Left immutable, the
        // file could not be deleted afterwards, not even by root. The login on a server changes no
        // file, so there is nothing to put back.
        auto undo = qScopeGuard([&] {
            if (TestEnv::isServer())
                return;
            if (root)
                QProcess::execute("chattr", {"-i", path});
            else
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        });
        ModalResponder responder;
        responder.queueButton(QMessageBox::StandardButton(answer));
        Startup startup(dir);
        QCOMPARE(int(startup.start()), result);
        QVERIFY(responder.count() >= 1);
        QVERIFY2(responder.texts()[0].contains(TestEnv::isServer() ? "only read it" : "the file is read-only"),
                 qPrintable(responder.texts()[0]));
        QVERIFY2(responder.texts()[0].contains("You can open it for viewing only, or end Mercanta."),
                 qPrintable(responder.texts()[0]));
        // The whole set of buttons is compared, so the user is given these two choices and no
        // third.
        QCOMPARE(responder.buttons()[0], QMessageBox::Open | QMessageBox::Close);
        if (result == int(Startup::Result::Running)) {
            QVERIFY(startup.explorer()->isVisible());
            QVERIFY(DataSource::isViewOnly());
            QCOMPARE(systemInfoRows("Acme"), 1);
            QCOMPARE(responder.count(), 1); // no options dialog that could not store
            // A save says why nothing can be stored, and stores nothing.
            const int products = scalar(DataSource::main(), "SELECT COUNT(*) FROM PRODUCTS").toInt();
            // The record is filled in properly, with a code, a description and a category taken
            // from the table, so that the refusal can be put down to the database and not to a
            // missing field.
            ProductRecord product(DataSource::main());
            product.startNew();
            FieldTexts texts = product.texts();
            texts.insert("Code", "77");
            texts.insert("Description", "Soap");
            const QString category =
                scalar(DataSource::main(), "SELECT Description FROM CATEGORIES WHERE ID = 'AA'").toString();
            const SheetOutcome out = product.save(texts, category);
            QVERIFY(!out.saved());
            QVERIFY2(out.message.contains("opened its database for viewing only, so nothing can be stored"),
                     qPrintable(out.message));
            QCOMPARE(scalar(DataSource::main(), "SELECT COUNT(*) FROM PRODUCTS").toInt(), products);
        } else {
            // Choosing to end leaves neither a window nor an open connection behind.
            QVERIFY(!startup.explorer());
            QVERIFY(!DataSource::main().isOpen());
        }
    }

    void companyNameIsAskedUntilGiven_data()
    {
        QTest::addColumn<QStringList>("answers"); // "<cancel>" presses Cancel
        QTest::addColumn<int>("prompts");
        QTest::addColumn<QString>("stored"); // "<none>": the program ended with nothing stored
        QTest::newRow("name at once") << QStringList{"Acme"} << 1 << "Acme";
        QTest::newRow("blanks trimmed") << QStringList{"  Acme  "} << 1 << "Acme";
        QTest::newRow("empty, then blanks, then a name") << QStringList{"", "   ", "Acme"} << 3 << "Acme";
        QTest::newRow("cancel at once") << QStringList{"<cancel>"} << 1 << "<none>";
        // An empty answer asks again, a cancel ends the start: here the first prompt is answered
        // with nothing and the second is cancelled, which makes two.
        QTest::newRow("empty, then cancel") << QStringList{"", "<cancel>"} << 2 << "<none>";
    }
    void companyNameIsAskedUntilGiven()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, prompts);
        QFETCH(QString, stored);
        const QString dir = TestEnv::newProgramDir();
        ModalResponder responder;
        // An empty answer and a cancel both bring an empty text; the second argument, false for a
        // cancel, tells them apart.
        for (const QString &a : answers)
            responder.queueText(a == "<cancel>" ? QString() : a, a != "<cancel>");
        bool optionsShown = false;
        responder.setOtherHandler([&](QWidget *w) {
            optionsShown = w->objectName() == QLatin1String("frmOptions");
            static_cast<QDialog *>(w)->reject();
        });
        Startup startup(dir);
        const Startup::Result result = startup.start();
        // The list must consist of the prompt, as many times as expected, and nothing else. For
        // "", blanks and "Acme" that is three times, with no other message in between.
        QCOMPARE(responder.texts(), QStringList(prompts, CompanyName::promptText()));
        if (stored == "<none>") {
            QCOMPARE(result, Startup::Result::Cancelled);
            QVERIFY(!startup.explorer());
            QVERIFY(!optionsShown);
            QVERIFY(!SettingsStore::contains("Options", "Company Name"));
            QVERIFY(!DataSource::main().isOpen());
            // The main connection is closed after a cancel, so the table is read through a
            // connection of the test's own. No row may have been added before the name was known.
            QSqlError err;
            QSqlDatabase db = DataSource::openConnection(DataSource::connectText(dir), "check", &err);
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT COUNT(*) FROM SYSTEMINFO") && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            return;
        }
        QCOMPARE(result, Startup::Result::Running);
        QCOMPARE(CompanyName::stored(), stored);
        QCOMPARE(startup.explorer()->windowTitle(), ProgramInfo::mainCaption(stored));
        QVERIFY(optionsShown);
        QCOMPARE(systemInfoRows(stored), 1);
        // The empty answers along the way must not have left a row without a name.
        QCOMPARE(systemInfoRows(""), 0);
    }

    void cancelledStartAsksAgainNextTime()
    {
        const QString dir = TestEnv::newProgramDir();
        {
            // The block ends the first start and its responder before the second begins, as if the
            // program had been left and started again.
            ModalResponder responder;
            responder.queueText(QString(), false);
            Startup startup(dir);
            QCOMPARE(startup.start(), Startup::Result::Cancelled);
        }
        ModalResponder responder;
        responder.queueText("Acme");
        responder.setOtherHandler([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        Startup again(dir);
        QCOMPARE(again.start(), Startup::Result::Running);
        // The question comes again because the cancelled start stored no name.
        QCOMPARE(responder.texts().value(0), CompanyName::promptText());
        QCOMPARE(again.explorer()->windowTitle(), ProgramInfo::mainCaption("Acme"));
    }

    // A seat whose own settings hold no name, on a database that already
    // names one business (another seat set it up), is offered that name, so
    // that Enter keeps one company row; with two businesses in the database
    // nothing is offered, and a name typed over the offer is the user's.
    void aNamedDatabaseOffersItsName_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("typed"); // empty: the offer is taken as it is
        QTest::addColumn<int>("rows");
        // The row count shows what became of the name. An offer taken as it is uses the row
        // already there, so the count stays at 1, or at 2 where the business has two rows. A name
        // that is new to the database adds a row.
        QTest::newRow("one business, Enter") << QStringList{"Seat Try Shop"} << "Seat Try Shop" << "" << 1;
        QTest::newRow("one business in two rows") << QStringList{"Seat Try Shop", "Seat Try Shop"} << "Seat Try Shop"
                                                  << "" << 2;
        QTest::newRow("one business, typed over") << QStringList{"Seat Try Shop"} << "Seat Try Shop" << "Other Shop"
                                                  << 2;
        // With two names there is no telling which one this seat belongs to, so the field starts
        // empty and "Third Shop" becomes the third row.
        QTest::newRow("two businesses") << QStringList{"Seat Try Shop", "Other Shop"} << "" << "Third Shop" << 3;
        // An empty name is not offered. The settings hold nothing at all here, so the new name
        // gets a row of its own beside the unnamed one.
        QTest::newRow("unnamed row only") << QStringList{""} << "" << "Named Now" << 2;
    }
    void aNamedDatabaseOffersItsName()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, offered);
        QFETCH(QString, typed);
        QFETCH(int, rows);
        const QString dir = TestEnv::newProgramDir();
        for (const QString &name : stored)
            seedCompany(name, true, dir);
        // Seeding also wrote the name to the settings. Clearing them leaves the rows in the
        // database and makes this seat one that has not been set up.
        TestEnv::resetSettings();
        SettingsStore::write("Options", "Show Tips at Startup", "0");
        ModalResponder responder;
        // The responder has to be given a text in either case, so taking the offer is played by
        // answering with the same words; the offer itself is checked after the start.
        const QString name = typed.isEmpty() ? offered : typed;
        responder.queueText(name);
        responder.setOtherHandler([](QWidget *w) {
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
        });
        Startup startup(dir);
        QCOMPARE(startup.start(), Startup::Result::Running);
        QCOMPARE(responder.offeredTexts().value(0), offered);
        QCOMPARE(CompanyName::stored(), name);
        QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM SYSTEMINFO")).toInt(), rows);
    }

    void nameStoredEmptyIsAskedAndKeepsItsDetails()
    {
        // What an earlier version left after Cancel at the first question.
        const QString dir = TestEnv::newProgramDir();
        // Stores an empty name in the settings as well as in the row. That is the difference from
        // the "unnamed row only" case above: here the row counts as this company's own and is
        // renamed, and no second one is added.
        seedCompany("", true, dir);
        {
            QSqlError err;
            QSqlDatabase db = DataSource::openConnection(DataSource::connectText(dir), "seed2", &err);
            QSqlQuery q(db);
            // Two values that a newly made row would not have, so the row can be recognised after
            // the start.
            QVERIFY(q.exec("UPDATE SYSTEMINFO SET NEXTINVOICE = 12, Address1 = '1 Main Road'"));
        }
        SettingsStore::write("Options", "Show Tips at Startup", "0");
        ModalResponder responder;
        responder.queueText("Acme");
        Startup startup(dir);
        QCOMPARE(startup.start(), Startup::Result::Running);
        QCOMPARE(responder.texts(), QStringList{CompanyName::promptText()}); // no options dialog: the row is there
        QCOMPARE(CompanyName::stored(), QStringLiteral("Acme"));
        // One row under the new name and none under the empty one: the row was renamed, with its
        // counter and address still in it.
        QCOMPARE(systemInfoRows("Acme"), 1);
        QCOMPARE(systemInfoRows(""), 0);
        QSqlQuery q(DataSource::main());
        QVERIFY(q.exec("SELECT NEXTINVOICE, Address1 FROM SYSTEMINFO") && q.next());
        QCOMPARE(q.value(0).toInt(), 12);
        QCOMPARE(q.value(1).toString(), QStringLiteral("1 Main Road"));
    }

    void renamingTheCompanyMovesCaptionAndSecondCopyCheck()
    {
        const QString dir = TestEnv::newProgramDir();
        seedCompany("Acme Tpyo", true, dir);
        SettingsStore::write("Options", "Show Tips at Startup", "0");
        Startup startup(dir);
        QCOMPARE(startup.start(), Startup::Result::Running);
        // The row's ID is kept to show later that the rename changed this row and did not make
        // another. The query lives inside the lambda, so it is gone before the dialog opens and
        // writes.
        const qlonglong id = [] {
            QSqlQuery q(DataSource::main());
            return q.exec("SELECT ID FROM SYSTEMINFO") && q.next() ? q.value(0).toLongLong() : -1;
        }();
        ModalResponder responder;
        // Acts as the user: types the new name over the old one and presses OK. Set after start(),
        // since this start has a company with its row and opens no dialog.
        responder.setOtherHandler([](QWidget *w) {
            if (w->objectName() != QLatin1String("frmOptions"))
                return;
            auto *name = w->findChild<QLineEdit *>("txtCompanyName");
            QVERIFY(name);
            name->setText("Acme Typo Fixed");
            w->findChild<QPushButton *>("cmdOK")->click();
        });
        // Comes back once the handler has pressed OK, so all the places that hold the name can be
        // compared straight away: session, settings, caption and row.
        startup.showOptions();
        QCOMPARE(responder.count(), 0);
        QCOMPARE(startup.session().companyName, QStringLiteral("Acme Typo Fixed"));
        QCOMPARE(CompanyName::stored(), QStringLiteral("Acme Typo Fixed"));
        QCOMPARE(startup.explorer()->windowTitle(), ProgramInfo::mainCaption("Acme Typo Fixed"));
        QSqlQuery q(DataSource::main());
        QVERIFY(q.exec("SELECT ID, CompanyName FROM SYSTEMINFO") && q.next());
        QCOMPARE(q.value(0).toLongLong(), id); // the same row, renamed
        QCOMPARE(q.value(1).toString(), QStringLiteral("Acme Typo Fixed"));
        // A second row would mean that the old name was left behind beside the new one.
        QVERIFY(!q.next());
        // A second copy finds this one under the caption it reads from the settings.
        QVERIFY(SingleInstance::activateRunning(ProgramInfo::mainCaption("Acme Typo Fixed")));
        // The old caption must find nothing, or a start under the former name would take this
        // window for its own.
        QVERIFY(!SingleInstance::activateRunning(ProgramInfo::mainCaption("Acme Tpyo"), 200));
    }

    // An empty server database: the start asks before it writes to the
    // server, sets it up when told so and starts; told to end, it leaves
    // the server as it was.
    void anEmptyServerDatabaseIsSetUpAfterAsking_data()
    {
        QTest::addColumn<bool>("setUp");
        QTest::newRow("set up") << true;
        QTest::newRow("end") << false;
    }
    void anEmptyServerDatabaseIsSetUpAfterAsking()
    {
        if (!TestEnv::isServer())
            QSKIP("the server's own behaviour: runs as tst_startup_server");
        QFETCH(bool, setUp);
        // The folder comes without a database file; the data is to be on the server.
        const QString dir = TestEnv::newProgramDir(false);
        const QString empty = TestEnv::newServerDatabase(false);
        QVERIFY(TestEnv::writeOdbcIni(TestEnv::serverEntry(empty)));
        // With the name stored, the question about setting up is the first text the user gets,
        // which is what the check on the first text relies on.
        CompanyName::store("Acme");
        SettingsStore::write("Options", "Show Tips at Startup", "0");
        ModalResponder responder;
        responder.queueButton(setUp ? QMessageBox::Yes : QMessageBox::Close);
        responder.setOtherHandler([](QWidget *w) {
            if (w->objectName() == QLatin1String("frmOptions"))
                static_cast<QDialog *>(w)->reject();
        });
        Startup startup(dir);
        // Ending at this question counts as Cancelled, not as Failed: the user decided, nothing
        // went wrong.
        QCOMPARE(startup.start(), setUp ? Startup::Result::Running : Startup::Result::Cancelled);
        QVERIFY(responder.count() >= 1);
        QCOMPARE(responder.texts().value(0), DataSource::setUpQuestion());
        QVERIFY2(responder.texts().value(0).contains(empty), qPrintable(responder.texts().value(0)));
        if (setUp) {
            QVERIFY(startup.explorer()->isVisible());
            // The set-up brings the program's own categories, not just empty tables.
            QCOMPARE(scalar(DataSource::main(), "SELECT COUNT(*) FROM CATEGORIES").toInt(), 18);
            QCOMPARE(systemInfoRows("Acme"), 1);
        }
        if (startup.explorer())
            startup.explorer()->close();
        // The program's connections are closed before the server is asked from outside what was
        // left on it.
        DataSource::closeAll();
        // The block sent to the server raises an error when the number of tables in the public
        // schema is not the expected one, and the call then does not give true. The argument fills
        // in the condition: "<> 7" after a set-up, "<> 0" after ending.
        QCOMPARE(TestEnv::serverAdmin(QStringLiteral("DO $$BEGIN IF (SELECT COUNT(*) FROM information_schema.tables "
                                                     "WHERE table_schema = 'public') %1 THEN RAISE 'tables'; END IF; "
                                                     "END$$")
                                          .arg(setUp ? "<> 7" : "<> 0"),
                                      empty),
                 true);
    }

    // The set-up without a window: on an empty server database, then on
    // one set up already, and on the delivered file; the report mode
    // refuses an empty database with the way to set it up.
    void initDatabaseSetsUpWithoutAsking()
    {
        // On a server the folder is made without a database file, otherwise with the delivered
        // one.
        const QString dir = TestEnv::newProgramDir(!TestEnv::isServer());
        QVERIFY(TestEnv::placeProgram(dir));
        QVERIFY(test::copyReportTemplates(dir));
        QString empty;
        if (TestEnv::isServer()) {
            empty = TestEnv::newServerDatabase(false);
            QVERIFY(TestEnv::writeOdbcIni(TestEnv::serverEntry(empty)));
            // The report is asked for before the set-up: it must fail, name both the database and
            // the command that sets it up, and write no PDF.
            const auto refused = test::runWithoutDisplay(
                dir, {"--report", "Customer Listing", "--pdf", TestEnv::rootDir() + "/listing.pdf"});
            QCOMPARE(refused.status, 1);
            QVERIFY2(refused.err.contains("mercanta --init-database") && refused.err.contains(empty),
                     qPrintable(refused.err));
            QVERIFY(!QFile::exists(TestEnv::rootDir() + "/listing.pdf"));
            const auto made = test::runWithoutDisplay(dir, {"--init-database"});
            QVERIFY2(made.status == 0, qPrintable(made.err));
            QVERIFY2(made.out.contains("has set up") && made.out.contains(empty), qPrintable(made.out));
            QVERIFY(made.err.isEmpty());
        }
        // On a server this is the second run, on a file the first. Both find the data in place,
        // which has to count as success, so that the command can be repeated.
        const auto again = test::runWithoutDisplay(dir, {"--init-database"});
        QVERIFY2(again.status == 0, qPrintable(again.err));
        QVERIFY2(again.out.contains("holds Mercanta's data already"), qPrintable(again.out));
        // The report that was refused above, now on a database that is set up.
        const auto listed = test::runWithoutDisplay(
            dir, {"--report", "Customer Listing", "--pdf", TestEnv::rootDir() + "/listing.pdf"});
        QVERIFY2(listed.status == 0, qPrintable(listed.err));
        // A surplus argument is a wrong call and ends with 2, apart from the 1 given when the work
        // itself fails.
        QCOMPARE(test::runWithoutDisplay(dir, {"--init-database", "now"}).status, 2);
        // A database that cannot be reached: the message and a failing status.
        if (TestEnv::isServer())
            QVERIFY(TestEnv::writeOdbcIni(TestEnv::serverEntry(empty + "_gone")));
        else
            QVERIFY(QFile::remove(dir + "/Mercanta.mdb"));
        const auto failed = test::runWithoutDisplay(dir, {"--init-database"});
        QCOMPARE(failed.status, 1);
        QVERIFY2(failed.err.contains(TestEnv::isServer() ? empty + "_gone" : dir + "/Mercanta.mdb"),
                 qPrintable(failed.err));
        // A failure is told on the error channel alone, so a script that reads the output does not
        // take it for a result.
        QVERIFY(failed.out.isEmpty());
    }

    void startLoadsNoChartLibrary()
    {
        // The program's own libraries, as the loader reports them; Qt Charts
        // and its OpenGL ones come with the chart module, when a chart is shown.
        const QString dir = TestEnv::newProgramDir();
        QVERIFY(TestEnv::placeProgram(dir));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Makes the Linux loader write the libraries it looks for and loads to the error channel,
        // which is read below.
        env.insert("LD_DEBUG", "libs");
        p.setProcessEnvironment(env);
        // Asking for help ends the program by itself, after the loader has brought in what the
        // program is linked to.
        p.start(dir + "/mercanta", {"--help"});
        QVERIFY(p.waitForFinished(60000));
        const QString loaded = QString::fromLocal8Bit(p.readAllStandardError());
        // Shows first that the loader's report was really caught. With an empty text the checks
        // for missing names below would pass without proving anything.
        QVERIFY2(loaded.contains("libQt6Widgets"), qPrintable(loaded.left(2000)));
        for (const char *library : {"libQt6Charts", "libQt6OpenGL"})
            QVERIFY2(!loaded.contains(QLatin1String(library)), library);
        // The chart module was built, so the chart libraries are absent because it was not loaded
        // and not because there is none.
        QVERIFY(QFile::exists(TestEnv::buildAppDir() + "/mercanta-charts.so"));
    }

    void theProgramStartsAndASecondCopyEndsAtOnce()
    {
        // The program as a user starts it: its window comes up, and a second
        // copy finds it and ends with status 0. Both read the fonts on another
        // thread from the start; the second ends while that may still run,
        // which must be finished with, not cut off.
        const QString dir = TestEnv::newProgramDir();
        QVERIFY(TestEnv::placeProgram(dir));
        CompanyName::store("Acme");
        SettingsStore::write("Options", "Show Tips at Startup", "0");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both copies are pointed to the registration for this folder and so open the same
        // database.
        env.insert("ODBCINI", TestEnv::odbcIniFor(dir));
        QProcess first;
        first.setProcessEnvironment(env);
        // What the programs write to their error channel shows up in the test's own output, which
        // helps when one of them fails to start.
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(dir + "/mercanta", {});
        QVERIFY(first.waitForStarted());
        const QString caption = ProgramInfo::mainCaption("Acme");
        // Tried again until the first copy answers, for at most a minute. After that a second copy
        // has something to find.
        QTRY_VERIFY_WITH_TIMEOUT(SingleInstance::activateRunning(caption, 200), 60000);
        // Eight rounds, because how far the font reading has come when a copy ends differs from
        // run to run.
        for (int i = 0; i < 8; ++i) {
            QProcess second;
            second.setProcessEnvironment(env);
            second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            second.start(dir + "/mercanta", {});
            QVERIFY(second.waitForFinished(60000));
            // A crash on the way out would show as CrashExit, which the exit code alone need not
            // tell.
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
        }
        // The first copy must have outlived all eight calls. It is then asked to end, and has 30
        // seconds to do so.
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(30000));
    }

    void missingDatabaseEndsWithMessage()
    {
        // The folder is made without its database file, and on a server the registered database is
        // not there.
        const QString dir = TestEnv::newProgramDir(false);
        ModalResponder responder;
        Startup startup(dir);
        QCOMPARE(startup.start(), Startup::Result::Failed);
        // A single message: the missing database is reported before the company name is asked for.
        QCOMPARE(responder.count(), 1);
        QVERIFY(responder.texts()[0].contains(
            TestEnv::isServer() ? "\"" + TestEnv::serverDatabase(dir) + "\"" : dir + "/Mercanta.mdb"));
        // SQLite by default makes a new file when it is told to open one that does not exist, so
        // the start has to prevent that, or the next start would meet an empty database.
        QVERIFY(!QFile::exists(dir + "/Mercanta.mdb"));
        QVERIFY(!CompanyName::isStored()); // no setting written
    }

    void secondCopyRaisesFirstAndEnds()
    {
        const QString dir = TestEnv::newProgramDir();
        // The name has a slash in it because the caption made from it is what the second copy
        // looks for.
        seedCompany("Acme / Partners", true, dir);
        SettingsStore::write("Options", "Show Tips at Startup", "0");
        Startup first(dir);
        QCOMPARE(first.start(), Startup::Result::Running);
        // Minimised first, so that being raised by the second copy can be seen as a change.
        first.explorer()->showMinimized();
        QTRY_VERIFY(first.explorer()->isMinimized());

        // A real second process, started from a copy of the program in the same folder.
        QVERIFY(TestEnv::placeProgram(dir));
        QProcess second;
        second.start(dir + "/mercanta", {});
        QVERIFY(second.waitForStarted());
        // Waits with the event loop running, which waitForFinished() would not do. The first copy
        // lives in this process and can answer the second one while its events are handled;
        // blocking here would leave the second without a reply.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(!first.explorer()->isMinimized());

        // The first copy's connection still works.
        QCOMPARE(systemInfoRows("Acme / Partners"), 1);
    }

    void closingStoresPlacementUnlessMinimised()
    {
        const QString dir = TestEnv::newProgramDir();
        seedCompany("Acme", true, dir);
        SettingsStore::write("Options", "Show Tips at Startup", "1");
        {
            Startup startup(dir);
            QCOMPARE(startup.start(), Startup::Result::Running);
            // The pointer turns null if closing deletes the tip window, so the check below can ask
            // about it in either case.
            QPointer<QWidget> tip = startup.tipWindow();
            QVERIFY(tip);
            // A width of 700 pixels is 10500 twips at 15 a pixel. The bound of 6500 below leaves
            // room for what the window system allows and would still reject a plain 700.
            startup.explorer()->resize(700, 600);
            startup.explorer()->close();
            QVERIFY(!tip || !tip->isVisible()); // the other windows close first
            QVERIFY(!DataSource::main().isOpen());
        }
        const double width = SettingsStore::readNumber("Settings", "MainWidth", 0);
        QVERIFY2(width > 6500, qPrintable(QString::number(width)));
        // A width no window here has, so that any writing by the second run would show.
        SettingsStore::write("Settings", "MainWidth", "7777");
        {
            Startup startup(dir);
            QCOMPARE(startup.start(), Startup::Result::Running);
            // A minimised window has no size worth keeping, so closing it has to leave the stored
            // width alone: 7777 is still there afterwards.
            startup.explorer()->showMinimized();
            QTRY_VERIFY(startup.explorer()->isMinimized());
            startup.explorer()->close();
        }
        QCOMPARE(SettingsStore::read("Settings", "MainWidth"), QStringLiteral("7777"));
    }
};

// The moc include below has to stay, because the class with Q_OBJECT is declared in this .cpp and
// its generated code is compiled along with it.
MERCANTA_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
