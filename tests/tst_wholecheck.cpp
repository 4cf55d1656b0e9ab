#include "data/backgroundcheck.h"
#include "data/cleanclose.h"
#include "data/datasource.h"
#include "data/datasql.h"
#include "data/schemaupgrade.h"
#include "support/databasefiles.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QRegularExpression>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace mercanta;
using namespace mercanta::test;

Q_DECLARE_METATYPE(std::optional<mercanta::CleanClose::FileState>)

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder whose database spans many pages of products, closed cleanly.
QString manyPages()
{
    const QString dir = TestEnv::newProgramDir();
    {
        QSqlDatabase db = DataSource::openMain(dir).connection;
        QSqlQuery q(db);
        exec(db, "BEGIN");
        q.prepare("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (?, 'AA', ?)");
        for (int i = 1; i <= 2000; ++i) {
            q.addBindValue(i);
            q.addBindValue(QString(40, QLatin1Char('a' + i % 26)));
            q.exec();
        }
        exec(db, "COMMIT");
    }
    DataSource::closeAll();
    return dir;
}

// Damage the file as a failing disk would: one page of products zeroed,
// the file's size and time of change left as they were.
bool damageQuietly(const QString &path)
{
    const QDateTime modified = QFileInfo(path).lastModified();
    QByteArray bytes = readFile(path);
    const int pageSize = 4096;
    const qsizetype pages = bytes.size() / pageSize;
    if (pages < 20)
        return false;
    bytes.replace((pages - 3) * pageSize, pageSize, QByteArray(pageSize, '\0'));
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.write(bytes) != bytes.size())
        return false;
    return f.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace

class tst_WholeCheck : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { DataSource::closeAll(); }

    void wholeCheckAtStart_data()
    {
        using S = CleanClose::FileState;
        QTest::addColumn<std::optional<S>>("recorded");
        QTest::addColumn<bool>("logLeft");
        QTest::addColumn<bool>("whole");
        const S now{8192, 1700000000000};
        QTest::newRow("as left at a clean close") << std::optional<S>(now) << false << false;
        QTest::newRow("no record: a crash, or a file never opened here") << std::optional<S>() << false << true;
        QTest::newRow("size changed since") << std::optional<S>(S{4096, now.modified}) << false << true;
        QTest::newRow("written since") << std::optional<S>(S{now.size, now.modified - 1}) << false << true;
        QTest::newRow("a crash's log beside it") << std::optional<S>(now) << true << true;
    }
    void wholeCheckAtStart()
    {
        QFETCH(std::optional<CleanClose::FileState>, recorded);
        QFETCH(bool, logLeft);
        QFETCH(bool, whole);
        QCOMPARE(CleanClose::wholeCheckNeeded(recorded, CleanClose::FileState{8192, 1700000000000}, logLeft), whole);
    }

    // The whole file is read at the first start on a file and after an
    // unclean end, never at the start after a clean close.
    void soundFileIsReadWhollyOnlyWhenNotLeftCleanly()
    {
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        int before = DataSource::wholeFileChecks();
        QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);
        QCOMPARE(DataSource::wholeFileChecks(), before + 1);
        // While open, no record stands for the file.
        QVERIFY(!CleanClose::recorded(path));
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1, 'AA', 'Soap')"));
        DataSource::closeAll();
        QCOMPARE(CleanClose::recorded(path), CleanClose::stateOf(path));
        // The record lives outside the program folder.
        QVERIFY(!CleanClose::recordPath(path).startsWith(dir));
        QCOMPARE(QDir(dir).entryList({"Mercanta.mdb?*"}, QDir::Files), QStringList());

        before = DataSource::wholeFileChecks();
        QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);
        QCOMPARE(DataSource::wholeFileChecks(), before);

        // The program ends without its closing sequence.
        for (const QString &name : QSqlDatabase::connectionNames()) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        before = DataSource::wholeFileChecks();
        QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);
        QCOMPARE(DataSource::wholeFileChecks(), before + 1);
        QCOMPARE(scalar("SELECT Description FROM PRODUCTS WHERE Code = 1").toString(), QStringLiteral("Soap"));

        // Viewing only: nothing is recorded, and the record stays as it was.
        DataSource::closeAll();
        const auto stamp = CleanClose::recorded(path);
        QVERIFY(stamp);
        before = DataSource::wholeFileChecks();
        QCOMPARE(DataSource::openMain(dir, DataSource::Access::ViewOnly).status, DataSource::Status::Ok);
        QCOMPARE(DataSource::wholeFileChecks(), before);
        DataSource::closeAll();
        QCOMPARE(CleanClose::recorded(path), stamp);
    }

    // A file whose damage the quick start cannot see: the check after the
    // start names it and the way out, writes nothing, and the next start
    // refuses the file.
    void damageFoundLaterIsReportedAndRefusedNextTime()
    {
        const QString dir = manyPages();
        const QString path = dir + "/Mercanta.mdb";
        QVERIFY(damageQuietly(path));
        QCOMPARE(CleanClose::recorded(path), CleanClose::stateOf(path));
        const QByteArray hash = fileHash(path);

        QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);

        BackgroundCheck check;
        QSignalSpy damaged(&check, &BackgroundCheck::damaged);
        QSignalSpy finished(&check, &BackgroundCheck::finished);
        QThread *signalledOn = nullptr;
        connect(&check, &BackgroundCheck::damaged, this, [&signalledOn] { signalledOn = QThread::currentThread(); });
        check.start(dir);
        QVERIFY(finished.wait(20000));
        QCOMPARE(damaged.count(), 1);
        QCOMPARE(signalledOn, QThread::currentThread());
        QCOMPARE(check.result().result, DataSource::WholeCheck::Result::Damaged);
        const QString message = damaged.at(0).at(0).toString();
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        // What the engine found: the failing read, or the first page the check names.
        QVERIFY2(message.contains(QRegularExpression(
                     "is damaged: (database disk image is malformed|Page [0-9]+: [^\n]+)\\.")),
                 qPrintable(message));
        QVERIFY2(message.contains("restore the file from a backup"), qPrintable(message));
        QVERIFY2(message.contains("Nothing was written to it"), qPrintable(message));

        DataSource::closeAll();
        QCOMPARE(fileHash(path), hash);
        QVERIFY(!CleanClose::recorded(path));
        const auto again = DataSource::openMain(dir);
        QCOMPARE(again.status, DataSource::Status::Damaged);
        QVERIFY2(again.message.contains("damaged"), qPrintable(again.message));
        DataSource::closeAll();
        QCOMPARE(fileHash(path), hash);
    }

    // The check reads beside a save that is under way, and neither waits for
    // the other.
    void checkLeavesSavesFree()
    {
        const QString dir = manyPages();
        QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);
        QVERIFY(exec(datasql::beginWrite(Backend::File).constFirst()));
        QVERIFY(exec("UPDATE PRODUCTS SET Description = 'Changed' WHERE Code = 5"));
        const auto result = DataSource::checkWholeFile(dir);
        QCOMPARE(result.result, DataSource::WholeCheck::Result::Sound);
        QVERIFY(exec(datasql::commitWrite()));
        QCOMPARE(scalar("SELECT Description FROM PRODUCTS WHERE Code = 5").toString(), QStringLiteral("Changed"));
        // And a sound file gives no message.
        BackgroundCheck check;
        QSignalSpy damaged(&check, &BackgroundCheck::damaged);
        QSignalSpy finished(&check, &BackgroundCheck::finished);
        check.start(dir);
        QVERIFY(exec("UPDATE PRODUCTS SET Description = 'Again' WHERE Code = 5"));
        QVERIFY(finished.wait(20000));
        QCOMPARE(damaged.count(), 0);
        QCOMPARE(check.result().result, DataSource::WholeCheck::Result::Sound);
    }

    // Before an upgrade copies the file, every page is read, even of a file
    // left cleanly.
    void olderFileIsReadWhollyBeforeItsUpgrade()
    {
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        // The first release's file: every step of the upgrade is still to run.
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(MERCANTA_FIRST_RELEASE_DB), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(CleanClose::record(path));
        const int before = DataSource::wholeFileChecks();
        const auto out = DataSource::openMain(dir);
        QVERIFY2(out.status == DataSource::Status::Ok, qPrintable(out.message));
        QCOMPARE(DataSource::wholeFileChecks(), before + 1);
        QCOMPARE(SchemaUpgrade::version(out.connection), datasql::schemaVersion());
    }
};

MERCANTA_TEST_MAIN(tst_WholeCheck)
#include "tst_wholecheck.moc"
