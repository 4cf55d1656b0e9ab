/*
 * Tests how the program opens its database: which files it accepts, which it refuses and with what
 * message, and that refused or merely viewed files keep their bytes. The tests prepare a file in a
 * new folder, pass the folder to DataSource::openMain and compare status, message and what is left
 * on disk. Seeding uses plain QODBC connections under names of their own, so the program's opening
 * steps do not run. Two tests start this executable again with "--fill" or "--open". Connection
 * handles must be gone before closeAll() or removeDatabase(), hence the many inner blocks.
 */
#include "data/cleanclose.h"
#include "data/databasefile.h"
#include "data/datasource.h"
#include "data/datasql.h"
#include "data/schemaupgrade.h"
#include "support/databasefiles.h"
#include "support/sqlhelpers.h"
#include "support/driverconnects.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>
#include <QtEndian>
#include <cstdio>
#include <QTextStream>

#include <unistd.h>

using namespace mercanta;
using mercanta::test::TestEnv;
using mercanta::test::fileHash;
using mercanta::test::exec;
using mercanta::test::scalar;

// Kept for the child modes: QCoreApplication takes argc by reference and needs both to outlive it.
static int argc_for_child = 0;
static char **argv_for_child = nullptr;

namespace {

// The engine's files beside the database.
QStringList sideFiles(const QString &dir)
{
    // The first pattern finds SQLite's "-wal", "-shm" and "-journal" files, the second anything
    // named after the database with a further ending. Folders count too, so a directory left
    // behind is noticed.
    return QDir(dir).entryList({"Mercanta.mdb-*", "Mercanta.mdb.*"}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // True only when every byte was accepted; a short write counts as a failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes a file or folder unwritable for as long as it lives; for the
// super-user, whom permissions do not stop, with the immutable attribute.
class ReadOnly
{
public:
    explicit ReadOnly(const QString &path) : m_path(path)
    {
        // Root passes permission checks, so only the immutable attribute stops it. Where chattr is
        // missing or the file system does not support it, m_ok stays false.
        if (::geteuid() == 0)
            m_ok = QProcess::execute("chattr", {"+i", m_path}) == 0;
        else
            m_ok = QFile::setPermissions(m_path, QFile::permissions(m_path)
                                                     & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup
                                                         | QFile::WriteOther));
    }
    ~ReadOnly()
    {
        // Undone the same way it was set, so the folder can be removed and the file written again.
        // Only the owner's write permission comes back, not those of group and others.
        if (::geteuid() == 0)
            QProcess::execute("chattr", {"-i", m_path});
        else
            QFile::setPermissions(m_path, QFile::permissions(m_path) | QFile::WriteOwner);
    }
    // Asks the program's own check as well, so a test goes on only when the program too sees the
    // path as unwritable.
    bool ok() const { return m_ok && !DatabaseFile::isWritable(m_path); }

private:
    QString m_path;
    bool m_ok = false;
};

QString newDirNamed(const QString &name)
{
    static int counter = 0;
    // The counter gives each call a parent folder of its own, so the last part of the path can be
    // exactly the name under test.
    const QString dir = TestEnv::rootDir() + QStringLiteral("/named%1/").arg(++counter) + name;
    QDir().mkpath(dir);
    return dir;
}

// A foreign SQLite file, made by the driver without any of our options.
bool makeForeignDatabase(const QString &path)
{
    bool ok = false;
    {
        // The inner block destroys db before removeDatabase(); Qt warns about a connection still
        // in use if a handle is alive.
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "foreign");
        db.setDatabaseName("DRIVER=SQLite3;Database=" + path);
        ok = db.open() && exec(db, "CREATE TABLE FOO(a)");
        db.close();
    }
    QSqlDatabase::removeDatabase("foreign");
    return ok;
}

// A delivered database with enough rows to span many pages.
QString bigDatabase()
{
    const QString dir = TestEnv::newProgramDir();
    {
        QSqlDatabase db = DataSource::openMain(dir).connection;
        QSqlQuery q(db);
        q.prepare("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (?, 'AA', ?)");
        // 400 descriptions of 40 equal letters, beginning with forty times "b" for code 1. The
        // rows push the file past the ten pages that the zeroed-page case needs.
        for (int i = 1; i <= 400; ++i) {
            q.addBindValue(i);
            q.addBindValue(QString(40, QLatin1Char('a' + i % 26)));
            q.exec();
        }
    }
    // Closing comes before the path is returned, as callers read the file's bytes directly and
    // would miss rows still waiting in the log.
    DataSource::closeAll();
    return dir + "/Mercanta.mdb";
}

// Opening the program directory is refused with the status and a message
// naming the file and the reason, and leaves the file and its folder as
// they were.
void expectRefusedUntouched(const QString &dir, const QString &path, int status, const QString &reason)
{
    // A failed check here returns from this function and not from the test, so callers put the
    // call last.
    QVERIFY(sideFiles(dir).isEmpty());
    const QByteArray before = fileHash(path);
    const qint64 size = QFileInfo(path).size();

    const auto out = DataSource::openMain(dir);
    QCOMPARE(int(out.status), status);
    QVERIFY2(out.message.contains(path), qPrintable(out.message));
    QVERIFY2(out.message.contains(reason), qPrintable(out.message));
    QVERIFY(!out.connection.isOpen());
    // Closed before the second hash, so that anything written while closing would be caught as
    // well.
    DataSource::closeAll();
    QCOMPARE(QFileInfo(path).size(), size);
    QCOMPARE(fileHash(path), before);
    QCOMPARE(sideFiles(dir), QStringList());
}

} // namespace

class tst_DatabaseFile : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test, also after a failed one, so no connection to an old folder reaches
    // the next test.
    void cleanup() { DataSource::closeAll(); }

    // Any folder a user can make holds a working program.
    void programFoldersWithAnyName_data()
    {
        QTest::addColumn<QString>("name");
        // Semicolons and braces have a meaning in ODBC connection strings, "%", "?" and "#" in
        // URLs, and line breaks in settings files; a path pasted in unescaped would break at one
        // of them.
        QTest::newRow("semicolon") << "semi;colon";
        QTest::newRow("braces") << "{braced}";
        QTest::newRow("closing brace") << "close}brace";
        QTest::newRow("non-ASCII letters") << "épicerie 日本";
        QTest::newRow("URL characters") << "per%cent 20?q=1#x";
        QTest::newRow("leading blank and equals") << " a=b";
        QTest::newRow("backslash and quotes") << "back\\slash 'single' \"double\"";
        QTest::newRow("line break and tab") << "two\nlines\tand tab";
    }
    void programFoldersWithAnyName()
    {
        QFETCH(QString, name);
        TestEnv::resetOdbcIni();
        const QString dir = newDirNamed(name);
        QVERIFY(QFile::copy(TestEnv::deliveredDatabase(), dir + "/Mercanta.mdb"));
        // QFile::copy takes over the permissions of the delivered file, which may be read-only;
        // the program must be able to write this one.
        QFile::setPermissions(dir + "/Mercanta.mdb", QFile::ReadOwner | QFile::WriteOwner);
        {
            const auto out = DataSource::openMain(dir);
            QVERIFY2(out.status == DataSource::Status::Ok, qPrintable(out.message));
            QVERIFY(exec(out.connection, "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1, 'AA', 'Soap')"));
            QSqlError err;
            // A second connection has to cope with the same folder name, and it must reach the
            // same file: it sees the row the main one inserted.
            QSqlDatabase priv = DataSource::openPrivateConnection(dir, &err);
            QVERIFY2(priv.isOpen(), qPrintable(err.text()));
            QCOMPARE(scalar(priv, "SELECT Description FROM PRODUCTS WHERE Code = 1").toString(), QStringLiteral("Soap"));
        }
        DataSource::closeAll();
        // The file in that folder is the one written, and a second start opens it again.
        QVERIFY(sideFiles(dir).isEmpty());
        const auto again = DataSource::openMain(dir);
        QVERIFY2(again.status == DataSource::Status::Ok, qPrintable(again.message));
        QCOMPARE(scalar(again.connection, "SELECT COUNT(*) FROM PRODUCTS").toInt(), 1);
    }

    // Files that are not a usable Mercanta database are refused before
    // anything writes to them.
    void refusedFilesStayByteForByte_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << "empty" << int(DataSource::Status::Damaged) << "is empty";
        // The two refusals differ: plain text was never a database, while an empty or zeroed file
        // is treated as one that was lost.
        QTest::newRow("text") << "text" << int(DataSource::Status::NotADatabase) << "not a Mercanta database";
        QTest::newRow("zeroed") << "zeroed" << int(DataSource::Status::Damaged) << "damaged";
        QTest::newRow("truncated") << "truncated" << int(DataSource::Status::Damaged) << "damaged";
        QTest::newRow("page zeroed inside") << "page zeroed" << int(DataSource::Status::Damaged) << "damaged";
        QTest::newRow("foreign SQLite file") << "foreign" << int(DataSource::Status::NotADatabase)
                                             << "not a Mercanta database";
        QTest::newRow("newer schema") << "newer" << int(DataSource::Status::TooNew) << "newer version";
    }
    void refusedFilesStayByteForByte()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, reason);
        // With false the folder comes without a database; QFile::copy below would fail if one were
        // there.
        const QString dir = TestEnv::newProgramDir(false);
        const QString path = dir + "/Mercanta.mdb";
        if (kind == "empty") {
            QVERIFY(writeFile(path, {}));
        } else if (kind == "text") {
            QVERIFY(writeFile(path, "this is not a database file, just text"));
        } else if (kind == "zeroed") {
            // As long as a real database, so only the content tells that it is ruined.
            QVERIFY(writeFile(path, QByteArray(QFileInfo(bigDatabase()).size(), '\0')));
        } else if (kind == "truncated") {
            // Keeps the first two pages of 4,096 bytes. The header survives and still names the
            // former number of pages.
            QVERIFY(writeFile(path, readFile(bigDatabase()).left(8192)));
        } else if (kind == "page zeroed") {
            QByteArray bytes = readFile(bigDatabase());
            QVERIFY(bytes.size() > 10 * 4096);
            // Blanks bytes 16,384 to 20,479, the fifth page. Header and file size still agree, so
            // the damage shows only when the pages themselves are checked.
            bytes.replace(4 * 4096, 4096, QByteArray(4096, '\0'));
            QVERIFY(writeFile(path, bytes));
        } else if (kind == "foreign") {
            QVERIFY(makeForeignDatabase(path));
        } else if (kind == "newer") {
            QVERIFY(QFile::copy(TestEnv::deliveredDatabase(), path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "seed");
                db.setDatabaseName("DRIVER=SQLite3;Database=" + path);
                QVERIFY(db.open());
                // One version above what this program knows, which is the smallest step that must
                // be refused.
                QVERIFY(exec(db, datasql::writeVersion(datasql::schemaVersion() + 1)));
                db.close();
            }
            QSqlDatabase::removeDatabase("seed");
        }
        expectRefusedUntouched(dir, path, status, reason);
    }

    // The header tells the journal mode and the schema version without the
    // engine: the delivered file as made, and once the program has opened it.
    void headerGivesModeAndVersion()
    {
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        int stored = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "version");
            db.setDatabaseName("DRIVER=SQLite3;Database=" + path);
            QVERIFY(db.open());
            // The journal mode is stored in the file, so this makes sure the first inspection
            // meets one that is not in WAL mode.
            QVERIFY(exec(db, "PRAGMA journal_mode = DELETE"));
            // The engine's own answer is what the reading of the bare header is measured against.
            stored = scalar(db, "PRAGMA user_version").toInt();
            db.close();
        }
        QSqlDatabase::removeDatabase("version");
        DatabaseFile::Facts facts = DatabaseFile::inspect(path);
        QCOMPARE(facts.kind, DatabaseFile::Kind::Sqlite);
        QVERIFY(!facts.walMode);
        QCOMPARE(facts.userVersion, stored);
        QVERIFY(DataSource::openMain(dir).status == DataSource::Status::Ok);
        DataSource::closeAll();
        // Opening by the program has switched the file to WAL mode and brought it to the current
        // schema version, and both can be read after it is closed.
        facts = DatabaseFile::inspect(path);
        QVERIFY(facts.walMode);
        QCOMPARE(facts.userVersion, datasql::schemaVersion());
    }

    // A file just as the program closed it is opened with the main
    // connection alone; one it cannot vouch for is inspected first.
    void cleanlyClosedFileOpensWithOneConnection()
    {
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        QVERIFY(DataSource::openMain(dir).status == DataSource::Status::Ok);
        DataSource::closeAll();
        QVERIFY(CleanClose::recorded(path));
        // The counter runs on over the whole process, so only the difference around one opening
        // says something.
        int before = test::driverConnects();
        auto out = DataSource::openMain(dir);
        QVERIFY2(out.status == DataSource::Status::Ok, qPrintable(out.message));
        QCOMPARE(test::driverConnects() - before, 1);
        QVERIFY(!out.wholeFileChecked);
        QVERIFY(exec(out.connection, "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1, 'AA', 'Soap')"));
        // Drops the handle to the connection before closeAll() removes it.
        out = {};
        DataSource::closeAll();
        // Takes away the record of the clean close while the file stays the same. The opening then
        // needs a second connection to inspect the file, and reports that all of it was checked.
        CleanClose::forget(path);
        before = test::driverConnects();
        out = DataSource::openMain(dir);
        QVERIFY2(out.status == DataSource::Status::Ok, qPrintable(out.message));
        QCOMPARE(test::driverConnects() - before, 2);
        QVERIFY(out.wholeFileChecked);
        QCOMPARE(scalar(out.connection, "SELECT Description FROM PRODUCTS WHERE Code = 1").toString(),
                 QStringLiteral("Soap"));
    }

    // Files the program closed cleanly and that were then changed to be
    // refused without their size or time giving it away: still refused, and
    // left byte for byte.
    void refusedFilesWithAFittingRecordStayByteForByte_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("newer schema") << "newer" << int(DataSource::Status::TooNew) << "newer version";
        QTest::newRow("someone else's tables") << "foreign" << int(DataSource::Status::NotADatabase)
                                               << "not a Mercanta database";
    }
    void refusedFilesWithAFittingRecordStayByteForByte()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, reason);
        // The newer case starts from a delivered database, the foreign one from an empty folder in
        // which its file is made.
        const QString dir = TestEnv::newProgramDir(kind == "newer");
        const QString path = dir + "/Mercanta.mdb";
        if (kind == "newer") {
            QVERIFY(DataSource::openMain(dir).status == DataSource::Status::Ok);
            DataSource::closeAll();
        } else {
            QVERIFY(makeForeignDatabase(path));
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "seed");
            db.setDatabaseName("DRIVER=SQLite3;Database=" + path);
            QVERIFY(db.open());
            QVERIFY(exec(db, "PRAGMA journal_mode = WAL"));
            // The foreign file gets exactly the current version, so only its tables can give it
            // away; the other keeps the right tables and differs by its version.
            QVERIFY(exec(db, datasql::writeVersion(datasql::schemaVersion() + (kind == "newer" ? 1 : 0))));
            db.close();
        }
        QSqlDatabase::removeDatabase("seed");
        // Recorded after the changes, so the record fits the file as it now is and raises no doubt
        // about it.
        QVERIFY(CleanClose::record(path));
        const DatabaseFile::Facts facts = DatabaseFile::inspect(path);
        // Confirms the setting: WAL mode and no log left to replay, as after a clean close.
        QVERIFY(facts.walMode && !facts.hotLog);
        expectRefusedUntouched(dir, path, status, reason);
    }

    // A crash while a commit was being copied from the log into the file
    // leaves the file shorter than its new header says; the log completes it,
    // so that file is not damaged.
    void fileCutOffMidCopyIsCompletedFromTheLog()
    {
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        const qint64 sizeBefore = QFileInfo(path).size();
        // A program that commits many pages and dies before copying them.
        QProcess fill;
        fill.start(QCoreApplication::applicationFilePath(), {"--fill", dir});
        QVERIFY(fill.waitForFinished(60000));
        QCOMPARE(fill.exitCode(), 0);
        // The size has not changed, so the 2,000 products are in the log and not yet in the file.
        QCOMPARE(QFileInfo(path).size(), sizeBefore);
        const QByteArray log = readFile(path + "-wal");
        // A WAL file begins with a header of 32 bytes; anything beyond that is frames. The page
        // size stands in it at offset 8, most significant byte first.
        QVERIFY(log.size() > 32);
        // The copy had begun: page 1, the header, is already the new one.
        const int pageSize = int(qFromBigEndian<quint32>(log.constData() + 8));
        QByteArray newest;
        // Each frame is a header of 24 bytes, starting with the page number, followed by the page.
        // With pages of 4,096 bytes the frames begin at 32, 4,152 and so on. Later frames replace
        // earlier ones, so the last copy of page 1 is kept.
        for (qsizetype at = 32; at + 24 + pageSize <= log.size(); at += 24 + pageSize) {
            if (qFromBigEndian<quint32>(log.constData() + at) == 1)
                newest = log.mid(at + 24, pageSize);
        }
        QCOMPARE(newest.size(), pageSize);
        QByteArray bytes = readFile(path);
        bytes.replace(0, pageSize, newest);
        QVERIFY(writeFile(path, bytes));
        // Offset 28 of the database header holds the size in pages. Multiplied by the page size it
        // must exceed the real length, or the file would not look cut off.
        QVERIFY(qint64(qFromBigEndian<quint32>(newest.constData() + 28)) * pageSize > QFileInfo(path).size());

        const auto out = DataSource::openMain(dir);
        QVERIFY2(out.status == DataSource::Status::Ok, qPrintable(out.message));
        QCOMPARE(scalar(out.connection, "SELECT COUNT(*) FROM PRODUCTS").toInt(), 2000);
        QCOMPARE(scalar(out.connection, "PRAGMA quick_check").toString(), QStringLiteral("ok"));
    }

    void damagedFilePointsToTheBackupCopy()
    {
        const QString dir = TestEnv::newProgramDir(false);
        const QString path = dir + "/Mercanta.mdb";
        // The first two pages of a larger database, damaged in the same way as the truncated file
        // above.
        QVERIFY(writeFile(path, readFile(bigDatabase()).left(8192)));
        // Without a copy beside it, the user is sent to their own.
        auto out = DataSource::openMain(dir);
        QCOMPARE(out.status, DataSource::Status::Damaged);
        QVERIFY2(out.message.contains("backup copy"), qPrintable(out.message));
        // With the copy an upgrade left, that copy is named.
        QVERIFY(QFile::copy(TestEnv::deliveredDatabase(), SchemaUpgrade::backupPath(path, 0)));
        // The damaged file is the same as before; only the copy beside it makes the message
        // change.
        out = DataSource::openMain(dir);
        QCOMPARE(out.status, DataSource::Status::Damaged);
        QVERIFY2(out.message.contains(SchemaUpgrade::backupPath(path, 0)), qPrintable(out.message));
    }

    // A usable database that cannot be written: said so, and it can be
    // opened for viewing only, without a change to it.
    void readOnlyPlacesOfferViewing_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only folder") << true << "read-only folder";
        QTest::newRow("read-only file") << false << "file is read-only";
    }
    void readOnlyPlacesOfferViewing()
    {
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        {
            QSqlDatabase db = DataSource::openMain(dir).connection;
            QVERIFY(exec(db, "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1, 'AA', 'Soap')"));
        }
        DataSource::closeAll();
        // Hashed after closing, when the log has been taken into the file, so the later comparison
        // covers the viewing alone.
        const QByteArray before = fileHash(path);
        // Lives until the test returns, at whichever check that is, and then makes the place
        // writable again.
        ReadOnly guard(folder ? dir : path);
        QVERIFY(guard.ok());

        auto out = DataSource::openMain(dir);
        QCOMPARE(out.status, DataSource::Status::ReadOnly);
        QVERIFY2(out.message.contains(reason), qPrintable(out.message));
        QVERIFY2(out.message.contains(folder ? dir : path), qPrintable(out.message));
        QVERIFY(!out.connection.isOpen());

        // The same folder opens once viewing is asked for; the refusal above left nothing behind
        // that would hinder it.
        out = DataSource::openMain(dir, DataSource::Access::ViewOnly);
        QVERIFY2(out.status == DataSource::Status::Ok, qPrintable(out.message));
        QCOMPARE(scalar(out.connection, "SELECT Description FROM PRODUCTS WHERE Code = 1").toString(),
                 QStringLiteral("Soap"));
        QSqlError err;
        // The private connection must follow the view-only opening without being told, since its
        // call has no argument for it.
        QSqlDatabase priv = DataSource::openPrivateConnection(dir, &err);
        QVERIFY2(priv.isOpen(), qPrintable(err.text()));
        QCOMPARE(scalar(priv, "SELECT COUNT(*) FROM CATEGORIES").toInt(), 18);
        QSqlQuery q(out.connection);
        // A write has to fail in the engine, not just be left out by the program's windows.
        QVERIFY(!q.exec("UPDATE PRODUCTS SET Description = 'x' WHERE Code = 1"));
        // The query and both handles are released first, as closeAll() cannot fully close a
        // connection that is still in use.
        q = QSqlQuery();
        out.connection = priv = QSqlDatabase();
        DataSource::closeAll();
        QCOMPARE(fileHash(path), before);
        QCOMPARE(sideFiles(dir), QStringList());
    }

    // The user's ODBC file cannot take the data source: the file and the
    // reason are named.
    void odbcFileProblemsAreNamed_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("reason");
        QTest::newRow("garbage") << "garbage" << "cannot be read as an ODBC settings file";
        QTest::newRow("a folder") << "folder" << "is a folder";
        QTest::newRow("read-only") << "read-only" << "is read-only";
    }
    void odbcFileProblemsAreNamed()
    {
        QFETCH(QString, problem);
        QFETCH(QString, reason);
        const QString ini = TestEnv::odbcIniPath();
        // A pointer, because only the read-only case needs the guard and it has to end before the
        // file is reset.
        std::unique_ptr<ReadOnly> guard;
        if (problem == "garbage") {
            QByteArray junk;
            // Gives bytes from 1 to 251 in the same order on every run, for instance 1 and then
            // 139, and no zero byte among them.
            for (int i = 0; i < 4096; ++i)
                junk.append(char((i * 7919) % 251 + 1));
            QVERIFY(TestEnv::writeOdbcIni(junk));
        } else if (problem == "folder") {
            TestEnv::resetOdbcIni();
            // Puts a folder where the settings file should be, so it can be neither read nor
            // written as a file.
            QVERIFY(QDir().mkpath(ini));
        } else {
            QVERIFY(TestEnv::writeOdbcIni("[Other]\nDriver=SQLite3\n"));
            guard = std::make_unique<ReadOnly>(ini);
            QVERIFY(guard->ok());
        }
        // A folder has no content to hash; an empty value on both sides keeps the comparison below
        // valid.
        const QByteArray before = problem == "folder" ? QByteArray() : fileHash(ini);
        const QString dir = TestEnv::newProgramDir();
        const auto out = DataSource::openMain(dir);
        guard.reset();
        QCOMPARE(out.status, DataSource::Status::NotRegistered);
        QVERIFY2(out.message.contains(ini), qPrintable(out.message));
        QVERIFY2(out.message.contains(reason), qPrintable(out.message));
        // The user's file is theirs: left as it was.
        QCOMPARE(problem == "folder" ? QByteArray() : fileHash(ini), before);
        // The next test needs an ODBC file that can be used again.
        TestEnv::resetOdbcIni();
    }

    // An entry left with a driver that is not ours is put right, and the
    // same start goes on.
    void wrongDriverIsRepairedInTheSameStart_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("unknown name") << "NoSuchDriver";
        QTest::newRow("the older SQLite driver") << "SQLite";
        QTest::newRow("missing library") << "/nonexistent/libnothing.so";
    }
    void wrongDriverIsRepairedInTheSameStart()
    {
        QFETCH(QString, driver);
        // The entry carries the right name but a wrong driver and a database path that does not
        // exist.
        QVERIFY(TestEnv::writeOdbcIni("[mdbMercanta]\nDriver=" + driver.toUtf8()
                                      + "\nDescription=old\nDatabase=/nowhere/Mercanta.mdb\n"));
        const QString dir = TestEnv::newProgramDir();
        // A start of its own: the driver manager has read nothing yet.
        QProcess start;
        start.start(QCoreApplication::applicationFilePath(), {"--open", dir});
        QVERIFY(start.waitForFinished(60000));
        const QString said = QString::fromUtf8(start.readAllStandardOutput());
        QCOMPARE(start.exitCode(), 0);
        // 18 is the number of categories in a delivered database, so the child has read real data
        // and not merely connected.
        QVERIFY2(said.startsWith("Ok 18"), qPrintable(said));
        // Read from disk after the child has ended, which shows that the repair was saved and did
        // not just help that one start.
        QSettings settings(TestEnv::odbcIniPath(), QSettings::IniFormat);
        QCOMPARE(settings.value("mdbMercanta/Driver").toString(), QStringLiteral("SQLite3"));
    }
};

// "--open <dir>": one start's opening in a fresh process inside the parent's
// sandbox; prints "Ok" and the number of categories, or the message.
static int openInThisProcess(const QString &dir)
{
    QCoreApplication app(argc_for_child, argv_for_child);
    const auto out = DataSource::openMain(dir);
    QTextStream said(stdout);
    if (out.status != DataSource::Status::Ok) {
        // Status and message go to the output the parent prints when its check fails; endl also
        // flushes them.
        said << "Failed " << int(out.status) << ": " << out.message << Qt::endl;
        return 1;
    }
    said << "Ok " << scalar(out.connection, "SELECT COUNT(*) FROM CATEGORIES").toInt() << Qt::endl;
    return 0;
}

// "--fill <dir>": commits 2,000 products without copying them into the file,
// then ends as a crash would, leaving them in the log.
static int fillAndDie(const QString &dir)
{
    QCoreApplication app(argc_for_child, argv_for_child);
    QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "fill");
    db.setDatabaseName("DRIVER=SQLite3;Database=" + dir + "/Mercanta.mdb;NoCreat=1;JournalMode=WAL");
    // Without automatic checkpoints SQLite leaves committed pages in the log. The single
    // transaction makes all rows one commit.
    if (!db.open() || !exec(db, "PRAGMA wal_autocheckpoint = 0") || !db.transaction())
        return 1;
    QSqlQuery q(db);
    q.prepare("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (?, 'AA', ?)");
    // Any failure returns a code from 1 to 3, which the parent's check for 0 reports; success
    // leaves through _exit(0) below.
    for (int i = 1; i <= 2000; ++i) {
        q.addBindValue(i);
        q.addBindValue(QString(45, QLatin1Char('a' + i % 26)));
        if (!q.exec())
            return 2;
    }
    if (!db.commit())
        return 3;
    std::fflush(stdout);
    ::_exit(0); // no close: the pages stay in the log
}

int main(int argc, char **argv)
{
    // Both child modes come before setUpProcess(), so a child works in the sandbox it inherits and
    // does not set up another.
    if (argc == 3 && qstrcmp(argv[1], "--fill") == 0) {
        argc_for_child = argc;
        argv_for_child = argv;
        return fillAndDie(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && qstrcmp(argv[1], "--open") == 0) {
        argc_for_child = argc;
        argv_for_child = argv;
        return openInThisProcess(QString::fromLocal8Bit(argv[2]));
    }
    mercanta::test::TestEnv::setUpProcess();
    QApplication app(argc, argv);
    tst_DatabaseFile tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_databasefile.moc"
