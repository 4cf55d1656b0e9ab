#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

} // namespace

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
