/*
 * Checks how the settings store keeps values as text in an ini file and turns them back into
 * strings, numbers and flags. The tests write through SettingsStore and then look either through
 * the store again or straight at the file with QSettings or QFile, so that what the store answers
 * and what is on disk can be told apart. The file is shared by the tests, so init() resets the
 * settings before each one. Functions ending in _data supply the rows for the test of the same
 * name.
 */
#include "common/settingsstore.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QSettings>
#include <QTest>

using mercanta::SettingsStore;
using mercanta::test::TestEnv;

class tst_Settings : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before every test function and every data row, so rows that reuse a
    // key, such as Options/Value, do not depend on their order.
    void init() { TestEnv::resetSettings(); }

    void livesInTheUsersConfigFolder()
    {
        SettingsStore::write("Settings", "MainLeft", 1200);
        QCOMPARE(SettingsStore::fileName(), TestEnv::rootDir() + "/config/Ledgrove/Mercanta.conf");
        // A separate QSettings on the same path shows that group and key land in the file as
        // Settings/MainLeft, and not only in what the store itself answers.
        QSettings raw(SettingsStore::fileName(), QSettings::IniFormat);
        QCOMPARE(raw.value("Settings/MainLeft").toString(), QStringLiteral("1200"));
    }

    void writesTextForms_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("stored");
        // Booleans are stored capitalised, whereas QVariant's own toString() would give true and
        // false.
        QTest::newRow("true") << QVariant(true) << "True";
        QTest::newRow("false") << QVariant(false) << "False";
        QTest::newRow("int") << QVariant(3) << "3";
        QTest::newRow("negative") << QVariant(-1) << "-1";
        QTest::newRow("fraction") << QVariant(1234.5) << "1234.5";
        QTest::newRow("text") << QVariant(QStringLiteral("O'Hara \\ {x}")) << "O'Hara \\ {x}";
        QTest::newRow("empty text") << QVariant(QString()) << "";
    }
    void writesTextForms()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, stored);
        SettingsStore::write("Options", "Value", value);
        QVERIFY(SettingsStore::contains("Options", "Value"));
        // No row stores the word default, so a value that was missed would show at once. For the
        // empty row this means that empty text counts as present and comes back as it is.
        QCOMPARE(SettingsStore::read("Options", "Value", "default"), stored);
    }

    void absentOrForeignValuesGiveTheDefault()
    {
        QCOMPARE(SettingsStore::read("Settings", "Nothing"), QString());
        QCOMPARE(SettingsStore::read("Settings", "Nothing", "1900"), QStringLiteral("1900"));
        {
            // Another tool stored a value that is not text.
            QSettings raw(SettingsStore::fileName(), QSettings::IniFormat);
            // The inner block matters: QSettings writes its pending changes when it is destroyed,
            // which happens before the store reads.
            raw.setValue("Settings/MainTop", QPoint(3, 4));
        }
        QCOMPARE(SettingsStore::read("Settings", "MainTop", "1000"), QStringLiteral("1000"));
        QCOMPARE(SettingsStore::readNumber("Settings", "MainTop", 1000), 1000.0);
    }

    void batchReplacesTheFileOnceAtItsEnd()
    {
        SettingsStore::write("Settings", "Gone", "x");
        // Reads the file itself, past the store; a file that cannot be opened counts as empty
        // text.
        const auto onDisk = [] {
            QFile f(SettingsStore::fileName());
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        {
            // A batch lasts as long as its object, so the braces decide when the file is written.
            // Closing the inner pair changes nothing on disk; closing the outer pair brings both
            // new values and the removal of Gone together.
            const SettingsStore::Batch outer;
            QVERIFY(SettingsStore::write("Settings", "MainLeft", 1200));
            {
                const SettingsStore::Batch inner;
                QVERIFY(SettingsStore::write("Settings", "MainTop", 800));
                SettingsStore::remove("Settings", "Gone");
            }
            // Readers see the values at once; the file waits for the outer batch.
            QCOMPARE(SettingsStore::read("Settings", "MainLeft"), QStringLiteral("1200"));
            QCOMPARE(SettingsStore::read("Settings", "MainTop"), QStringLiteral("800"));
            QVERIFY(!SettingsStore::contains("Settings", "Gone"));
            QVERIFY(!onDisk().contains("MainLeft"));
            QVERIFY(onDisk().contains("Gone"));
        }
        const QString text = onDisk();
        QVERIFY(text.contains("MainLeft=1200"));
        QVERIFY(text.contains("MainTop=800"));
        QVERIFY(!text.contains("Gone"));
        // Outside a batch each write reaches the file by itself again.
        SettingsStore::write("Settings", "MainWidth", 6000);
        QVERIFY(onDisk().contains("MainWidth=6000"));
    }

    void aValueAlreadyHeldLeavesTheFileAlone()
    {
        QVERIFY(SettingsStore::write("Settings", "MainLeft", 1200));
        const QDateTime written = QFileInfo(SettingsStore::fileName()).lastModified();
        {
            // Changed behind the program's back (the same file, written anew).
            QFile f(SettingsStore::fileName());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            f.close();
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
            f.setFileTime(written.addSecs(-60), QFileDevice::FileModificationTime);
        }
        const QDateTime before = QFileInfo(SettingsStore::fileName()).lastModified();
        // Writing a value already held reports success, and the unchanged modification time shows
        // that the file was not touched.
        QVERIFY(SettingsStore::write("Settings", "MainLeft", 1200));
        QCOMPARE(QFileInfo(SettingsStore::fileName()).lastModified(), before);
        // Stored by another tool in a form that is not text: written as text.
        {
            QSettings raw(SettingsStore::fileName(), QSettings::IniFormat);
            raw.setValue("Settings/MainTop", QPoint(3, 4));
        }
        // find() gives an empty optional for an entry that is not text, so the next write cannot
        // take it for a value already held and replaces it with 800.
        QVERIFY(!SettingsStore::find("Settings", "MainTop"));
        QVERIFY(SettingsStore::write("Settings", "MainTop", 800));
        QCOMPARE(SettingsStore::find("Settings", "MainTop"), std::optional<QString>(QStringLiteral("800")));
        // A different value is written.
        QVERIFY(SettingsStore::write("Settings", "MainLeft", 1300));
        QVERIFY(QFileInfo(SettingsStore::fileName()).lastModified() != before);
        QCOMPARE(SettingsStore::read("Settings", "MainLeft"), QStringLiteral("1300"));
    }

    void readsNumbersAndFlags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number"); // default 42
        QTest::addColumn<bool>("flag");     // default true
        QTest::newRow("number") << "1900" << 1900.0 << true;
        QTest::newRow("zero") << "0" << 0.0 << false;
        // When the text is a number the flag follows it: 0 is false, while 1900 and -1 are true.
        QTest::newRow("minus one") << "-1" << -1.0 << true;
        QTest::newRow("True") << "True" << 42.0 << true;
        // The two readers part here: False is no number and gives the default 42, but it is a
        // known flag and overrides the default true.
        QTest::newRow("False") << "False" << 42.0 << false;
        QTest::newRow("garbage") << "abc" << 42.0 << true;
        QTest::newRow("inf") << "inf" << 42.0 << true;
        QTest::newRow("blank") << "" << 42.0 << true;
    }
    void readsNumbersAndFlags()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(bool, flag);
        SettingsStore::write("Settings", "X", text);
        // No row stores 42, so a result of 42 can only be the default.
        QCOMPARE(SettingsStore::readNumber("Settings", "X", 42), number);
        QCOMPARE(SettingsStore::readFlag("Settings", "X", true), flag);
    }

    void leadingInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("digit") << "3" << 3;
        // Digits are taken from the front up to the first other character; text that starts with
        // none gives 0.
        QTest::newRow("trailing text") << "2abc" << 2;
        QTest::newRow("text") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        // Too large for an int, so the result is held at 999999999 instead of overflowing.
        QTest::newRow("huge") << "99999999999999" << 999999999;
        QTest::newRow("negative") << "-7" << -7;
    }
    void leadingInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(SettingsStore::leadingInteger(text), value);
    }
};

int main(int argc, char **argv)
{
    // The environment is set up before the application object exists, and so before init() first
    // touches the settings. No window is needed, so QCoreApplication is enough.
    TestEnv::setUpProcess();
    QCoreApplication app(argc, argv);
    tst_Settings tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_settings.moc"
