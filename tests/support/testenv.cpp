#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdlib>

#include <odbcinst.h>

namespace mercanta::test {

namespace {

QTemporaryDir *sandbox()
{
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/mercanta-test-XXXXXX"));
        d->setAutoRemove(qgetenv("MERCANTA_KEEP_TEST_DIRS").isEmpty());
        return d;
    }();
    return dir;
}

void setPathEnv(const char *name, const QString &path)
{
    QDir().mkpath(QFileInfo(path).isDir() || !path.endsWith(QLatin1String(".ini")) ? path : QFileInfo(path).path());
    qputenv(name, QFile::encodeName(path));
}

} // namespace

void TestEnv::setUpProcess()
{
    // The sandbox goes when the test program ends (unless it is to be kept):
    // left behind, every run's copies of the program fill the disk.
    std::atexit([] { delete sandbox(); });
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
