/*
 * Points the ODBC driver manager at a folder that registers no driver, then checks that opening
 * the database reports the driver as missing and leaves no data source entry behind.
 */
#include "data/datasource.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace mercanta;
using mercanta::test::TestEnv;

// Its own program: the driver manager caches the driver list per process.
class tst_NoDriver : public QObject
{
    Q_OBJECT
private slots:
    void missingDriverReported()
    {
        const QString sysDir = TestEnv::rootDir() + "/nodrivers";
        QDir().mkpath(sysDir);
        QFile(sysDir + "/odbcinst.ini").open(QIODevice::WriteOnly);
        // The variable must be set before the first open, since the driver list is read then.
        qputenv("ODBCSYSINI", sysDir.toLocal8Bit());
        const auto out = DataSource::openMain(TestEnv::newProgramDir());
        QCOMPARE(out.status, DataSource::Status::DriverMissing);
        QCOMPARE(out.message, DataSource::driverMissingMessage());
        QFile ini(TestEnv::odbcIniPath());
        if (ini.open(QIODevice::ReadOnly))
            QVERIFY(!ini.readAll().contains("mdbMercanta"));
    }
};

MERCANTA_TEST_MAIN(tst_NoDriver)
#include "tst_nodriver.moc"
