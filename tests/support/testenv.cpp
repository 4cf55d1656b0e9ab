/*
 * Builds the private world a test program runs in: a temporary folder with its own home, settings
 * and ODBC user file, and numbered program directories under it. setUpProcess points the
 * environment there; newProgramDir and copyProgramDir then hand out directories. With a server
 * configured, a directory's data is a PostgreSQL database, cloned from a template or from another
 * directory's database. A map from directory to database and a list of databases to drop at exit
 * are process-wide. The process's ODBC file names one database at a time, so its last rewrite
 * decides where the next connection goes.
 */
#include "support/testenv.h"

#include "data/datasource.h"
#include "data/datasql.h"
#include "app/programroute.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <cstdlib>
#include <unistd.h>

#include <odbcinst.h>

namespace mercanta::test {

namespace {

// An object, not a pointer: its destructor at exit removes the sandbox, which
// holds copies of databases and programs.
QTemporaryDir *sandbox()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/mercanta-test-XXXXXX"));
    // The initializer of a static runs once, so the variable is read on the first call only. Any
    // non-empty value leaves the folder on disk after the run.
    static const bool keep = [] {
        dir.setAutoRemove(qgetenv("MERCANTA_KEEP_TEST_DIRS").isEmpty());
        return true;
    }();
    Q_UNUSED(keep);
    return &dir;
}

void setPathEnv(const char *name, const QString &path)
{
    // An .ini path that is not already a folder names a file, so only its parent is made:
    // /odbc/odbc.ini creates /odbc. Other paths are made whole.
    QDir().mkpath(QFileInfo(path).isDir() || !path.endsWith(QLatin1String(".ini")) ? path : QFileInfo(path).path());
    qputenv(name, QFile::encodeName(path));
}

QHash<QString, QString> &serverDatabases()
{
    static QHash<QString, QString> byDir;
    return byDir;
}

// Kept past the static objects' end: the databases are dropped after it.
QStringList &createdDatabases()
{
    static auto *names = new QStringList;
    return *names;
}

// Every database this process made goes at its end, whatever still holds
// a connection to it.
void dropCreatedDatabases()
{
    const QStringList &names = createdDatabases();
    if (names.isEmpty())
        return;
    QString command = QStringLiteral("psql -X -q -h '%1' -U mercanta -d postgres").arg(TestEnv::serverSocketDir());
    // Newest first, so the template goes after the copies made from it. Each -c reaches the server
    // as a request of its own, which DROP DATABASE needs because it cannot run inside a
    // transaction block.
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        command += QStringLiteral(" -c 'DROP DATABASE IF EXISTS %1 WITH (FORCE)'").arg(*it);
    command += QStringLiteral(" >/dev/null 2>&1");
    if (std::system(QFile::encodeName(command).constData()) != 0)
        fprintf(stderr, "Could not drop the test databases %s\n", qPrintable(names.join(QLatin1Char(' '))));
}

// Each program directory's own ODBC user file, written when it is given
// its database.
QString directoryOdbcIni(const QString &programDir)
{
    return TestEnv::rootDir() + QStringLiteral("/odbc/%1.ini").arg(QFileInfo(programDir).fileName());
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Gives a program directory its server database: its own ODBC file and,
// as the newest directory, the process's.
void assignServerDatabase(const QString &dir, const QString &database)
{
    serverDatabases().insert(dir, database);
    writeFile(directoryOdbcIni(dir), TestEnv::serverEntry(database));
    TestEnv::writeOdbcIni(TestEnv::serverEntry(database));
}

// Numbers are not reused within a process: prog1, prog2 and so on. The ODBC files named after
// these folders stay apart for the same reason.
QString nextProgramDir()
{
    static int counter = 0;
    const QString dir = TestEnv::rootDir() + QStringLiteral("/prog%1").arg(++counter);
    QDir().mkpath(dir);
    return dir;
}

// The connections of this process open on that server database, closed;
// their names, to open them again.
QStringList closeConnectionsTo(const QString &database)
{
    QStringList closed;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() || DataSource::backendOf(db) != Backend::Server)
            continue;
        // Stays empty when the query fails, and the connection is then left open. The inner block
        // destroys the query before db.close(), so no statement is still active on the connection.
        QString current;
        {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT current_database()")) && q.next())
                current = q.value(0).toString();
        }
        if (current == database) {
            db.close();
            closed << name;
        }
    }
    return closed;
}

// Opens them again as the data source opens a server connection.
bool reopenConnections(const QStringList &names, const QString &database)
{
    if (names.isEmpty())
        return true;
    // An ODBC data source name is resolved when a connection opens, so the entry has to name this
    // database before the loop starts.
    TestEnv::writeOdbcIni(TestEnv::serverEntry(database));
    bool ok = true;
    for (const QString &name : names) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.open()) {
            qWarning() << "The connection" << name << "could not be opened again:" << db.lastError().text();
            ok = false;
            continue;
        }
        for (const QString &statement : datasql::serverSession()) {
            QSqlQuery q(db);
            if (!q.exec(statement)) {
                qWarning() << statement << q.lastError().text();
                ok = false;
            }
        }
    }
    return ok;
}

// The process id keeps test programs running side by side on one server apart: process 4711 with
// the suffix t gets mt4711_t.
QString databaseName(const QString &suffix)
{
    return QStringLiteral("mt%1_%2").arg(::getpid()).arg(suffix);
}

// The delivered data, made once per process by the program's own set-up
// and copied from then on.
QString templateDatabase()
{
    // Set only after the set-up has succeeded, so a half-filled database is never used as a
    // template.
    static QString name;
    if (!name.isEmpty())
        return name;
    const QString made = databaseName(QStringLiteral("t"));
    if (!TestEnv::serverAdmin(QStringLiteral("CREATE DATABASE %1").arg(made)))
        return {};
    // Listed before the set-up runs, so that it is dropped at exit even when the set-up fails.
    createdDatabases() << made;
    TestEnv::writeOdbcIni(TestEnv::serverEntry(made));
    bool ok = false;
    {
        QSqlError error;
        QSqlDatabase db = DataSource::openConnection(QLatin1String(DataSource::Name), QStringLiteral("testtemplate"),
                                                     &error);
        QString reason;
        ok = db.isOpen() && DataSource::createServerSchema(db, &reason);
        if (!ok)
            qWarning() << "The delivered data could not be set up on the server:" << error.text() << reason;
        // The server refuses to clone a database that has open connections, so this one must be
        // closed before the name is returned. The end of the block destroys the handle, which
        // removeDatabase needs to avoid a Qt warning about a connection in use.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("testtemplate"));
    if (ok)
        name = made;
    return name;
}

} // namespace

bool TestEnv::isServer()
{
    return !serverSocketDir().isEmpty();
}

QString TestEnv::serverSocketDir()
{
    return qEnvironmentVariable("MERCANTA_TEST_SERVER");
}

QString TestEnv::serverDatabase(const QString &programDir)
{
    return serverDatabases().value(programDir);
}

QByteArray TestEnv::serverEntry(const QString &database, const QString &user)
{
    return QStringLiteral("[mdbMercanta]\nDriver=PostgreSQL Unicode\nServername=%1\nDatabase=%2\nUsername=%3\n")
        .arg(serverSocketDir(), database, user.isEmpty() ? QStringLiteral("mercanta") : user)
        .toUtf8();
}

// Connects with a full driver string instead of a data source name, so it works whatever the ODBC
// user file holds at the moment.
bool TestEnv::serverAdmin(const QString &statement, const QString &database)
{
    const QString name = QStringLiteral("testadmin");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=%1;Database=%2;Username=mercanta")
                               .arg(serverSocketDir(), database.isEmpty() ? QStringLiteral("postgres") : database));
        if (!db.open()) {
            qWarning() << "The test server cannot be reached:" << db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = q.exec(statement);
            if (!ok)
                qWarning() << statement << q.lastError().text();
        }
        db.close();
    }
    // The connection name is the same on each call, so it is freed here. This stands outside the
    // block because Qt wants the QSqlDatabase and QSqlQuery objects gone first.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool TestEnv::serverLogin(const QString &role, const QString &readableDatabase)
{
    // PostgreSQL has no CREATE ROLE IF NOT EXISTS, hence the DO block. The role is compared as
    // text but created unquoted, which folds it to lower case, so callers must pass a plain
    // lower-case name.
    if (!serverAdmin(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                                    "CREATE ROLE %1 LOGIN; END IF; END$$")
                         .arg(role)))
        return false;
    // The grant has to run inside the readable database, because it covers the schema of the
    // database it is connected to. It reaches the tables that exist now, not ones created later.
    return readableDatabase.isEmpty()
           || serverAdmin(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(role),
                          readableDatabase);
}

QString TestEnv::newServerDatabase(bool delivered)
{
    static int counter = 0;
    static const bool dropAtExit = [] { return std::atexit(dropCreatedDatabases) == 0; }();
    Q_UNUSED(dropAtExit);
    const QString name = databaseName(QString::number(++counter));
    // An empty name means either that no template is wanted or that its set-up failed. The check
    // below tells them apart, so a failed set-up does not yield an empty database in place of the
    // delivered data.
    const QString from = delivered ? templateDatabase() : QString();
    if (delivered && from.isEmpty())
        return {};
    if (!serverAdmin(from.isEmpty() ? QStringLiteral("CREATE DATABASE %1").arg(name)
                                    : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, from)))
        return {};
    createdDatabases() << name;
    return name;
}

void TestEnv::setUpProcess()
{
    const QString root = rootDir();
    setPathEnv("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    setPathEnv("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    // The XDG rules want the runtime folder open to its owner alone, and Qt warns about looser
    // permissions.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setPathEnv("HOME", root + QStringLiteral("/home"));
    setPathEnv("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
    setPathEnv("ODBCINI", odbcIniPath());
    // Qt's own test mode would move the standard paths to other folders, past the variables set
    // above.
    QStandardPaths::setTestModeEnabled(false);
}

QString TestEnv::rootDir()
{
    return sandbox()->path();
}

QString TestEnv::odbcIniPath()
{
    return rootDir() + QStringLiteral("/odbc/odbc.ini");
}

QString TestEnv::deliveredDatabase()
{
    return QStringLiteral(MERCANTA_DELIVERED_DB);
}

QString TestEnv::buildAppDir()
{
    return QStringLiteral(MERCANTA_APP_DIR);
}

QString TestEnv::newProgramDir(bool withDatabase)
{
    const QString dir = nextProgramDir();
    if (isServer()) {
        // Without the delivered data the entry names a database the server
        // does not have, as a program directory without its file.
        const QString database = withDatabase ? newServerDatabase(true) : databaseName(QStringLiteral("none"));
        if (!database.isEmpty())
            assignServerDatabase(dir, database);
        return dir;
    }
    if (withDatabase)
        QFile::copy(deliveredDatabase(), dir + QStringLiteral("/Mercanta.mdb"));
    // QFile::copy takes over the source's permissions, so a read-only delivered file would
    // otherwise give a read-only copy.
    QFile::setPermissions(dir + QStringLiteral("/Mercanta.mdb"),
                          QFile::ReadOwner | QFile::WriteOwner);
    return dir;
}

QString TestEnv::copyProgramDir(const QString &from)
{
    const QString dir = nextProgramDir();
    const QString database = QString::fromLatin1(DataSource::FileName);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(from).relativeFilePath(path);
        // The file's journal stays behind: every commit is in the file itself.
        if (relative.startsWith(database + QLatin1Char('-')))
            continue;
        // The whole relative path is compared, so only a program at the top of the directory
        // matches. It is placed afresh from the build folder instead of being copied from the
        // source directory.
        if (programFiles().contains(relative)) {
            if (!placeProgramFile(dir, relative))
                qWarning() << "The program" << relative << "could not be put into" << dir;
            continue;
        }
        QDir().mkpath(QFileInfo(dir + QLatin1Char('/') + relative).path());
        if (!QFile::copy(path, dir + QLatin1Char('/') + relative))
            qWarning() << "Could not copy" << path << "into" << dir;
    }
    if (!isServer()) {
        QFile::setPermissions(dir + QLatin1Char('/') + database, QFile::ReadOwner | QFile::WriteOwner);
        return dir;
    }
    const QString old = serverDatabase(from);
    if (old.isEmpty()) {
        qWarning() << from << "has no server database of its own to copy";
        return dir;
    }
    // The number comes from the list, not a counter: in process 4711, with three databases made so
    // far, the clone is mt4711_4c. The c keeps it apart from the plain numbers of
    // newServerDatabase.
    const QString clone = databaseName(QString::number(createdDatabases().size() + 1) + QStringLiteral("c"));
    const QStringList closed = closeConnectionsTo(old);
    const bool made = serverAdmin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(clone, old));
    // Runs whether or not the clone was made, so the closed connections are opened again either
    // way. It must come before assignServerDatabase: it points the ODBC file at the old database,
    // and the later write leaves it naming the clone.
    reopenConnections(closed, old);
    if (made) {
        createdDatabases() << clone;
        assignServerDatabase(dir, clone);
    }
    return dir;
}

QString TestEnv::odbcIniFor(const QString &programDir)
{
    return serverDatabases().contains(programDir) ? directoryOdbcIni(programDir) : odbcIniPath();
}

const QStringList &TestEnv::programFiles()
{
    static const QStringList files = {QStringLiteral("mercanta"), QString::fromLatin1(ProgramRoute::DataProgram),
                                      QString::fromLatin1(ProgramRoute::WindowProgram)};
    return files;
}

bool TestEnv::placeProgram(const QString &dir)
{
    for (const QString &file : programFiles()) {
        if (!placeProgramFile(dir, file))
            return false;
    }
    return true;
}

bool TestEnv::placeProgramFile(const QString &dir, const QString &file)
{
    const QString from = buildAppDir() + QLatin1Char('/') + file;
    const QString to = dir + QLatin1Char('/') + file;
    // A hard link is a real file in that folder (the program finds its
    // folder through it) without a copy of a sanitizer build's executable.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // Reached when the link fails, for example because the build folder is on another file system.
    // An existing target makes both the link and the copy fail, so a program already there is not
    // replaced.
    return QFile::copy(from, to)
        && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestEnv::resetSettings()
{
    QDir(rootDir() + QStringLiteral("/config")).removeRecursively();
    QDir().mkpath(rootDir() + QStringLiteral("/config"));
}

void TestEnv::resetOdbcIni()
{
    // Covers a folder standing in the file's place; on a plain file this does nothing and the next
    // line removes it.
    QDir(odbcIniPath()).removeRecursively();
    QFile::remove(odbcIniPath());
    forgetOdbcIni();
}

bool TestEnv::writeOdbcIni(const QByteArray &content)
{
    resetOdbcIni();
    QFile f(odbcIniPath());
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    // The content has to be in the file before the driver manager is told to forget, so that its
    // next read finds the new entries. The folder itself comes from setUpProcess.
    f.close();
    forgetOdbcIni();
    return ok;
}

void TestEnv::forgetOdbcIni()
{
    // Any successful write makes the driver manager drop the entries it
    // keeps for some seconds; this one goes to a scratch file of our own.
    const QByteArray scratch = QFile::encodeName(rootDir() + QStringLiteral("/odbc/scratch.ini"));
    SQLWritePrivateProfileString("scratch", "forget", "1", scratch.constData());
}

} // namespace mercanta::test
