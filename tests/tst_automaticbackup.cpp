/*
 * Checks the automatic backup made when the program starts: where it goes, how many are kept, when
 * one is due and how a failure is told. Each test begins with init, which clears the settings,
 * opens a new program directory as the main database and names a backup folder that does not exist
 * yet. The tests pass runIfDue a date of their own, so several days can be played through in one
 * run. State carries from call to call through the stored settings and the files in the folder.
 */
#include "common/automaticbackup.h"
#include "common/settings.h"
#include "data/datasource.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace mercanta;
using namespace mercanta::test;
using Result = AutomaticBackup::Outcome::Result;

// The day's backup at start: once a day, the newest few kept, a failure told
// once a day and never silently dropped.
class tst_AutomaticBackup : public QObject
{
    Q_OBJECT

    QString m_dir;
    QString m_folder;

    // A failed QVERIFY here returns only from this helper: the test is marked as failed, but its
    // caller goes on.
    static void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void init()
    {
        DataSource::closeAll();
        TestEnv::resetSettings();
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        m_folder = TestEnv::rootDir() + "/auto";
        // Backups left by an earlier test would change what is due and what is pruned.
        QDir(m_folder).removeRecursively();
        QVERIFY(settings::AutomaticBackupFolder.write(m_folder));
    }
    void cleanup() { DataSource::closeAll(); }

    // With nothing stored, the default lies under the home folder, which the sandbox has moved. A
    // stored count of 0 is read as 1, so at least one backup stays.
    void folderDefaultsToTheDocumentsFolder()
    {
        settings::AutomaticBackupFolder.remove();
        QCOMPARE(AutomaticBackup::folder(), QDir::homePath() + "/Documents/Mercanta Backups");
        QCOMPARE(AutomaticBackup::kept(), 10);
        QVERIFY(settings::AutomaticBackupsKept.write(0));
        QCOMPARE(AutomaticBackup::kept(), 1);
    }

    // The options dialog's choice: the default stays unstored (so it follows
    // the documents folder), a folder that cannot serve stores nothing.
    void choiceIsStoredOrRefused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("stored"); // "-" none
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("says");
        const QString root = TestEnv::rootDir();
        QTest::newRow("empty is the default") << "" << 5 << "-" << 5 << "";
        // The trailing slash must not make this a different folder: it still counts as the default
        // and is not stored.
        QTest::newRow("the default itself") << QDir::homePath() + "/Documents/Mercanta Backups/" << 7 << "-" << 7 << "";
        QTest::newRow("a folder made") << root + "/chosen/deeper" << 3 << root + "/chosen/deeper" << 3 << "";
        QTest::newRow("count beyond the range") << root + "/chosen" << 5000 << root + "/chosen"
                                                << AutomaticBackup::MaximumKept << "";
        // A refused choice leaves the old state whole. The 10 is the default count, since the 3 of
        // this row must not be stored either.
        QTest::newRow("relative") << "backups" << 3 << "UNCHANGED" << 10 << "is not a full path";
        QTest::newRow("a file in the way") << root + "/plainfile/sub" << 3 << "UNCHANGED" << 10 << "cannot be made";
    }
    void choiceIsStoredOrRefused()
    {
        QFETCH(QString, folder);
        QFETCH(int, count);
        QFETCH(QString, stored);
        QFETCH(int, kept);
        QFETCH(QString, says);
        touch(TestEnv::rootDir() + "/plainfile");
        settings::AutomaticBackupsKept.remove();
        const QString problem = AutomaticBackup::storeChoice(folder, count);
        QVERIFY2(says.isEmpty() ? problem.isEmpty() : problem.contains(says), qPrintable(problem));
        if (stored == "UNCHANGED")
            QCOMPARE(settings::AutomaticBackupFolder.read(), m_folder);
        else if (stored == "-")
            QVERIFY(!settings::AutomaticBackupFolder.isStored());
        else
            QCOMPARE(settings::AutomaticBackupFolder.read(), stored);
        QCOMPARE(AutomaticBackup::kept(), kept);
        if (!says.isEmpty())
            QVERIFY(!settings::AutomaticBackupsKept.isStored());
    }

    void oncePerDayKeepingTheNewest()
    {
        // Three are kept and three dated backups are present: today's makes four, so 2026-01-01
        // goes. The before-restore file is older still, but neither it nor mine.mdb counts.
        QVERIFY(settings::AutomaticBackupsKept.write(3));
        QVERIFY(QDir().mkpath(m_folder));
        // Older automatic backups, and files of the user's and of restores that are never pruned.
        for (const char *name : {"Mercanta-2026-01-01.mdb", "Mercanta-2026-01-02.mdb", "Mercanta-2026-01-03.mdb",
                                 "Mercanta-2025-12-31-before-restore.mdb", "mine.mdb"})
            touch(m_folder + "/" + name);
        const QDate today(2026, 1, 4);
        const AutomaticBackup::Outcome first = AutomaticBackup::runIfDue(DataSource::main(), today);
        QCOMPARE(first.result, Result::Done);
        QCOMPARE(first.file, m_folder + "/Mercanta-2026-01-04.mdb");
        QCOMPARE(first.removed, QStringList{m_folder + "/Mercanta-2026-01-01.mdb"});
        // Comparing the whole listing also catches stray files left beside the backup.
        QCOMPARE(QDir(m_folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Mercanta-2025-12-31-before-restore.mdb", "Mercanta-2026-01-02.mdb",
                              "Mercanta-2026-01-03.mdb", "Mercanta-2026-01-04.mdb", "mine.mdb"}));
        QCOMPARE(DatabaseBackup::examine(first.file).verdict, DatabaseBackup::Verdict::Usable);
        // A second start the same day makes none.
        QCOMPARE(AutomaticBackup::runIfDue(DataSource::main(), today).result, Result::NotDue);
    }

    void failureIsToldOnceADay()
    {
        // A file where the folder should be.
        touch(m_folder);
        const QDate today(2026, 2, 1);
        const AutomaticBackup::Outcome first = AutomaticBackup::runIfDue(DataSource::main(), today);
        QCOMPARE(first.result, Result::Failed);
        QVERIFY(first.tell);
        QVERIFY2(first.message.contains("could not be made") && first.message.contains(m_folder),
                 qPrintable(first.message));
        // On the same date the result is still Failed, but tell is false, so the user does not
        // hear of it twice.
        const AutomaticBackup::Outcome again = AutomaticBackup::runIfDue(DataSource::main(), today);
        QCOMPARE(again.result, Result::Failed);
        QVERIFY(!again.tell);
        // The next day's failure is told again; a success clears the mark.
        QVERIFY(AutomaticBackup::runIfDue(DataSource::main(), today.addDays(1)).tell);
        // The failure on 2 February does not use up that day: with the blocking file gone, the
        // same date gives a backup.
        QFile::remove(m_folder);
        QCOMPARE(AutomaticBackup::runIfDue(DataSource::main(), today.addDays(1)).result, Result::Done);
        QVERIFY(!settings::AutomaticBackupFailureTold.isStored());
    }
};

// setUpProcess comes first so that the application starts with the sandbox's environment. The
// names are set before the tests run, because Qt builds its default settings paths from them.
int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Ledgrove");
    QCoreApplication::setApplicationName("Mercanta");
    tst_AutomaticBackup tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_automaticbackup.moc"
