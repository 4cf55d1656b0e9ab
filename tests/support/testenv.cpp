#include "support/testenv.h"

#include "data/datasource.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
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
    static const bool keep = [] {
        dir.setAutoRemove(qgetenv("MERCANTA_KEEP_TEST_DIRS").isEmpty());
        return true;
    }();
    Q_UNUSED(keep);
    return &dir;
}

void setPathEnv(const char *name, const QString &path)
{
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
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        command += QStringLiteral(" -c 'DROP DATABASE IF EXISTS %1 WITH (FORCE)'").arg(*it);
    command += QStringLiteral(" >/dev/null 2>&1");
    if (std::system(QFile::encodeName(command).constData()) != 0)
        fprintf(stderr, "Could not drop the test databases %s\n", qPrintable(names.join(QLatin1Char(' '))));
}

QString databaseName(const QString &suffix)
{
    return QStringLiteral("mt%1_%2").arg(::getpid()).arg(suffix);
}

// The delivered data, made once per process by the program's own set-up
// and copied from then on.
QString templateDatabase()
{
    static QString name;
    if (!name.isEmpty())
        return name;
    const QString made = databaseName(QStringLiteral("t"));
    if (!TestEnv::serverAdmin(QStringLiteral("CREATE DATABASE %1").arg(made)))
        return {};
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
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString TestEnv::newServerDatabase(bool delivered)
{
    static int counter = 0;
    static const bool dropAtExit = [] { return std::atexit(dropCreatedDatabases) == 0; }();
    Q_UNUSED(dropAtExit);
    const QString name = databaseName(QString::number(++counter));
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
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setPathEnv("HOME", root + QStringLiteral("/home"));
    setPathEnv("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
    setPathEnv("ODBCINI", odbcIniPath());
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
    static int counter = 0;
    const QString dir = rootDir() + QStringLiteral("/prog%1").arg(++counter);
    QDir().mkpath(dir);
    if (isServer()) {
        // Without the delivered data the entry names a database the server
        // does not have, as a program directory without its file.
        const QString database = withDatabase ? newServerDatabase(true) : databaseName(QStringLiteral("none"));
        if (!database.isEmpty()) {
            serverDatabases().insert(dir, database);
            writeOdbcIni(serverEntry(database));
        }
        return dir;
    }
    if (withDatabase)
        QFile::copy(deliveredDatabase(), dir + QStringLiteral("/Mercanta.mdb"));
    QFile::setPermissions(dir + QStringLiteral("/Mercanta.mdb"),
                          QFile::ReadOwner | QFile::WriteOwner);
    return dir;
}

bool TestEnv::placeProgram(const QString &dir)
{
    const QString from = buildAppDir() + QStringLiteral("/mercanta");
    const QString to = dir + QStringLiteral("/mercanta");
    // A hard link is a real file in that folder (the program finds its
    // folder through it) without a copy of a sanitizer build's executable.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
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
    QDir(odbcIniPath()).removeRecursively();
    QFile::remove(odbcIniPath());
    forgetOdbcIni();
}

bool TestEnv::writeOdbcIni(const QByteArray &content)
{
    resetOdbcIni();
    QFile f(odbcIniPath());
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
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
