/*
 * Checks how the program's choice between its own SQLite file and a PostgreSQL server is stored in
 * the user's ODBC file, read back, turned into a connect text and explained to the user when a
 * connection fails. The first tests write the entry through ServerEntry and compare the raw file
 * lines with what ServerEntry::read() returns. The middle ones are tables of rows that feed in
 * texts and need no server. The last ones call ServerEntry::test() against a throwaway cluster, an
 * empty folder and a mute socket. The cluster's folder and socket path, set once in
 * initTestCase(), are shared by the tests, while init() clears the ODBC file and the password
 * sources before each row.
 */
#include "data/datasource.h"
#include "data/serverentry.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace mercanta;
using mercanta::test::TestEnv;

namespace {

// This text goes unescaped into a single-quoted SQL literal and into a field of a password file
// line. It must therefore hold no quote, colon or backslash.
const QString Password = QStringLiteral("Ledgrove-7x!pw");

// The keys of the data source's section of the user's ODBC file, as the file
// holds them ("Key=value", in file order).
QStringList entryLines()
{
    QFile f(TestEnv::odbcIniPath());
    // A file that cannot be opened yields a line no real entry can equal, so a comparison fails
    // with a readable text instead of looking like an empty entry.
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    QStringList lines;
    bool inside = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each header sets the flag anew, so keys of other sections are left out. If the
            // section occurs twice, the lines of both are collected one after the other.
            inside = line == QStringLiteral("[mdbMercanta]");
            continue;
        }
        if (inside && !line.isEmpty()) {
            // The split is at the first equals sign and spaces around it are dropped, so "Driver =
            // PostgreSQL Unicode" and "Driver=PostgreSQL Unicode" compare as the same line. Later
            // equals signs stay in the value.
            const int eq = line.indexOf(QLatin1Char('='));
            lines << line.left(eq).trimmed() + QLatin1Char('=') + line.mid(eq + 1).trimmed();
        }
    }
    return lines;
}

// The port comes last so that it can be left out. The driver is not set here and keeps the default
// of ServerSeat, which the tests below see as "PostgreSQL Unicode".
ServerSeat seat(const QString &host, const QString &database, const QString &user,
                const QString &port = QStringLiteral("5432"))
{
    ServerSeat s;
    s.host = host;
    s.port = port;
    s.database = database;
    s.user = user;
    return s;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. The helpers above the slots are ordinary
// members, so QtTest does not run them as tests.
class tst_ServerEntry : public QObject
{
    Q_OBJECT

    QString m_cluster;  // the throwaway server's folder; empty when none runs
    // Used as the host of a seat: the PostgreSQL client library takes a host that begins with a
    // slash as a socket folder. It stays empty when no cluster was started.
    QString m_socket;   // its socket folder
    // Set before the cluster is tried, so the tests that use it do not depend on an installed
    // server.
    QString m_noServer; // a socket folder no server listens in

    // Runs the SQL as the user mercanta and prints psql's own error text on failure, because the
    // caller's QVERIFY shows no more than the failed expression.
    bool psql(const QString &database, const QString &sql)
    {
        QProcess p;
        // The c must stay last in the bundled options, since it takes the next argument as the SQL
        // text.
        p.start(QStringLiteral("psql"), {"-h", m_socket, "-U", "mercanta", "-d", database, "-qAtc", sql});
        // waitForFinished() is also false when psql cannot be started, so a missing program counts
        // as a failure. The exit code is looked at only once the process has ended.
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            qWarning() << "psql:" << sql << p.readAllStandardError();
            return false;
        }
        return true;
    }
    // The permissions are a parameter because the PostgreSQL client library ignores a password
    // file that group or others can access. The tests need both a file that is used and one that
    // is not.
    void writePasswordFile(const QString &path, const QString &line, QFile::Permissions permissions)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(line.toUtf8() + '\n');
        f.close();
        QVERIFY(f.setPermissions(permissions));
    }
    // Builds a line in the order host, port, database, user, password. The port is fixed to 5432,
    // the default of seat(), so the line fits only seats that keep that port.
    static QString passwordLine(const QString &socket, const QString &database, const QString &user,
                                const QString &password)
    {
        QString host = socket;
        // A colon separates the fields, so one inside the host has to be escaped: "/srv/pg:1"
        // becomes "/srv/pg\:1". The other fields are put in as they are and must hold no colon.
        host.replace(QLatin1Char(':'), QStringLiteral("\\:"));
        // The form of arg() with several strings fills all places in one pass, so a "%1" inside a
        // value is not replaced by a later one.
        return QStringLiteral("%1:5432:%2:%3:%4").arg(host, database, user, password);
    }
    void requireServer()
    {
        if (m_cluster.isEmpty())
            QSKIP("no PostgreSQL server installed on this machine");
    }

private slots:
    // Exit code 2 of the script means that no server is installed and ends the setup without a
    // failure. Any other code except 0 fails the setup and shows the script's error text.
    void initTestCase()
    {
        m_noServer = TestEnv::rootDir() + QStringLiteral("/no-server");
        QDir().mkpath(m_noServer);
        const QString cluster = TestEnv::rootDir() + QStringLiteral("/pg");
        QProcess p;
        p.start(QStringLiteral(MERCANTA_SOURCE_DIR "/tests/support/pgcluster"), {"start", cluster});
        QVERIFY(p.waitForFinished(120000));
        if (p.exitCode() == 2)
            return; // no server installed: the server cases skip
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // Set only after the script reported success, so cleanupTestCase() stops a cluster only if
        // one was started.
        m_cluster = cluster;
        // canonicalFilePath() resolves links and returns an empty string for a path that does not
        // exist, so it can be asked only after the script has made the run folder.
        m_socket = QFileInfo(cluster + QStringLiteral("/run")).canonicalFilePath();
        // PostgreSQL refuses CREATE DATABASE inside a transaction, and psql sends several
        // statements of one -c text as a single transaction. Each database therefore needs a call
        // of its own.
        QVERIFY(psql("postgres", "CREATE DATABASE shop"));
        QVERIFY(psql("postgres", "CREATE DATABASE empty"));
        QVERIFY(psql("postgres", "CREATE DATABASE other"));
        // The three databases stand for the three verdicts tested later: shop holds Mercanta's
        // tables, empty holds none, and other holds only a foreign one.
        QVERIFY(psql("other", "CREATE TABLE ledger (id integer)"));
        // The tables need the right names only; one column each is enough, because the verdict is
        // formed from a list of table names. There is no schema_version here, and testAnswers()
        // still expects shop to pass as Mercanta's.
        QVERIFY(psql("shop", "CREATE TABLE categories (id char(2)); CREATE TABLE products (code integer); "
                             "CREATE TABLE recipients (code integer); CREATE TABLE transactions (trxid integer); "
                             "CREATE TABLE trxitems (id integer); CREATE TABLE systeminfo (id integer)"));
        // The role pwseats must exist in the cluster before this runs, as IN ROLE does not create
        // it. The later rows rely on anna being asked for a password while mercanta gets in
        // without one.
        QVERIFY(psql("postgres", QStringLiteral("CREATE ROLE anna LOGIN PASSWORD '%1' IN ROLE pwseats").arg(Password)));
    }
    void cleanupTestCase()
    {
        if (m_cluster.isEmpty())
            return;
        QProcess p;
        p.start(QStringLiteral(MERCANTA_SOURCE_DIR "/tests/support/pgcluster"), {"stop", m_cluster});
        p.waitForFinished(60000);
    }
    // Runs before every test and every data row. PGPASSFILE takes precedence over ~/.pgpass, so
    // both have to go, or a password left by one row would let anna in where the next row expects
    // to be asked for one.
    void init()
    {
        TestEnv::resetOdbcIni();
        qunsetenv("PGPASSFILE");
        QFile::remove(QDir::home().filePath(QStringLiteral(".pgpass")));
    }

    // ---- the entry ----

    void entryRoundTrip()
    {
        const QString dir = TestEnv::newProgramDir();
        // Without an entry the answer is the file, so a fresh user starts with the local database
        // and not with an error.
        QCOMPARE(ServerEntry::read().kind, ServerEntry::Kind::File); // none yet
        QVERIFY(ServerEntry::writeFile(dir));
        // Kept to show further down that going to a server and back restores the same lines in the
        // same order.
        const QStringList fileEntry = entryLines();
        QCOMPARE(fileEntry,
                 QStringList({"Driver=SQLite3", "Description=Mercanta Distribution Database",
                              "Database=" + QDir::toNativeSeparators(DataSource::databasePath(dir))}));
        QCOMPARE(ServerEntry::read().kind, ServerEntry::Kind::File);

        const ServerSeat server = seat("db.ledgrove.example", "shop", "anna", "6543");
        QString detail;
        QVERIFY2(ServerEntry::writeServer(server, &detail), qPrintable(detail));
        // The whole list is compared, so this also shows that Description is gone and that
        // Database, which held a file path, now holds the server's database name.
        QCOMPARE(entryLines(), QStringList({"Driver=PostgreSQL Unicode", "Servername=db.ledgrove.example",
                                            "Port=6543", "Database=shop", "Username=anna"}));
        const ServerEntry::Entry read = ServerEntry::read();
        QCOMPARE(read.kind, ServerEntry::Kind::Server);
        // The seat that comes back equals the one written. The default driver name must thus
        // survive the file as well, although the test never sets it.
        QCOMPARE(read.seat, server);
        QCOMPARE(read.otherKeys, QStringList());

        // Changed again: the keys are put right in place.
        QVERIFY(ServerEntry::writeServer(seat("/var/run/postgresql", "shop2", "ben"), &detail));
        QCOMPARE(entryLines(), QStringList({"Driver=PostgreSQL Unicode", "Servername=/var/run/postgresql",
                                            "Port=5432", "Database=shop2", "Username=ben"}));

        QVERIFY(ServerEntry::writeFile(dir));
        QCOMPARE(entryLines(), fileEntry);
        QCOMPARE(ServerEntry::read().kind, ServerEntry::Kind::File);
        QFile ini(TestEnv::odbcIniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // Searches the whole file and not just the section, so a server key left behind anywhere
        // would be found.
        QVERIFY(!ini.readAll().contains("Servername"));
    }

    // An entry written by hand may name the driver by its library path, leave out keys and hold
    // keys the program does not know. Reading has to cope with all three, and writing must not
    // lose them.
    void handEditedEntryKept()
    {
        QVERIFY(TestEnv::writeOdbcIni("[mdbMercanta]\n"
                                      "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n"
                                      "Servername=db.ledgrove.example\n"
                                      "Database=shop\n"
                                      "Username=anna\n"
                                      "SSLmode=require\n"
                                      "ReadOnly=0\n"));
        const ServerEntry::Entry read = ServerEntry::read();
        QCOMPARE(read.kind, ServerEntry::Kind::Server);
        QCOMPARE(read.seat.driver, QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"));
        QCOMPARE(read.seat.host, QStringLiteral("db.ledgrove.example"));
        QCOMPARE(read.seat.port, QStringLiteral("5432")); // the driver's default
        QCOMPARE(read.seat.database, QStringLiteral("shop"));
        QCOMPARE(read.seat.user, QStringLiteral("anna"));
        // Keys that are not part of a seat are reported by name, in file order and with the user's
        // spelling.
        QCOMPARE(read.otherKeys, QStringList({"SSLmode", "ReadOnly"}));

        // A new database: the driver and the user's own keys stay.
        ServerSeat changed = read.seat;
        // Copying the read seat carries the library path along. SSLmode and ReadOnly are not in
        // the seat, so writeServer() has to keep them from the file itself.
        changed.database = QStringLiteral("shop2");
        QVERIFY(ServerEntry::writeServer(changed));
        // Keys already present keep their place and only their value changes. Port had no line in
        // the file, so it is added at the end with the default that read() filled in.
        QCOMPARE(entryLines(), QStringList({"Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so",
                                            "Servername=db.ledgrove.example", "Database=shop2", "Username=anna",
                                            "SSLmode=require", "ReadOnly=0", "Port=5432"}));
    }

    // The user edits the file while the program runs: what the installer
    // read a moment ago must not stand in for it.
    void editWhileRunningIsSeen()
    {
        const QString dir = TestEnv::newProgramDir();
        QVERIFY(ServerEntry::writeFile(dir));
        // This call matters for its side effect: the ODBC installer now holds the old content,
        // which is the state the rest of the test needs.
        QCOMPARE(DataSource::registeredDriver(), QStringLiteral("SQLite3")); // the installer reads and keeps it
        QCOMPARE(ServerEntry::read().kind, ServerEntry::Kind::File);
        {
            // Written with a plain QFile, so the change does not pass through the ODBC installer.
            // The inner block closes the file and flushes it before it is read again.
            QFile f(TestEnv::odbcIniPath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Besides the edit this covers a comment, a foreign section, spaces around the equals
            // sign, a key given twice in different case and a section given twice.
            f.write("; edited by hand\n[ODBC]\nTrace=No\n\n[mdbMercanta]\nDriver = PostgreSQL Unicode\n"
                    "Servername = db.ledgrove.example\nDatabase = shop\nUsername = anna\nsslmode = require\n"
                    "SSLMODE = disable\n\n[mdbMercanta]\nServername = not-this-one\n");
        }
        const ServerEntry::Entry read = ServerEntry::read();
        QCOMPARE(read.kind, ServerEntry::Kind::Server);
        // The first of two sections with the same name counts, so "not-this-one" is not taken as
        // the host.
        QCOMPARE(read.seat.host, QStringLiteral("db.ledgrove.example"));
        // Keys are compared without regard to case, so SSLMODE is a repeat of sslmode and is not
        // listed a second time.
        QCOMPARE(read.otherKeys, QStringList({"sslmode"}));
        // And what is written keeps the user's keys.
        ServerSeat changed = read.seat;
        changed.user = QStringLiteral("ben");
        QVERIFY(ServerEntry::writeServer(changed));
        // The check is for single lines and not for the full list, because entryLines() would also
        // collect the second section of the same name.
        QVERIFY2(entryLines().contains("sslmode=require"), qPrintable(entryLines().join('|')));
        QVERIFY2(entryLines().contains("Username=ben"), qPrintable(entryLines().join('|')));
    }

    // Names match in any case but only as a whole: "PostgreSQL Unicode 2" begins with the name of
    // an installed driver and still does not count. The test needs that driver registered where it
    // runs.
    void driversInstalled()
    {
        QVERIFY(ServerEntry::isDriverInstalled());
        QVERIFY(ServerEntry::isDriverInstalled(QStringLiteral("postgresql unicode")));
        QVERIFY(!ServerEntry::isDriverInstalled(QStringLiteral("PostgreSQL Unicode 2")));
    }

    void odbcFileNotWritable()
    {
        // A folder cannot be opened for writing even by root, so the failure does not depend on
        // which user runs the tests.
        QVERIFY(QDir().mkpath(TestEnv::odbcIniPath())); // a folder where the file should be
        QString detail;
        QVERIFY(!ServerEntry::writeServer(seat("db.example", "shop", "anna"), &detail));
        // The reason travels from writeServer() through detail into the message. startsWith()
        // fixes the order: first the file, then a blank line, then the reason.
        const QString message = ServerEntry::writeFailedMessage(detail);
        QVERIFY2(message.startsWith(QStringLiteral("Mercanta could not store the database choice in the ODBC "
                                                   "settings file \"%1\".\n\nIt is a folder, not a file.")
                                        .arg(TestEnv::odbcIniPath())),
                 qPrintable(message));
        // An ODBC file that cannot be read counts like one without an entry.
        QCOMPARE(ServerEntry::read().kind, ServerEntry::Kind::File);
        TestEnv::resetOdbcIni();
    }

    void serverDriverNames_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("server");
        QTest::newRow("Unicode") << "PostgreSQL Unicode" << true;
        QTest::newRow("ANSI") << "PostgreSQL ANSI" << true;
        QTest::newRow("other case") << "postgresql unicode" << true;
        // Both library rows share one folder, so the file name has to decide between a server
        // driver and the SQLite one.
        QTest::newRow("library") << "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so" << true;
        QTest::newRow("file's") << "SQLite3" << false;
        QTest::newRow("file's library") << "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so" << false;
        QTest::newRow("none") << "" << false;
        // A name counts when it begins with PostgreSQL, whatever follows. The next row has the
        // word further on and does not count.
        QTest::newRow("another build's name") << "PostgreSQL Unicode(x64)" << true;
        QTest::newRow("a name that only contains it") << "My PostgreSQL" << false;
    }
    void serverDriverNames()
    {
        QFETCH(QString, driver);
        QFETCH(bool, server);
        QCOMPARE(ServerEntry::isServerDriver(driver), server);
    }

    // ---- the connect text ----

    void quoting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "shop" << "shop";
        QTest::newRow("path") << "/var/run/postgresql" << "/var/run/postgresql";
        QTest::newRow("space") << "PostgreSQL Unicode" << "{PostgreSQL Unicode}";
        // Without the braces the semicolon would end the value, and the rest would be read as a
        // DATABASE key of its own.
        QTest::newRow("semicolon") << "a;DATABASE=x" << "{a;DATABASE=x}";
        QTest::newRow("equals") << "connect_timeout=5" << "{connect_timeout=5}";
        QTest::newRow("open brace") << "a{b" << "{a{b}";
        // Inside braces only the closing one is doubled, since a single one would end the value.
        // An opening brace stays as it is, as the row above shows.
        QTest::newRow("close brace doubled") << "a}b" << "{a}}b}";
        // Worked through: "ab}" becomes "ab}}" by doubling, and the surrounding braces make it
        // "{ab}}}".
        QTest::newRow("closing brace at end") << "ab}" << "{ab}}}";
        QTest::newRow("empty") << "" << "{}";
    }
    void quoting()
    {
        QFETCH(QString, value);
        QFETCH(QString, quoted);
        QCOMPARE(ServerEntry::quoted(value), quoted);
    }

    void connectText()
    {
        // The spaces around the host are trimmed, and only the driver name needs braces because it
        // holds a space. The text names a driver and not a data source, so it can be tried before
        // any entry is stored.
        QCOMPARE(ServerEntry::connectText(seat(" db.ledgrove.example ", "shop", "anna", "6543")),
                 QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=db.ledgrove.example;Port=6543;"
                                "Database=shop;Username=anna;"));
    }

    void seatProblems_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("problem"); // a part of the message; empty: none
        QTest::newRow("fine") << "db.example" << "5432" << "shop" << "anna" << "";
        // A space is allowed, because quoting() puts such a value in braces.
        QTest::newRow("socket folder with space") << "/srv/pg sockets" << "5432" << "shop" << "anna" << "";
        // A host of blanks counts as missing, which fits the trimming in the connect text.
        QTest::newRow("no host") << " " << "5432" << "shop" << "anna" << "enter the server";
        QTest::newRow("no port") << "db" << "" << "shop" << "anna" << "enter the port";
        QTest::newRow("no database") << "db" << "5432" << "" << "anna" << "enter the database";
        QTest::newRow("no user") << "db" << "5432" << "shop" << "" << "enter the user";
        QTest::newRow("port text") << "db" << "54a2" << "shop" << "anna" << "\"54a2\" is not a port number";
        // The values 0 and 65536 lie just outside the valid range of 1 to 65535.
        QTest::newRow("port 0") << "db" << "0" << "shop" << "anna" << "not a port number";
        QTest::newRow("port too high") << "db" << "65536" << "shop" << "anna" << "not a port number";
        // Semicolons and braces are refused here even though quoting() could wrap them, so such a
        // value is turned down before a connect text is built. The message repeats the value so
        // that the user can find it.
        QTest::newRow("semicolon in host") << "db;Database=x" << "5432" << "shop" << "anna"
                                           << "The server \"db;Database=x\" holds a character";
        QTest::newRow("semicolon in database") << "db" << "5432" << "shop;Username=postgres" << "anna"
                                               << "The database \"shop;Username=postgres\" holds a character";
        QTest::newRow("brace in user") << "db" << "5432" << "shop" << "{anna" << "The user \"{anna\" holds";
        QTest::newRow("closing brace") << "db" << "5432" << "sh}op" << "anna" << "holds a character";
        // The entry holds one key per line, so a line break in a value would begin a new line in
        // the ODBC file.
        QTest::newRow("line break") << "db" << "5432" << "shop\nx" << "anna" << "holds a character";
    }
    void seatProblems()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, problem);
        // The columns have the port second, while seat() takes it last.
        const QString found = ServerEntry::problem(seat(host, database, user, port));
        // Every string contains the empty string, so contains() would pass for any message. A row
        // without a problem must be compared for equality.
        if (problem.isEmpty())
            QCOMPARE(found, QString());
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
    }

    // ---- what a failure says ----

    void failureMessages_data()
    {
        // Most rows share the state 08001, so the kind of failure has to be recognised from the
        // driver's text. The state alone tells little more than that no connection came about.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<QString>("says");
        QTest::newRow("server down (socket)")
            << "08001"
            << "connection to server on socket \"/srv/pg/.s.PGSQL.5432\" failed: No such file or directory\n\tIs "
               "the server running locally and accepting connections on that socket?"
            << "The PostgreSQL server \"db.example\" (port 5432) did not answer, so the database \"shop\" cannot "
               "be reached.";
        QTest::newRow("server down (TCP)")
            << "08001"
            << "connection to server at \"db.example\" (10.0.0.5), port 5432 failed: Connection refused"
            << "did not answer";
        QTest::newRow("timeout") << "08001" << "timeout expired" << "did not answer";
        QTest::newRow("not a PostgreSQL server")
            << "08001"
            << "connection to server at \"db.example\", port 5432 failed: expected authentication request from "
               "server, but received H"
            << "Something answered at the PostgreSQL server \"db.example\" (port 5432), but it is not a "
               "PostgreSQL server";
        QTest::newRow("unknown host")
            << "08001" << "could not translate host name \"db.example\" to address: Name or service not known"
            << "Mercanta could not find the server \"db.example\"";
        // The text begins just like the one for a server that is down, and only the part after
        // FATAL shows that a server did answer. The expected message names the host from the seat,
        // not the socket path in the driver's text.
        QTest::newRow("no such database")
            << "08001"
            << "connection to server on socket \"/srv/pg/.s.PGSQL.5432\" failed: FATAL:  database \"shop\" does "
               "not exist"
            << "The PostgreSQL server \"db.example\" (port 5432) has no database \"shop\".";
        QTest::newRow("unknown user")
            << "08001" << "connection to server failed: FATAL:  role \"anna\" does not exist"
            << "it knows no user \"anna\"";
        QTest::newRow("wrong password")
            << "08001" << "connection to server failed: FATAL:  password authentication failed for user \"anna\""
            << "refused the login of the user \"anna\" to the database \"shop\": the password is wrong.";
        QTest::newRow("no password")
            << "08001" << "connection to server on socket \"/srv/pg/.s.PGSQL.5432\" failed: fe_sendauth: no "
                          "password supplied"
            << "asks for a password for the user \"anna\" on the database \"shop\", and the password file";
        QTest::newRow("not let in")
            << "08001" << "FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"anna\", database \"shop\""
            << "Ask the server's administrator to let this user in";
        QTest::newRow("driver missing")
            << "01000" << "[unixODBC][Driver Manager]Can't open lib 'psqlodbcw.so' : file not found"
            << "did not find the PostgreSQL ODBC driver \"PostgreSQL Unicode\"";
        // This text names no driver at all, so the state IM002 or the wording has to lead to the
        // same advice as a library that cannot be opened.
        QTest::newRow("driver unknown")
            << "IM002" << "[unixODBC][Driver Manager]Data source name not found and no default driver specified"
            << "did not find the PostgreSQL ODBC driver";
        QTest::newRow("anything else") << "HY000" << "something odd" << "Mercanta could not open the database "
                                                                        "\"shop\" on the PostgreSQL server";
    }
    void failureMessages()
    {
        QFETCH(QString, state);
        QFETCH(QString, driverText);
        QFETCH(QString, says);
        const QString message = ServerEntry::failureMessage(seat("db.example", "shop", "anna"), state, driverText);
        QVERIFY2(message.contains(says), qPrintable(message));
        // The driver's own words close the message, without the manager's tags.
        const QString tail = message.section(QStringLiteral("The driver said: "), -1);
        QVERIFY2(message.contains(QStringLiteral("The driver said: ")) && !tail.contains(QLatin1Char('[')),
                 qPrintable(message));
    }

    void noPasswordLineToAdd()
    {
        // The file does not exist during the first half of the test, so the message has to tell
        // the user what to create. The second half writes it with permissions that are too wide.
        const QString file = TestEnv::rootDir() + QStringLiteral("/pgpass-open");
        qputenv("PGPASSFILE", QFile::encodeName(file));
        const QString noPassword = QStringLiteral("fe_sendauth: no password supplied");
        QString message = ServerEntry::failureMessage(seat("/srv/pg:1", "shop", "anna"), "08001", noPassword);
        QVERIFY2(message.contains(QStringLiteral("the password file \"%1\"").arg(file)), qPrintable(message));
        // The line stands alone between two line breaks, ready to be copied, and the colon in the
        // host "/srv/pg:1" is already escaped in it.
        QVERIFY2(message.contains("\n/srv/pg\\:1:5432:shop:anna:password\n"), qPrintable(message));
        QVERIFY2(message.contains("chmod 600"), qPrintable(message));
        QVERIFY(!message.contains("can be read by others"));
        // The line is for another host and would not match anyway. The advice about permissions
        // must come all the same, since a file that others can read is ignored as a whole.
        writePasswordFile(file, "x:5432:shop:anna:y", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        message = ServerEntry::failureMessage(seat("/srv/pg", "shop", "anna"), "08001", noPassword);
        QVERIFY2(message.contains(QStringLiteral("can be read by others, so it is not used: make it readable by "
                                                 "you alone (chmod 600 \"%1\")")
                                      .arg(file)),
                 qPrintable(message));
    }

    void versionTexts_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shown");
        // Since release 10 a PostgreSQL version has two parts, so the middle zero is dropped and
        // "15.0.18" is shown as 15.18. Release 9.6 keeps three parts and loses only the leading
        // zeros: "09.06.0010" gives 9.6.10.
        QTest::newRow("release 15") << "15.0.18" << "PostgreSQL 15.18";
        QTest::newRow("release 9.6") << "09.06.0010" << "PostgreSQL 9.6.10";
        QTest::newRow("two parts") << "16.2" << "PostgreSQL 16.2";
        QTest::newRow("anything else") << "17beta1" << "PostgreSQL 17beta1";
        // Without a version only the name remains, with no space after it.
        QTest::newRow("none") << "" << "PostgreSQL";
    }
    void versionTexts()
    {
        QFETCH(QString, version);
        QFETCH(QString, shown);
        QCOMPARE(ServerEntry::versionText(QStringLiteral("PostgreSQL"), version), shown);
    }

    void tablesVerdicts_data()
    {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("verdict");
        // Case does not matter, and an additional table such as schema_version does not spoil the
        // verdict.
        QTest::newRow("ours, lower case") << QStringList({"categories", "products", "recipients", "transactions",
                                                           "trxitems", "systeminfo", "schema_version"})
                                          << "it holds Mercanta's tables.";
        QTest::newRow("empty") << QStringList() << "it is empty. Run \"mercanta --init-database\" once";
        QTest::newRow("someone else's") << QStringList({"ledger", "accounts"}) << "2 other table(s) but none of";
        // Four of the six tables are there, so the verdict lists the other two, in upper case.
        QTest::newRow("some of ours") << QStringList({"CATEGORIES", "PRODUCTS", "RECIPIENTS", "TRANSACTIONS"})
                                      << "only some of Mercanta's tables (TRXITEMS, SYSTEMINFO missing)";
    }
    void tablesVerdicts()
    {
        QFETCH(QStringList, tables);
        QFETCH(QString, verdict);
        QVERIFY2(ServerEntry::tablesVerdict(tables).contains(verdict), qPrintable(ServerEntry::tablesVerdict(tables)));
    }

    // ---- against a real server ----

    void testAnswers_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("says");
        QTest::newRow("Mercanta's") << "shop" << "mercanta" << true << "The database \"shop\": it holds Mercanta's";
        QTest::newRow("empty") << "empty" << "mercanta" << true << "The database \"empty\": it is empty.";
        // The flag answered tells whether the login worked, not whether the database is of use. An
        // empty or foreign database therefore still counts as answered.
        QTest::newRow("someone else's") << "other" << "mercanta" << true << "none of Mercanta's";
        QTest::newRow("no such database") << "nosuch" << "mercanta" << false << "has no database \"nosuch\"";
        QTest::newRow("unknown user") << "shop" << "nobody" << false << "it knows no user \"nobody\"";
        QTest::newRow("password needed") << "shop" << "anna" << false << "asks for a password for the user \"anna\"";
    }
    void testAnswers()
    {
        requireServer();
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(bool, answered);
        QFETCH(QString, says);
        const ServerEntry::Answer a = ServerEntry::test(seat(m_socket, database, user));
        // The message is checked before the flag, because a failure here prints what the server
        // said, while two differing bools explain nothing.
        QVERIFY2(a.message.contains(says), qPrintable(a.message));
        QCOMPARE(a.answered, answered);
        // The pattern wants exactly two numbers and then a full stop and a space, as in
        // "PostgreSQL 15.18. ". A server older than release 10 would show three numbers and not
        // match.
        if (answered)
            QVERIFY2(QRegularExpression(QStringLiteral("^The server answered: PostgreSQL \\d+\\.\\d+\\. "))
                         .match(a.message)
                         .hasMatch(),
                     qPrintable(a.message));
    }

    void passwordFromPasswordFile_data()
    {
        QTest::addColumn<bool>("named"); // PGPASSFILE, or ~/.pgpass
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("says");
        QTest::newRow("~/.pgpass") << false << Password << true << "it holds Mercanta's tables";
        QTest::newRow("PGPASSFILE") << true << Password << true << "it holds Mercanta's tables";
        QTest::newRow("wrong password") << false << "not-it" << false << "the password is wrong";
    }
    void passwordFromPasswordFile()
    {
        requireServer();
        QFETCH(bool, named);
        QFETCH(QString, password);
        QFETCH(bool, answered);
        QFETCH(QString, says);
        // Without PGPASSFILE, which init() has removed, the client library looks in ~/.pgpass, so
        // the same test covers both places.
        const QString file = named ? TestEnv::rootDir() + QStringLiteral("/seat-passwords")
                                   : QDir::home().filePath(QStringLiteral(".pgpass"));
        if (named)
            qputenv("PGPASSFILE", QFile::encodeName(file));
        // Only the owner may read and write the file; with wider permissions the client library
        // would skip it and the login would fail for want of a password.
        writePasswordFile(file, passwordLine(m_socket, "shop", "anna", password), QFile::ReadOwner | QFile::WriteOwner);
        const ServerEntry::Answer a = ServerEntry::test(seat(m_socket, "shop", "anna"));
        QVERIFY2(a.message.contains(says), qPrintable(a.message));
        QCOMPARE(a.answered, answered);
        // Messages are shown to the user, so neither a right nor a wrong password may turn up in
        // them.
        QVERIFY(!a.message.contains(password));
        // A failed check above returns before this line. The next row is still not affected, since
        // init() removes ~/.pgpass and the variable that points to the other file.
        QFile::remove(file);
    }

    // The folder exists but holds no socket, so the connection fails at once. The limit of three
    // seconds shows that this case does not sit out a long login timeout.
    void serverDownAnswersSoon()
    {
        QElapsedTimer timer;
        timer.start();
        const ServerEntry::Answer a = ServerEntry::test(seat(m_noServer, "shop", "mercanta"));
        QVERIFY(!a.answered);
        QVERIFY2(a.message.contains("did not answer"), qPrintable(a.message));
        QVERIFY2(a.message.contains(m_noServer), qPrintable(a.message));
        QVERIFY2(timer.elapsed() < 3 * 1000, qPrintable(QString::number(timer.elapsed())));
    }

    // A server that takes the connection and never answers: the wait ends
    // with the login timeout.
    void silentServerTimesOut()
    {
        const QString folder = TestEnv::rootDir() + QStringLiteral("/silent");
        QDir().mkpath(folder);
        // Listening is enough: the system completes the connection, nobody reads it.
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/.s.PGSQL.5432"));
        const int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(silent >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // qstrncpy() copies no more than sun_path can hold and ends it with a zero byte. The test
        // folder's path must be short enough to fit, or the socket would get another name.
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        QVERIFY(::bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        QVERIFY(::listen(silent, 4) == 0);
        // Runs on every way out from here on, also after a failed check. The socket's name has to
        // be removed as well, because closing leaves it in the folder and a later bind() to it
        // would fail.
        const auto closeSocket = qScopeGuard([&] { ::close(silent); ::unlink(path.constData()); });
        QElapsedTimer timer;
        timer.start();
        // The second argument is the login timeout in seconds, kept short here so that the test
        // does not take long.
        const ServerEntry::Answer a = ServerEntry::test(seat(folder, "shop", "mercanta"), 2);
        const qint64 took = timer.elapsed();
        QVERIFY(!a.answered);
        QVERIFY2(a.message.contains("did not answer"), qPrintable(a.message));
        // The lower bound shows that the call really waited and did not fail at once; it lies
        // below the two seconds to leave room for rounding. The upper bound shows that the timeout
        // ended the wait.
        QVERIFY2(took >= 1500 && took < 5000, qPrintable(QString::number(took)));
    }

    // The seat points at the folder without a server. Had the text gone to the driver, the message
    // would say that the server did not answer; the one expected here comes from the check of the
    // typed values.
    void typedProblemNeverReachesDriver()
    {
        const ServerEntry::Answer a = ServerEntry::test(seat(m_noServer, "shop;Username=mercanta", "x"));
        QVERIFY(!a.answered);
        QVERIFY2(a.message.contains("holds a character"), qPrintable(a.message));
    }
};

// The .moc file included below is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
MERCANTA_TEST_MAIN(tst_ServerEntry)
#include "tst_serverentry.moc"
