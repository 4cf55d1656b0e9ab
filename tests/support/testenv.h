#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace mercanta::test {

// A sandbox for one test program: its own settings folder, ODBC user file,
// runtime folder and a fresh copy of the program directory, so no test ever
// reads or writes the real home.
//
// With MERCANTA_TEST_SERVER naming a server's socket folder (tests/support/
// pgcluster), every program directory has a fresh server database instead of
// the file, holding the delivered data, and the data source's entry names it;
// the databases go when the test program ends.
class TestEnv
{
public:
    // Sets the environment; call before the QApplication is created.
    static void setUpProcess();

    static QString rootDir();
    // Whether the tests run against a server, and its socket folder.
    static bool isServer();
    static QString serverSocketDir();
    // The server database a program directory was given; empty on the file.
    static QString serverDatabase(const QString &programDir);
    // A new, empty server database (its name), or one holding the delivered
    // data; dropped when the test program ends.
    static QString newServerDatabase(bool delivered);
    // The data source's entry for a server database, as a seat's own file
    // holds it; the login is the trusted "mercanta" unless given.
    static QByteArray serverEntry(const QString &database, const QString &user = QString());
    // A statement run as the server's superuser on its maintenance database
    // (roles, databases); false with a warning when it fails.
    static bool serverAdmin(const QString &statement, const QString &database = QString());
    // A login role of the server's (made when missing) with no rights of its
    // own; given a database, it may read every table there and nothing more.
    static bool serverLogin(const QString &role, const QString &readableDatabase = QString());
    // A new program directory holding a copy of the delivered database.
    static QString newProgramDir(bool withDatabase = true);
    // A new program directory holding a copy of another's files and data:
    // its file copied, or on the server a clone of its database, which the
    // data source's entry then names. The server clones only a database no
    // one is connected to: this process's connections to it are closed for
    // that moment and opened again.
    static QString copyProgramDir(const QString &from);
    // The ODBC user file for a run of the program in that directory: on the
    // server one of its own naming the directory's database, so that runs in
    // several directories each reach their own; on the file the process's.
    static QString odbcIniFor(const QString &programDir);
    static QString deliveredDatabase();
    // The launcher `mercanta` and the two programs it starts.
    static const QStringList &programFiles();
    // Puts them into a program directory (hard-linked when they can be).
    static bool placeProgram(const QString &dir);
    static bool placeProgramFile(const QString &dir, const QString &file);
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
