/*
 * Checks, with Qt Test, how the program opens its database and stores into it, on two back ends:
 * an SQLite file in the program's folder and a PostgreSQL server, both reached through ODBC. Tests
 * mostly follow one path: a fresh program directory from TestEnv, an open through DataSource, then
 * checks on the returned status, message and connection. Records, transactions and the catalogue
 * are tested over that same connection. The connections and the ODBC entry are shared by the whole
 * process, so handles are dropped and closeAll() runs before a database is opened anew.
 */
#include "data/catalogue.h"
#include "data/datasource.h"
#include "data/datasql.h"
#include "data/dbtransaction.h"
#include "data/editablerecord.h"
#include "data/schemaupgrade.h"
#include "support/databasefiles.h"
#include "support/outsidelock.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace mercanta;
using mercanta::test::TestEnv;

// The file's own ways (its locks, its log, its registration, its path) and
// the server's (its entry, logins, set-up): each runs on its back end.
#define FILE_ONLY()                                                                                              \
    do {                                                                                                         \
        if (TestEnv::isServer())                                                                                 \
            QSKIP("the database file's own behaviour");                                                          \
    } while (false)
// QSKIP returns from the function it stands in, so these macros belong directly in the body of a
// test, before its first real step; in a helper they would end only the helper. The do/while
// wrapper makes each use one statement that takes a semicolon.
#define SERVER_ONLY()                                                                                            \
    do {                                                                                                         \
        if (!TestEnv::isServer())                                                                                \
            QSKIP("the server's own behaviour: runs as tst_datasource_server");                                  \
    } while (false)
using mercanta::test::fileHash;
using mercanta::test::exec;
using mercanta::test::scalar;

namespace {

// Counts the tables in the public schema, or gives -1 when the database cannot be opened, so that
// a failed connection is not mistaken for an empty database. It logs in as mercanta by its own
// driver string and not by the registered entry: information_schema lists only what the login has
// rights to, and some tests register a login without any.
int serverTables(const QString &database)
{
    int n = -1;
    {
        // The handle lives in an inner block because removeDatabase() wants no QSqlDatabase left
        // that still refers to the connection. Removing it also frees the name "tables" for the
        // next call.
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "tables");
        db.setDatabaseName(QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=%1;Database=%2;Username=mercanta")
                               .arg(TestEnv::serverSocketDir(), database));
        if (db.open())
            n = scalar(db, "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'public'").toInt();
        db.close();
    }
    QSqlDatabase::removeDatabase("tables");
    return n;
}

// A login of this test program that must give a password ("pwseats").
QString seatRole()
{
    // Roles belong to the whole server and not to one database, so the process id in the name
    // keeps two test runs on one server apart. Within a run the role is made once: the IF NOT
    // EXISTS lets several tests and data rows ask for it. An empty name means the server refused.
    const QString name = QStringLiteral("mt%1_seat").arg(QCoreApplication::applicationPid());
    if (!TestEnv::serverAdmin(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = "
                                             "'%1') THEN CREATE ROLE %1 LOGIN PASSWORD 'Seat-pw-123' IN ROLE "
                                             "pwseats; END IF; END$$")
                                  .arg(name)))
        return {};
    return name;
}

// GRANT ON ALL TABLES reaches the tables that exist at that moment, and those of the connected
// database only. It therefore has to run inside the database under test, after its tables are
// made.
bool grantAll(const QString &database, const QString &role)
{
    return TestEnv::serverAdmin(
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(role),
        database);
}

// Writes one line in libpq's form host:port:database:user:password with the first three left open,
// for example "*:*:*:mt4711_seat:Seat-pw-123". The file is made anew each time, so an earlier
// password does not stay in it.
bool writePassFile(const QString &path, const QString &user, const QString &password)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("*:*:*:%1:%2\n").arg(user, password).toUtf8());
    f.close();
    // libpq ignores a password file that the group or others may read, so without these
    // permissions the login would fail as if there were no password.
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// A socket where a server would listen that takes the connection and never
// answers; the descriptor, to be closed by the caller.
int silentServer(const QString &folder)
{
    QDir().mkpath(folder);
    // libpq treats a host that is a folder as the place of a Unix socket and looks there for this
    // name, which ends in the port; 5432 is the default one.
    const QByteArray path = QFile::encodeName(folder + "/.s.PGSQL.5432");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The >= keeps one byte for the ending zero, which is already there because the address was
    // zeroed when it was declared.
    if (fd < 0 || size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // No accept() is needed: once the socket listens, the kernel completes a client's connect by
    // itself. The client then sends its greeting and waits for a reply, which is the hang the test
    // wants.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared. A slot named like a
// test with _data at its end fills that test's rows, and the test then runs once for each row.
class tst_DataSource : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test and after each data row, also when a check has failed and left the test
    // early. The next one thus starts without a main connection of the one before.
    void cleanup() { DataSource::closeAll(); }

    // Another program holds the file in exclusive locking mode: the open
    // (start-up's and the report mode's) waits a few seconds at most, says
    // the database is busy, as the saves do, and changes nothing; once the
    // lock is gone the same file opens.
    void anOutsideLockIsReportedBusy_data()
    {
        QTest::addColumn<bool>("firstRelease");
        QTest::newRow("current database") << false;
        QTest::newRow("database to be upgraded") << true;
    }
    void anOutsideLockIsReportedBusy()
    {
        FILE_ONLY();
        QFETCH(bool, firstRelease);
        if (test::OutsideLock::shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        // The second row starts from a database of the first release, whose open has an upgrade to
        // do. The lock must be met and reported the same way there as in a current file.
        const QString dir = firstRelease ? test::programDirWith(QStringLiteral(MERCANTA_FIRST_RELEASE_DB))
                                         : TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        // Taken before the lock and compared after it, so that a single byte written by the
        // refused open would show.
        const QByteArray before = fileHash(path);
        {
            test::OutsideLock lock;
            QVERIFY(lock.take(path));
            QElapsedTimer clock;
            clock.start();
            const auto out = DataSource::openMain(dir);
            // The time is read right after the open, so the checks below do not count towards the
            // limit of 6000 ms.
            const qint64 waited = clock.elapsed();
            QCOMPARE(out.status, DataSource::Status::Busy);
            QCOMPARE(out.message, DataSource::busyMessage(path));
            QVERIFY2(out.message.contains(EditableRecord::busyReason()), qPrintable(out.message));
            // The busy answer may not speak of bringing the file up to date, not even in the row
            // where an upgrade is due.
            QVERIFY2(!out.message.contains("up to date"), qPrintable(out.message));
            QVERIFY(!out.connection.isOpen());
            QVERIFY(!DataSource::main().isOpen());
            QVERIFY2(waited < 6000, qPrintable(QString::number(waited)));
            // Shows that the lock was in force during the whole open, so the busy answer did not
            // come from a lock that had already gone.
            QVERIFY(lock.isHeld());
            DataSource::closeAll();
        }
        QCOMPARE(fileHash(path), before);
        // The upgrade row may not leave a backup copy behind either, since nothing was upgraded.
        QVERIFY(QDir(dir).entryList({"*.bak-*"}).isEmpty());
        const auto again = DataSource::openMain(dir);
        QCOMPARE(again.status, DataSource::Status::Ok);
    }

    // Another program writing to a current file, as a second copy of the
    // program meets the first one's open document, does not keep it from
    // opening: readers of the log do not wait for writers.
    void anOutsideWriterLeavesTheOpenAlone()
    {
        FILE_ONLY();
        if (test::OutsideLock::shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        test::OutsideLock lock;
        QVERIFY(lock.take(path, test::OutsideLock::Kind::Write));
        QElapsedTimer clock;
        clock.start();
        const auto out = DataSource::openMain(dir);
        QVERIFY2(out.status == DataSource::Status::Ok, qPrintable(out.message));
        // A limit well under the few seconds an open waits for a locked file: it tells an open
        // that did not wait from one that waited and then got through. The lock is checked once
        // more at the end, so the writer really was there all the time.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(scalar(out.connection, "SELECT COUNT(*) FROM CATEGORIES").toInt(), 18);
        QVERIFY(lock.isHeld());
    }

    // The program's connections write the log beside the file, whatever
    // journal the file was left with.
    void readWriteOpenPutsTheFileInWalMode()
    {
        FILE_ONLY();
        if (test::OutsideLock::shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        // The journal mode is kept in the file itself, so this change by the shell outlasts the
        // shell's own connection. The open that follows meets a file that is not in WAL mode and
        // has to switch it.
        QCOMPARE(QProcess::execute(test::OutsideLock::shell(), {path, "PRAGMA journal_mode = DELETE;"}), 0);
        const auto out = DataSource::openMain(dir);
        QCOMPARE(out.status, DataSource::Status::Ok);
        QCOMPARE(scalar(out.connection, "PRAGMA journal_mode").toString(), QStringLiteral("wal"));
    }

    void registersUnknownDataSourceSilently()
    {
        FILE_ONLY();
        TestEnv::resetOdbcIni();
        const QString dir = TestEnv::newProgramDir();
        const auto out = DataSource::openMain(dir);
        QCOMPARE(out.status, DataSource::Status::Ok);
        QVERIFY(out.connection.isOpen());
        // QSettings reads the ODBC entry as "section/key": "mdbMercanta/Driver" is the Driver line
        // under [mdbMercanta]. A separate reader shows what really reached the disk.
        QSettings ini(TestEnv::odbcIniPath(), QSettings::IniFormat);
        QCOMPARE(ini.value("mdbMercanta/Driver").toString(), QStringLiteral("SQLite3"));
        QCOMPARE(ini.value("mdbMercanta/Description").toString(), QStringLiteral("Mercanta Distribution Database"));
        QCOMPARE(ini.value("mdbMercanta/Database").toString(), dir + "/Mercanta.mdb");
        // A second start finds it registered and opens another program directory's file.
        DataSource::closeAll();
        const QString other = TestEnv::newProgramDir();
        const auto again = DataSource::openMain(other);
        QCOMPARE(again.status, DataSource::Status::Ok);
        QCOMPARE(scalar(again.connection, "SELECT COUNT(*) FROM CATEGORIES").toInt(), 18);
    }

    void badFilesEndWithMessageAndAreNotTouched_data()
    {
        QTest::addColumn<QString>("content"); // empty: no file at all
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QString() << int(DataSource::Status::Unreachable) << "does not exist";
        QTest::newRow("not a database") << "this is not a database file, just text"
                                        << int(DataSource::Status::NotADatabase) << "not a Mercanta database";
    }
    // Each row opens a path that holds no database and expects a message with the full path and
    // the reason. The file must come out as it went in: absent if it was absent, byte for byte the
    // same if it was there.
    void badFilesEndWithMessageAndAreNotTouched()
    {
        FILE_ONLY();
        QFETCH(QString, content);
        QFETCH(int, status);
        QFETCH(QString, reason);
        const QString dir = TestEnv::newProgramDir(false);
        const QString path = dir + "/Mercanta.mdb";
        if (!content.isEmpty()) {
            // The file object ends with this block, which closes it and flushes the text before
            // the hash is taken.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        }
        const QByteArray before = fileHash(path);
        const auto out = DataSource::openMain(dir);
        QCOMPARE(int(out.status), status);
        QVERIFY2(out.message.contains(path), qPrintable(out.message));
        QVERIFY2(out.message.contains(reason), qPrintable(out.message));
        // The hash alone would not say whether a missing file was created, so its existence is
        // checked as well. A log beside it would be a trace of an SQLite connection that had gone
        // on to use the file.
        QCOMPARE(QFile::exists(path), !content.isEmpty());
        QCOMPARE(fileHash(path), before);
        QCOMPARE(QFile::exists(path + "-wal"), false);
    }

    void unreachableMessageNamesReason()
    {
        FILE_ONLY();
        const QString dir = TestEnv::newProgramDir(false);
        // The second argument is empty here, so the reason can only come from looking at the path:
        // the first one exists but is a folder, the second is a name that is not there.
        QVERIFY(DataSource::unreachableMessage(dir, {}).contains("folder"));
        QVERIFY(DataSource::unreachableMessage(dir + "/x.mdb", {}).contains("does not exist"));
    }

    void connectTextKeepsPathWhole()
    {
        FILE_ONLY();
        // The folder need not exist, as only text is built. Its name holds the characters that
        // could break the connect text: a semicolon ends an attribute, braces quote a value, and
        // the percent sign is the escape character itself.
        const QString dir = QStringLiteral("/tmp/a;b {c} é%");
        const QString text = DataSource::connectText(dir);
        QVERIFY(text.startsWith("mdbMercanta;UID=;PWD=;DATABASE=file:"));
        // One attribute, whose escaped bytes give the path back.
        const QString attribute = text.section(';', 3, 3);
        // Field 3, counted from 0, follows the data source name, UID= and PWD=. If the semicolon
        // in the folder's name were not escaped, the field would stop at "/tmp/a" and the path
        // decoded from it would be too short. The 14 cut off below is the length of
        // "DATABASE=file:".
        QVERIFY2(attribute.startsWith("DATABASE=file:"), qPrintable(text));
        QCOMPARE(QFile::decodeName(QByteArray::fromPercentEncoding(attribute.mid(14).toLatin1())),
                 dir + "/Mercanta.mdb");
        // These driver options switch the foreign keys on and keep a missing file from being
        // created as an empty one. The tests on refused deletes and on a missing file rest on
        // them.
        QVERIFY(text.contains("FKSupport=1") && text.contains("NoCreat=1"));
    }

    // The entry the program registered for this file lets the connections
    // name the driver; an entry changed by hand, or written for another
    // file, is used as the data source it is, its options honoured.
    void theProgramsOwnEntryConnectsByDriver_data()
    {
        QTest::addColumn<QString>("entry"); // %1: the file's path; empty: as the program registers it
        QTest::addColumn<bool>("byDriver");
        QTest::addColumn<int>("synchronous");
        QTest::newRow("registered by the program") << QString() << true << 1;
        // Only the Description differs from what the program would register, and that does not
        // make the entry a foreign one. An added option does, as the next row shows, and so does
        // another file's path.
        QTest::newRow("written the same by hand")
            << "[mdbMercanta]\nDriver=SQLite3\nDescription=Mine\nDatabase=%1\n" << true << 1;
        QTest::newRow("an option added by hand")
            << "[mdbMercanta]\nDriver=SQLite3\nDatabase=%1\nSyncPragma=FULL\n" << false << 2;
        QTest::newRow("another program folder's entry")
            << "[mdbMercanta]\nDriver=SQLite3\nDatabase=%1-elsewhere\n" << false << 1;
    }
    void theProgramsOwnEntryConnectsByDriver()
    {
        FILE_ONLY();
        QFETCH(QString, entry);
        QFETCH(bool, byDriver);
        QFETCH(int, synchronous);
        // The directory comes first because the entry has to name its file: the %1 in the row's
        // text becomes this path.
        const QString dir = TestEnv::newProgramDir();
        if (entry.isEmpty())
            TestEnv::resetOdbcIni();
        else
            QVERIFY(TestEnv::writeOdbcIni(entry.arg(dir + "/Mercanta.mdb").toUtf8()));
        const auto out = DataSource::openMain(dir);
        QVERIFY2(out.status == DataSource::Status::Ok, qPrintable(out.message));
        const QString prefix = byDriver ? "DRIVER={SQLite3};" : "mdbMercanta;";
        QVERIFY2(out.connection.databaseName().startsWith(prefix), qPrintable(out.connection.databaseName()));
        // The connect text, the main connection and the private one must all choose the same way
        // of connecting. If they differed, an option set by hand would hold for some connections
        // and not for others.
        QVERIFY(DataSource::connectText(dir).startsWith(prefix));
        QCOMPARE(scalar(out.connection, "PRAGMA synchronous").toInt(), synchronous);
        QCOMPARE(scalar(out.connection, "PRAGMA foreign_keys").toInt(), 1);
        QSqlError err;
        QSqlDatabase priv = DataSource::openPrivateConnection(dir, &err);
        QVERIFY2(priv.isOpen(), qPrintable(err.text()));
        QVERIFY(priv.databaseName().startsWith(prefix));
        QCOMPARE(DataSource::backendOf(priv), Backend::File);
        // Written through the private connection and read through the main one, which proves that
        // both reached the same file whatever the entry names.
        QVERIFY(exec(priv, "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1, 'AA', 'Soap')"));
        QCOMPARE(scalar(out.connection, "SELECT Description FROM PRODUCTS WHERE Code = 1").toString(),
                 QStringLiteral("Soap"));
        // The entry stays where the program keeps it.
        QSettings ini(TestEnv::odbcIniPath(), QSettings::IniFormat);
        QCOMPARE(ini.value("mdbMercanta/Driver").toString(), QStringLiteral("SQLite3"));
        priv = QSqlDatabase();
    }

    void foreignKeysCascadeAndRefuse()
    {
        const auto out = DataSource::openMain(TestEnv::newProgramDir());
        QSqlDatabase db = out.connection;
        QVERIFY(exec(db, "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1, 'AA', 'Soap')"));
        QVERIFY(exec(db, "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (2, 'AB', 'Polish')"));
        // The recipient's number is given by the database and is 1 in a new one. The next two rows
        // build on that: transaction 1 names recipient 1, and its only line holds product 2, while
        // product 1 stays unused.
        QVERIFY(exec(db, "INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'O''Brien & Sons')"));
        QVERIFY(exec(db, "INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient) VALUES (1, 1, 1)"));
        QVERIFY(exec(db, "INSERT INTO TRXITEMS (TrxID, Code) VALUES (1, 2)"));
        // Unused product's category: the product goes with it.
        QVERIFY(exec(db, "DELETE FROM CATEGORIES WHERE ID = 'AA'"));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM PRODUCTS WHERE Code = 1").toInt(), 0);
        // A product on a transaction line, and its category, are refused.
        QSqlQuery q(db);
        QVERIFY(!q.exec("DELETE FROM PRODUCTS WHERE Code = 2"));
        // Deleting the category would take product 2 along, but the transaction line holds that
        // product. The whole statement must fail, so the product is still counted below.
        QVERIFY(!q.exec("DELETE FROM CATEGORIES WHERE ID = 'AB'"));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM PRODUCTS WHERE Code = 2").toInt(), 1);
        // A recipient named on a transaction is refused too.
        QVERIFY(!q.exec("DELETE FROM CATEGORIES WHERE ID = 'CA'"));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM RECIPIENTS").toInt(), 1);
        // Duplicate product code.
        QVERIFY(!q.exec("INSERT INTO PRODUCTS (Code, Category) VALUES (2, 'AC')"));
    }

    // One connection holds an open transaction while the other reads. The main connection must
    // neither wait nor see the new row: it counts 0 products before the commit and 1 after it.
    void readerAndWriterAtOnce()
    {
        const QString dir = TestEnv::newProgramDir();
        QSqlDatabase main = DataSource::openMain(dir).connection;
        QSqlError err;
        QSqlDatabase priv = DataSource::openPrivateConnection(dir, &err);
        QVERIFY2(priv.isOpen(), qPrintable(err.text()));
        QVERIFY(priv.transaction());
        QVERIFY(exec(priv, "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (7, 'AC', 'Shake')"));
        // The main connection still reads, and does not see the uncommitted row.
        QCOMPARE(scalar(main, "SELECT COUNT(*) FROM PRODUCTS").toInt(), 0);
        QCOMPARE(scalar(main, "SELECT COUNT(*) FROM CATEGORIES").toInt(), 18);
        QVERIFY(priv.commit());
        QCOMPARE(scalar(main, "SELECT COUNT(*) FROM PRODUCTS").toInt(), 1);
    }

    // Users back up by copying Mercanta.mdb alone: after each commit it must
    // hold the work, also while another connection reads beside the writer.
    void databaseFileAloneHoldsEveryCommit()
    {
        FILE_ONLY();
        const QString dir = TestEnv::newProgramDir();
        const QString path = dir + "/Mercanta.mdb";
        QSqlDatabase main = DataSource::openMain(dir).connection;
        QSqlError err;
        QSqlDatabase reader = DataSource::openPrivateConnection(dir, &err);
        QVERIFY2(reader.isOpen(), qPrintable(err.text()));
        // The reader has really read before the first write, so the commits below are made beside
        // a connection that is in use and not merely open.
        QCOMPARE(scalar(reader, "SELECT COUNT(*) FROM CATEGORIES").toInt(), 18);

        // Does what a user's backup does: copies the database file without its log into another
        // folder and runs the query there. A commit that was only in the log would be missing from
        // the count. A failed copy gives -1 and a copy that does not open -2, so neither can pass
        // for the expected 1.
        auto copiedCount = [&](const QString &sql) {
            const QString copyDir = TestEnv::newProgramDir(false);
            // QFile::copy() does not overwrite, so the target name has to be free.
            QFile::remove(copyDir + "/Mercanta.mdb");
            if (!QFile::copy(path, copyDir + "/Mercanta.mdb"))
                return -1;
            QSqlDatabase copy = QSqlDatabase::addDatabase("QODBC", "copy");
            copy.setDatabaseName("DRIVER=SQLite3;Database=" + copyDir + "/Mercanta.mdb;NoCreat=1");
            const int n = copy.open() ? scalar(copy, sql).toInt() : -2;
            // Close, drop the handle, then remove: in this order the name "copy" is free again for
            // the next call.
            copy.close();
            copy = QSqlDatabase();
            QSqlDatabase::removeDatabase("copy");
            return n;
        };
        // An autocommitted statement, a save through a record, a transaction.
        QVERIFY(exec(main, "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1, 'AA', 'Soap')"));
        QCOMPARE(copiedCount("SELECT COUNT(*) FROM PRODUCTS WHERE Code = 1"), 1);
        EditableRecord rec(main, "RECIPIENTS", "Code", true);
        rec.startNew();
        rec.setValue("Category", "CA");
        rec.setValue("Company", "Acme");
        QCOMPARE(rec.save(), EditableRecord::SaveResult::Saved);
        QCOMPARE(copiedCount("SELECT COUNT(*) FROM RECIPIENTS WHERE Company = 'Acme'"), 1);
        QSqlDatabase writer = DataSource::openPrivateConnection(dir, &err);
        QVERIFY(writer.transaction());
        QVERIFY(exec(writer, "UPDATE PRODUCTS SET Description = 'Bar soap' WHERE Code = 1"));
        // The main connection still reads the old text while the writer's transaction is open, so
        // the new text found in the copy below can only come from the commit.
        QCOMPARE(scalar(main, "SELECT Description FROM PRODUCTS WHERE Code = 1").toString(), QStringLiteral("Soap"));
        QVERIFY(writer.commit());
        QCOMPARE(copiedCount("SELECT COUNT(*) FROM PRODUCTS WHERE Description = 'Bar soap'"), 1);
        QCOMPARE(scalar(reader, "SELECT Description FROM PRODUCTS WHERE Code = 1").toString(),
                 QStringLiteral("Bar soap"));

        // A clean close leaves the file alone beside nothing.
        main = reader = writer = QSqlDatabase();
        DataSource::closeAll();
        QVERIFY(!QFile::exists(path + "-wal"));
        QVERIFY(!QFile::exists(path + "-shm"));
    }

    // Asks for the columns as the table defines them. The names are compared with their capitals,
    // which matters on the server, where PostgreSQL folds unquoted names to lower case:
    // "ReOrderLvl" must not come back as "reorderlvl".
    void catalogueGivesDefinitionOrderAndMoney()
    {
        QSqlDatabase db = DataSource::openMain(TestEnv::newProgramDir()).connection;
        const auto cols = Catalogue::columns(db, "Products");
        // This check also guards the loop below: it leaves the test when the count is not 24, so
        // the index cannot run past the end of the list.
        QCOMPARE(cols.size(), 24);
        const QStringList expected = {"Code", "Category", "Description", "CaseLot", "CSRP", "CBV", "CPV", "CDP",
                                      "CMP", "SRP", "BV", "PV", "DP", "MP", "OnHand", "ReOrderLvl", "ReOrderQty",
                                      "Maximum", "OnOrder", "Reserved", "HTD", "YTD", "MTD", "Status"};
        for (int i = 0; i < 24; ++i)
            QCOMPARE(cols[i].name, expected[i]);
        QCOMPARE(cols[0].odbcType, OdbcType::Integer);
        QCOMPARE(cols[2].odbcType, OdbcType::VarChar);
        QCOMPARE(cols[2].size, 50);
        QCOMPARE(cols[4].odbcType, OdbcType::Numeric); // CSRP: money
        QVERIFY(cols[4].isMoney());
        QCOMPARE(cols[6].odbcType, OdbcType::Double); // CPV: a plain number
        const auto recipients = Catalogue::columns(db, "Recipients");
        QCOMPARE(recipients.size(), 18);
        QCOMPARE(recipients[2].name, QStringLiteral("Company"));
        QVERIFY(Catalogue::columns(db, "NoSuchTable").isEmpty());
    }

    void companyNameWithApostropheFound()
    {
        QSqlDatabase db = DataSource::openMain(TestEnv::newProgramDir()).connection;
        // The last argument says that the database gives the key. With true the number can be read
        // from key() after the save; with false, as for products, the caller sets the code as an
        // ordinary value.
        EditableRecord rec(db, "SYSTEMINFO", "ID", true);
        rec.startNew();
        // The name is passed as it is, without doubled apostrophes, both here and in the search
        // below. Quoting is the record's task and not the caller's.
        rec.setValue("CompanyName", QStringLiteral("O'Neil's Naturals"));
        QCOMPARE(rec.save(), EditableRecord::SaveResult::Saved);
        QCOMPARE(rec.key().toInt(), 1);
        // A second record starts without the first one's values, so what it finds was read from
        // the database.
        EditableRecord again(db, "SYSTEMINFO", "ID", true);
        QVERIFY(again.fetchWhere("CompanyName", QStringLiteral("O'Neil's Naturals")));
        QCOMPARE(again.value("NEXTINVOICE").toInt(), 1); // column default
    }

    void editableRecordRefusesChangedRow()
    {
        const QString dir = TestEnv::newProgramDir();
        QSqlDatabase db = DataSource::openMain(dir).connection;
        QVERIFY(exec(db, "INSERT INTO PRODUCTS (Code, Category, Description, SRP) VALUES (10, 'AA', 'Lotion', 12.5)"));
        EditableRecord rec(db, "PRODUCTS", "Code", false);
        QVERIFY(rec.fetch(10));
        QCOMPARE(rec.value("Description").toString(), QStringLiteral("Lotion"));
        QVERIFY(!rec.isModified());
        rec.setValue("Description", QStringLiteral("Body Lotion"));
        QVERIFY(rec.isModified());

        // Another connection changes the row meanwhile.
        QSqlError err;
        QSqlDatabase other = DataSource::openPrivateConnection(dir, &err);
        // The other connection changes the price and not the description being edited. The save is
        // refused all the same, because the row is no longer the one that was fetched.
        QVERIFY(exec(other, "UPDATE PRODUCTS SET SRP = 13 WHERE Code = 10"));
        QCOMPARE(rec.save(), EditableRecord::SaveResult::Changed);
        QCOMPARE(scalar(db, "SELECT Description FROM PRODUCTS WHERE Code = 10").toString(), QStringLiteral("Lotion"));
        QCOMPARE(rec.value("Description").toString(), QStringLiteral("Body Lotion")); // typed text kept

        // Read again: the save goes through and becomes the new base.
        QVERIFY(rec.fetch(10));
        rec.setValue("Description", QStringLiteral("Body Lotion"));
        // The row still has to be found by its old code 10 while the new code 11 is written. After
        // the save the record goes by the new code.
        rec.setValue("Code", 11); // the code itself may change
        QCOMPARE(rec.save(), EditableRecord::SaveResult::Saved);
        QCOMPARE(scalar(db, "SELECT Description FROM PRODUCTS WHERE Code = 11").toString(),
                 QStringLiteral("Body Lotion"));
        // There is no fetch() between the two saves. This one works only if the first save left
        // the record with the stored row, code 11 included, as its new base.
        rec.setValue("CaseLot", 6);
        QCOMPARE(rec.save(), EditableRecord::SaveResult::Saved);

        // Deleted meanwhile.
        QVERIFY(exec(other, "DELETE FROM PRODUCTS WHERE Code = 11"));
        // A row that is gone is told apart from one that was changed, so the caller can say which
        // of the two happened.
        rec.setValue("CaseLot", 12);
        QCOMPARE(rec.save(), EditableRecord::SaveResult::Deleted);
    }

    void editableRecordInsertRefusedLeavesNothing()
    {
        QSqlDatabase db = DataSource::openMain(TestEnv::newProgramDir()).connection;
        QVERIFY(exec(db, "INSERT INTO PRODUCTS (Code, Category) VALUES (5, 'AA')"));
        EditableRecord rec(db, "PRODUCTS", "Code", false);
        rec.startNew();
        // Code 5 is taken. The category differs from the stored row's, so the refusal comes from
        // the key while the other values are acceptable.
        rec.setValue("Code", 5);
        rec.setValue("Category", "AB");
        rec.setValue("Description", "Duplicate");
        QCOMPARE(rec.save(), EditableRecord::SaveResult::Refused);
        QVERIFY(rec.lastError().isValid());
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM PRODUCTS").toInt(), 1);
        // The connection is usable afterwards (no transaction left open).
        QVERIFY(exec(db, "INSERT INTO PRODUCTS (Code, Category) VALUES (6, 'AA')"));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM PRODUCTS").toInt(), 2);

        EditableRecord recipient(db, "RECIPIENTS", "Code", true);
        recipient.startNew();
        recipient.setValue("Category", "CB");
        // Backslash, braces and quotes have a meaning in SQL or ODBC text, and the umlauts need
        // the right encoding. The name is read back at the end of the test and must be the same
        // character for character.
        recipient.setValue("Company", QStringLiteral("Ünïcode \\ {brace} \"quote\""));
        QCOMPARE(recipient.save(), EditableRecord::SaveResult::Saved);
        QCOMPARE(recipient.key().toInt(), 1);
        // An automatic key is always the database's, even when one was set beforehand.
        EditableRecord second(db, "RECIPIENTS", "Code", true);
        second.startNew();
        second.setValue("Category", "CB");
        // Code 1 belongs to the recipient saved above. If the value set here were used, the insert
        // would collide; it is passed over and the database gives 2.
        second.setValue("Code", 1);
        QCOMPARE(second.save(), EditableRecord::SaveResult::Saved);
        QCOMPARE(second.key().toInt(), 2);
        QCOMPARE(scalar(db, "SELECT Company FROM RECIPIENTS WHERE Code = 1").toString(),
                 QStringLiteral("Ünïcode \\ {brace} \"quote\""));
    }

    // The spellings that differ between the back ends give the same rows:
    // a caseless order, and the month of a date.
    void dialectSpellingsAgree()
    {
        QSqlDatabase db = DataSource::openMain(TestEnv::newProgramDir()).connection;
        QVERIFY(exec(db, "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1, 'AA', 'cherry'), "
                         "(2, 'AA', 'Banana'), (3, 'AA', 'apple'), (4, 'AA', 'Apricot')"));
        // A plain comparison of bytes puts capitals first and would give Apricot, Banana, apple,
        // cherry. The caseless order is apple, Apricot, Banana, cherry on both back ends.
        QStringList order;
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT Description FROM PRODUCTS ORDER BY " + datasql::caseless("Description")));
        while (q.next())
            order << q.value(0).toString();
        QCOMPARE(order, (QStringList{"apple", "Apricot", "Banana", "cherry"}));
        QVERIFY(exec(db, "INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'Acme')"));
        QSqlQuery add(db);
        QVERIFY(add.prepare("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxDate, TrxRecipient) VALUES (?, 1, ?, 1)"));
        add.addBindValue(1);
        // The last day of a month is chosen on purpose: a date moved on by one day on its way
        // through the driver would give 2024-04 instead of 2024-03.
        add.addBindValue(QDate(2024, 3, 31));
        QVERIFY2(add.exec(), qPrintable(add.lastError().text()));
        QCOMPARE(scalar(db, "SELECT " + datasql::monthOfDate("TrxDate") + " FROM TRANSACTIONS").toString(),
                 QStringLiteral("2024-03"));
    }

    // ---- The server back end (tst_datasource_server) ----

    // The user's own entry naming the PostgreSQL driver is used as it is:
    // never rewritten, whether the open succeeds or fails.
    void aServerEntryIsKeptAndUsed()
    {
        SERVER_ONLY();
        const QString dir = TestEnv::newProgramDir();
        QFile ini(TestEnv::odbcIniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray before = ini.readAll();
        ini.close();
        const auto out = DataSource::openMain(dir);
        QCOMPARE(out.status, DataSource::Status::Ok);
        QVERIFY(DataSource::isServer());
        QVERIFY(!DataSource::isViewOnly());
        QCOMPARE(DataSource::backendOf(out.connection), Backend::Server);
        QCOMPARE(scalar(out.connection, "SELECT current_database()").toString(), TestEnv::serverDatabase(dir));
        QCOMPARE(scalar(out.connection, "SELECT COUNT(*) FROM CATEGORIES").toInt(), 18);
        // Nothing of the file is made beside the program.
        QVERIFY(!QFile::exists(dir + "/Mercanta.mdb"));
        DataSource::closeAll();
        // Now the entry names a database that does not exist. The file is read once before the
        // failing open and once after it, and the bytes must be equal.
        TestEnv::writeOdbcIni(TestEnv::serverEntry(TestEnv::serverDatabase(dir) + "_missing"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray failing = ini.readAll();
        ini.close();
        QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Unreachable);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), failing);
        ini.close();
        QVERIFY(before.contains("PostgreSQL Unicode") && failing.contains("PostgreSQL Unicode"));
    }

    // An empty database is set up only when asked: the plain open refuses
    // it with the way to set it up and writes nothing; the set-up makes the
    // tables, the version and the delivered categories, once.
    void anEmptyServerDatabaseIsSetUpOnlyWhenAsked()
    {
        SERVER_ONLY();
        const QString empty = TestEnv::newServerDatabase(false);
        QVERIFY(!empty.isEmpty());
        QVERIFY(TestEnv::writeOdbcIni(TestEnv::serverEntry(empty)));
        const QString dir = TestEnv::newProgramDir(false);
        QVERIFY(TestEnv::writeOdbcIni(TestEnv::serverEntry(empty)));
        // Opening for reading and opening for writing must both refuse, and neither may create
        // anything: the count after the loop is still 0.
        for (bool toRead : {false, true}) {
            const auto out = toRead ? DataSource::openMainToRead(dir) : DataSource::openMain(dir);
            QCOMPARE(out.status, DataSource::Status::NotSetUp);
            QVERIFY2(out.message.contains("mercanta --init-database"), qPrintable(out.message));
            QVERIFY2(out.message.contains(empty) && out.message.contains(TestEnv::serverSocketDir()),
                     qPrintable(out.message));
            DataSource::closeAll();
        }
        QCOMPARE(serverTables(empty), 0);

        auto made = DataSource::setUpServer(dir);
        QCOMPARE(made.status, DataSource::Status::Ok);
        // The setUp flag tells a set-up that made the tables from one that found them. The second
        // call below also ends with Ok, but with the flag false, and the categories stay at 18
        // instead of being delivered twice.
        QVERIFY(made.setUp);
        QCOMPARE(scalar(made.connection, "SELECT COUNT(*) FROM CATEGORIES").toInt(), 18);
        QCOMPARE(scalar(made.connection, "SELECT Description FROM CATEGORIES WHERE ID = 'SA'").toString(),
                 QStringLiteral("Orvel Supply Centres"));
        QCOMPARE(SchemaUpgrade::version(made.connection), datasql::schemaVersion());
        QCOMPARE(serverTables(empty), 7);
        // Lets go of the connection handle held in the result before closeAll() removes the
        // connection, which is why this result is not const.
        made = {};
        DataSource::closeAll();
        const auto again = DataSource::setUpServer(dir);
        QCOMPARE(again.status, DataSource::Status::Ok);
        QVERIFY(!again.setUp);
        QCOMPARE(scalar(again.connection, "SELECT COUNT(*) FROM CATEGORIES").toInt(), 18);
    }

    // The automatic numbers count on above keys stored with their value,
    // as the file's do, and a new recipient still gets the next number.
    void automaticNumbersFollowStoredKeys()
    {
        SERVER_ONLY();
        QSqlDatabase db = DataSource::openMain(TestEnv::newProgramDir()).connection;
        // A PostgreSQL sequence does not move when a row brings its own number, so by itself it
        // would go on from a lower one. The stored 41 must push it forward: the next recipient
        // gets 42.
        QVERIFY(exec(db, "INSERT INTO RECIPIENTS (Code, Category, Company) VALUES (41, 'CA', 'Kept')"));
        EditableRecord rec(db, "RECIPIENTS", "Code", true);
        rec.startNew();
        rec.setValue("Category", "CA");
        rec.setValue("Company", "Next");
        QCOMPARE(rec.save(), EditableRecord::SaveResult::Saved);
        QCOMPARE(rec.key().toInt(), 42);
        // With 42 deleted, the highest stored code is 41 again. Taking the highest plus one would
        // give 42 a second time; the expected 43 shows that a used number is not given out again.
        QVERIFY(exec(db, "DELETE FROM RECIPIENTS WHERE Code = 42"));
        QVERIFY(exec(db, "INSERT INTO RECIPIENTS (Category, Company) VALUES ('CA', 'After a delete')"));
        QCOMPARE(scalar(db, "SELECT MAX(Code) FROM RECIPIENTS").toInt(), 43); // never given again
    }

    // A server that cannot be used says which one and what to do, within a
    // few seconds, and never shows a password.
    void serverFailuresNameTheServer_data()
    {
        // The first column chooses the kind of failure prepared by the test, and the last holds
        // words that must stand in the message.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("words");
        QTest::newRow("down") << "down" << int(DataSource::Status::Unreachable) << "not running";
        QTest::newRow("no database") << "no database" << int(DataSource::Status::Unreachable) << "no such database";
        QTest::newRow("no password") << "no password" << int(DataSource::Status::LoginRefused) << "refused";
        QTest::newRow("wrong password") << "wrong password" << int(DataSource::Status::LoginRefused) << "refused";
        QTest::newRow("no answer") << "no answer" << int(DataSource::Status::Unreachable) << "did not answer";
    }
    void serverFailuresNameTheServer()
    {
        SERVER_ONLY();
        QFETCH(QString, failure);
        QFETCH(int, status);
        QFETCH(QString, words);
        const QString dir = TestEnv::newProgramDir();
        const QString database = TestEnv::serverDatabase(dir);
        const QString passFile = TestEnv::rootDir() + "/home/pgpass";
        // Points libpq at a file of the test's own, so that a password file in the home folder
        // plays no part. It is removed next, which is already the whole preparation for the "no
        // password" row.
        qputenv("PGPASSFILE", QFile::encodeName(passFile));
        QFile::remove(passFile);
        QString server = TestEnv::serverSocketDir();
        QString user;
        QString login = database;
        int hanging = -1;
        if (failure == "down") {
            server = TestEnv::rootDir() + "/no-server-here";
        } else if (failure == "no database") {
            login = database + "_gone";
        } else if (failure == "no answer") {
            server = TestEnv::rootDir() + "/silent";
            hanging = silentServer(server);
            QVERIFY(hanging >= 0);
        } else {
            // The two password rows log in as a role that must give one. They differ only in the
            // file: one has none, the other holds a wrong password for this role.
            user = seatRole();
            QVERIFY(!user.isEmpty());
            if (failure == "wrong password")
                QVERIFY(writePassFile(passFile, user, "Wrong-pw-456"));
        }
        QByteArray entry = TestEnv::serverEntry(login, user);
        // serverEntry() writes the usual socket folder into the entry, so the "down" and "no
        // answer" rows replace it here. In the other rows both texts are the same and nothing
        // changes.
        entry.replace(TestEnv::serverSocketDir().toUtf8(), server.toUtf8());
        QVERIFY(TestEnv::writeOdbcIni(entry));
        QElapsedTimer took;
        took.start();
        const auto out = DataSource::openMain(dir);
        // Closed before the first check, because a failing check leaves the test at once and the
        // descriptor would stay open.
        if (hanging >= 0)
            ::close(hanging);
        QCOMPARE(int(out.status), status);
        // The limit is the program's own login timeout plus three seconds, in milliseconds. The
        // "no answer" row depends on it: there only the timeout ends the wait.
        QVERIFY2(took.elapsed() < (DataSource::LoginTimeoutSeconds + 3) * 1000, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(out.message.contains(words), qPrintable(out.message));
        QVERIFY2(out.message.contains(QStringLiteral("\"%1\"").arg(server)), qPrintable(out.message));
        QVERIFY2(out.message.contains(QStringLiteral("\"%1\"").arg(login)), qPrintable(out.message));
        QVERIFY(!out.message.contains("Wrong-pw-456") && !out.message.contains("Seat-pw-123"));
        if (status == int(DataSource::Status::LoginRefused))
            QVERIFY2(out.message.contains(passFile), qPrintable(out.message));
        QVERIFY(!out.connection.isOpen());
        qunsetenv("PGPASSFILE");
    }

    // The password comes from libpq's password file alone.
    void thePasswordComesFromThePasswordFile()
    {
        SERVER_ONLY();
        const QString dir = TestEnv::newProgramDir();
        const QString user = seatRole();
        QVERIFY(!user.isEmpty());
        // The role can log in but has no rights on the tables by itself. With them granted, the
        // open can end with Ok and the test is about the password alone.
        QVERIFY(grantAll(TestEnv::serverDatabase(dir), user));
        const QString passFile = TestEnv::rootDir() + "/home/.pgpass";
        QVERIFY(writePassFile(passFile, user, "Seat-pw-123"));
        qunsetenv("PGPASSFILE"); // the home folder's file, as libpq looks for it
        QVERIFY(TestEnv::writeOdbcIni(TestEnv::serverEntry(TestEnv::serverDatabase(dir), user)));
        const auto out = DataSource::openMain(dir);
        // Removed before the checks, so that a failing one does not leave a password file for the
        // tests that follow.
        QFile::remove(passFile);
        QCOMPARE(out.status, DataSource::Status::Ok);
        // The server's own answer shows that the login was made as this role and not as the user
        // of the other tests.
        QCOMPARE(scalar(out.connection, "SELECT current_user").toString(), user);
        QVERIFY(!DataSource::connectText(dir).contains("Seat-pw-123"));
        QVERIFY(!DataSource::connectText(dir).contains("PWD", Qt::CaseInsensitive));
    }

    // A login that may only read opens for viewing, as a read-only file
    // does; nothing can be stored then.
    void aReadOnlyLoginOpensForViewing()
    {
        SERVER_ONLY();
        const QString dir = TestEnv::newProgramDir();
        const QString database = TestEnv::serverDatabase(dir);
        const QString reader = QStringLiteral("mt%1_reader").arg(QCoreApplication::applicationPid());
        // Naming the database gives the new login the right to read there. The test of a login
        // without rights makes its own without a database.
        QVERIFY(TestEnv::serverLogin(reader, database));
        QVERIFY(TestEnv::writeOdbcIni(TestEnv::serverEntry(database, reader)));
        // An ordinary open is refused with ReadOnly and says so, naming the login and the
        // database. Viewing has to be asked for through openMainToRead().
        const auto refused = DataSource::openMain(dir);
        QCOMPARE(refused.status, DataSource::Status::ReadOnly);
        QVERIFY2(refused.message.contains("viewing only") && refused.message.contains(reader)
                     && refused.message.contains(database),
                 qPrintable(refused.message));
        DataSource::closeAll();
        const auto viewing = DataSource::openMainToRead(dir);
        QCOMPARE(viewing.status, DataSource::Status::Ok);
        QVERIFY(DataSource::isViewOnly());
        QCOMPARE(scalar(viewing.connection, "SELECT COUNT(*) FROM CATEGORIES").toInt(), 18);
        // The transaction does not begin on a connection opened for viewing. Its state and its
        // error can be read right after construction, before any statement is tried.
        DbTransaction t(viewing.connection, nullptr);
        QVERIFY(!t.isActive());
        QCOMPARE(t.lastError().text().trimmed(), DataSource::viewOnlyRefusal());
    }

    // A login without rights on the tables sees none of their rows; it must
    // not be told the database is empty and be sent to set it up.
    void aLoginWithoutRightsIsToldSo()
    {
        SERVER_ONLY();
        const QString dir = TestEnv::newProgramDir();
        const QString database = TestEnv::serverDatabase(dir);
        const QString stranger = QStringLiteral("mt%1_stranger").arg(QCoreApplication::applicationPid());
        QVERIFY(TestEnv::serverLogin(stranger));
        // Counted through the helper's own login, since the stranger could not see the tables. The
        // same count at the end shows that neither the opens nor the set-up attempts added or
        // removed one.
        const int tables = serverTables(database);
        QVERIFY(tables > 0);
        QVERIFY(TestEnv::writeOdbcIni(TestEnv::serverEntry(database, stranger)));
        // Both ways of opening must give the same answer, and the message may not point to the
        // set-up. Asking for the set-up anyway is refused too, instead of taking the unseen tables
        // for an empty database.
        for (const DataSource::Access access : {DataSource::Access::ReadWrite, DataSource::Access::ViewOnly}) {
            const auto refused = DataSource::openMain(dir, access);
            QCOMPARE(refused.status, DataSource::Status::OtherError);
            QVERIFY2(refused.message.contains("does not let the login \"" + stranger + "\" read")
                         && refused.message.contains(database) && !refused.message.contains("--init-database"),
                     qPrintable(refused.message));
            DataSource::closeAll();
            QCOMPARE(DataSource::setUpServer(dir).status, DataSource::Status::OtherError);
            DataSource::closeAll();
        }
        QCOMPARE(serverTables(database), tables);
    }

    // A database of a newer program is left exactly as it is.
    void aNewerServerSchemaIsRefusedUntouched()
    {
        SERVER_ONLY();
        const QString dir = TestEnv::newProgramDir();
        {
            // The block ends the handle before closeAll() removes its connection.
            QSqlDatabase db = DataSource::openMain(dir).connection;
            QVERIFY(exec(db, QStringLiteral("UPDATE SCHEMAVERSION SET Version = %1").arg(datasql::schemaVersion() + 1)));
            // Stands for a table that a later program might add. With it the database has 8
            // tables, one more than the 7 of a set-up, and the same 8 must be there after the open
            // and the set-up were both refused.
            QVERIFY(exec(db, "CREATE TABLE LATERTABLE (X INTEGER)"));
        }
        DataSource::closeAll();
        const auto out = DataSource::openMain(dir);
        QCOMPARE(out.status, DataSource::Status::TooNew);
        QVERIFY2(out.message.startsWith("The database \"" + TestEnv::serverDatabase(dir) + "\""),
                 qPrintable(out.message));
        QVERIFY(out.message.contains("newer version"));
        QCOMPARE(DataSource::setUpServer(dir).status, DataSource::Status::TooNew);
        DataSource::closeAll();
        QCOMPARE(serverTables(TestEnv::serverDatabase(dir)), 8);
        QVERIFY(TestEnv::serverAdmin("SELECT 1", TestEnv::serverDatabase(dir)));
    }

    // A connection the server ends: the next save is refused in words that
    // name the server, and nothing is half stored.
    void aLostConnectionIsToldClearly()
    {
        SERVER_ONLY();
        const QString dir = TestEnv::newProgramDir();
        QSqlDatabase db = DataSource::openMain(dir).connection;
        // The number of the server process behind this very connection. The administrator's
        // connection ends that process, so the program's side learns of it only when it next uses
        // the connection.
        const int pid = scalar(db, "SELECT pg_backend_pid()").toInt();
        QVERIFY(pid > 0);
        QVERIFY(TestEnv::serverAdmin(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)));
        {
            DbTransaction t(db, nullptr);
            QVERIFY(!t.isActive());
            QVERIFY2(t.lastError().text().contains("connection to the database \"" + TestEnv::serverDatabase(dir)),
                     qPrintable(t.lastError().text()));
            // A lost connection must not count as busy, which would suggest that waiting for
            // another user could help.
            QVERIFY(!t.isBusy());
        }
        DataSource::closeAll();
        // After closeAll() a new open reaches the server again, so a lost connection does not
        // force a restart of the program.
        QCOMPARE(DataSource::openMain(dir).status, DataSource::Status::Ok);
    }
};

// The test class with its Q_OBJECT is defined in a .cpp file, so the code moc makes for it is
// included here at the end, where the class is already complete.
MERCANTA_TEST_MAIN(tst_DataSource)
#include "tst_datasource.moc"
