#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace mercanta::test {

// A sandbox for one test program: its own settings folder, ODBC user file,
// runtime folder and a fresh copy of the program directory, so no test ever
// reads or writes the real home.
class TestEnv
{
public:
    // Sets the environment; call before the QApplication is created.
    static void setUpProcess();

    static QString rootDir();
    // A new program directory holding a copy of the delivered database.
    static QString newProgramDir(bool withDatabase = true);
    static QString deliveredDatabase();
    // Puts the built program into a program directory (hard-linked when it can be).
    static bool placeProgram(const QString &dir);
    static QString buildAppDir();
    static QString odbcIniPath();
    // Removes the user settings file and the ODBC user file.
    static void resetSettings();
    static void resetOdbcIni();
    // Replaces the ODBC user file as if before the program started: the
    // driver manager forgets what it read of the old one.
    static bool writeOdbcIni(const QByteArray &content);
    static void forgetOdbcIni();
};

} // namespace mercanta::test

// Like QTEST_MAIN for widget tests, but inside the sandbox.
#define MERCANTA_TEST_MAIN(TestObject)                                    \
    int main(int argc, char **argv)                                       \
    {                                                                     \
        mercanta::test::TestEnv::setUpProcess();                          \
        QApplication app(argc, argv);                                     \
        app.setAttribute(Qt::AA_Use96Dpi, true);                          \
        TestObject tc;                                                    \
        QTEST_SET_MAIN_SOURCE_PATH                                        \
        return QTest::qExec(&tc, argc, argv);                             \
    }
