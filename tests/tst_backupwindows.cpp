/*
 * Runs closures under the progress window and checks what they see: an open connection of their
 * own, a thread other than the GUI thread, and a cancel that travels from the window's button
 * through a shared Control into the work. It also runs the backup at start with a usable and with
 * a blocked folder, reading the messages shown through a responder, and checks the wording of the
 * restore question. One program directory and one main connection, opened before the first test
 * and closed after the last, serve the tests here.
 */
#include "common/session.h"
#include "common/settings.h"
#include "common/ui/backupwindows.h"
#include "support/modalresponder.h"
#include "data/datasource.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace mercanta;
using namespace mercanta::test;

// The progress window of long copies: shown when the work takes a while,
// its Cancel reaching the work in its thread, and the work done on a
// connection of its own.
class tst_BackupWindows : public QObject
{
    Q_OBJECT

    QString m_dir;

private slots:
    void initTestCase()
    {
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
    }
    void cleanupTestCase() { DataSource::closeAll(); }

    // The work loops until it sees the cancel, and a timer set beforehand presses the button while
    // runWithProgress is still busy. The flags are filled in along the way and checked once the
    // call has returned.
    void cancelReachesTheWork()
    {
        QWidget owner;
        owner.show();
        // The window and the closure both use this object, and the closure holds it by reference,
        // so it has to live until the call returns.
        DatabaseBackup::Control control;
        bool shown = false, ownConnection = false, sawCancel = false;
        // Queued before the blocking call, so it can fire only if events are still handled while
        // the work runs. By 900 ms the window must have appeared.
        QTimer::singleShot(900, [&] {
            // The window is looked up among the children of owner, so it has to be created with
            // owner as its parent to be found.
            auto *dialog = owner.findChild<QProgressDialog *>();
            shown = dialog && dialog->isVisible();
            if (dialog) {
                auto *cancel = dialog->findChild<QPushButton *>();
                if (cancel)
                    cancel->click();
            }
        });
        QElapsedTimer clock;
        clock.start();
        // Read here, in the GUI thread, because a Qt SQL connection may be used only in the thread
        // that opened it. The closure then compares plain strings.
        const QString mainName = DataSource::main().connectionName();
        BackupWindows::runWithProgress(&owner, "Working...", DataSource::main().databaseName(), 0, control,
                                       [&](QSqlDatabase db) {
                                           ownConnection = db.isOpen() && db.connectionName() != mainName
                                                           && QThread::currentThread() != qApp->thread();
                                           // An open connection could still be unusable in this
                                           // thread, so a real query is run on it.
                                           QSqlQuery q(db);
                                           ownConnection = ownConnection && q.exec("SELECT COUNT(*) FROM CATEGORIES");
                                           // The 20 second limit keeps the test from hanging when
                                           // the cancel does not arrive. With the click at about
                                           // 900 ms the loop should end long before it.
                                           while (!control.isCancelled() && clock.elapsed() < 20000)
                                               QThread::msleep(10);
                                           sawCancel = control.isCancelled();
                                       });
        QVERIFY(shown);
        QVERIFY(ownConnection);
        // Stays false if the loop ended through the time limit, so a lost cancel fails here.
        QVERIFY(sawCancel);
        QVERIFY(clock.elapsed() < 20000);
        // The window is gone once the work is.
        QVERIFY(!owner.findChild<QProgressDialog *>() || !owner.findChild<QProgressDialog *>()->isVisible());
    }

    // Work that ends by itself is not told it was cancelled when the
    // window closes after it.
    void finishedWorkIsNotCancelled()
    {
        QWidget owner;
        DatabaseBackup::Control control;
        bool ran = false;
        BackupWindows::runWithProgress(&owner, "Quick", DataSource::main().databaseName(), 0, control,
                                       [&](QSqlDatabase db) { ran = db.isOpen(); });
        QVERIFY(ran);
        QVERIFY(!control.isCancelled());
    }

    // At start: the day's backup written, or its failure told once that day.
    void automaticBackupAtStart()
    {
        QCoreApplication::setOrganizationName("Ledgrove");
        QCoreApplication::setApplicationName("Mercanta");
        Session session;
        session.programDir = m_dir;
        const QString folder = TestEnv::rootDir() + "/auto-start";
        // Cleared first, so that a backup left by an earlier run cannot satisfy the check below.
        // The start therefore has to make the folder as well as the file.
        QDir(folder).removeRecursively();
        QVERIFY(settings::AutomaticBackupFolder.write(folder));
        QWidget owner;
        {
            // Each start gets a responder in a scope of its own, so the texts counted belong to
            // that start alone.
            ModalResponder responder;
            BackupWindows::automaticAtStart(session, &owner);
            QCOMPARE(responder.texts(), QStringList());
        }
        QVERIFY(QFileInfo::exists(folder + "/" + DatabaseBackup::fileNameFor(QDate::currentDate())));

        // A file in the folder's place: told once, not at the next start that day.
        const QString blocked = TestEnv::rootDir() + "/auto-blocked";
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A path below a plain file cannot become a folder, which makes the backup fail on
        // purpose.
        QVERIFY(settings::AutomaticBackupFolder.write(blocked + "/inside"));
        // Without this, a mark left from an earlier failure on the same day would silence the
        // first message.
        settings::AutomaticBackupFailureTold.remove();
        {
            ModalResponder responder;
            BackupWindows::automaticAtStart(session, &owner);
            QCOMPARE(responder.texts().size(), 1);
            QVERIFY2(responder.texts().first().contains("automatic backup could not be made"),
                     qPrintable(responder.texts().first()));
        }
        {
            ModalResponder responder;
            // Same folder, same failure: the mark left by the start before keeps this one quiet.
            BackupWindows::automaticAtStart(session, &owner);
            QCOMPARE(responder.texts(), QStringList());
        }
    }

    // The question names what the backup holds.
    void questionNamesTheBackup()
    {
        DatabaseBackup::Facts facts;
        facts.company = "Orchard & Co";
        facts.documents = 1234;
        facts.written = QDateTime(QDate(2026, 3, 31), QTime(18, 5));
        const QString q = BackupWindows::restoreQuestion("/media/stick/b.mdb", facts, "/home/u/Mercanta Backups");
        // The ampersand must come through as it is, neither doubled nor turned into an HTML
        // entity.
        QVERIFY2(q.contains("Company: Orchard & Co"), qPrintable(q));
        QVERIFY2(q.contains("/media/stick/b.mdb"), qPrintable(q));
        // The thousands separator follows the locale, so a comma, a dot and no separator are all
        // accepted.
        QVERIFY2(q.contains("1,234 documents") || q.contains("1234 documents") || q.contains("1.234 documents"),
                 qPrintable(q));
        // The order and form of day and month depend on the locale; the year is the part that can
        // be checked.
        QVERIFY2(q.contains("2026"), qPrintable(q));
        QVERIFY2(q.contains("kept first as a backup in \"/home/u/Mercanta Backups\""), qPrintable(q));
    }
};

MERCANTA_TEST_MAIN(tst_BackupWindows)

#include "tst_backupwindows.moc"
