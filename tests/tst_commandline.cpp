/*
 * Tests the command line at three levels: the parser called in this process with a fixed date, the
 * launcher's choice of program held against that parser, and the built program run as a child
 * process. The table tests come in pairs, where the slot ending in _data fills rows and its
 * partner runs once for each row. The tests that start the program share the directory that
 * initTestCase makes, so the database in it carries over from one test to the next. A test that
 * changes that database therefore has to leave it usable. Where a check needs the file's own bytes
 * or the file's program directory, the test is skipped on the server back end.
 */
#include "app/datacommand.h"
#include "app/programroute.h"
#include "app/singleinstance.h"
#include "csv/csvcommand.h"
#include "data/databasebackup.h"
#include "reports/reportcommand.h"
#include "support/programrun.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>
#include <vector>

using namespace mercanta;
using mercanta::test::TestEnv;
using Action = CommandLine::Action;

// Lets the enum be a column type in the test tables, where QFETCH looks values up by their meta
// type. The macro specialises a Qt template, so it has to stand at global scope, outside the
// namespaces.
Q_DECLARE_METATYPE(CommandLine::Action)
using Command = ProgramRoute::Route::Command;
Q_DECLARE_METATYPE(ProgramRoute::Route::Command)

namespace {

// The day the parser is told it is.
const QDate Today(2026, 3, 15);

} // namespace

// The program's arguments: which start they ask for, and every report
// command that is wrong refused with its reason before anything runs.
class tst_CommandLine : public QObject
{
    Q_OBJECT

    QString m_dir;

    using Run = test::ProgramRun;

    // The real program, with no display and no platform chosen.
    Run run(const QStringList &args) { return test::runWithoutDisplay(m_dir, args); }

    // A statement on the program's data through the back end's own shell,
    // outside the program: its status and what it printed.
    QPair<int, QByteArray> shell(const QString &sql)
    {
        QProcess p;
        // The psql switches skip the user's start-up file and strip headers and alignment, so that
        // a count comes back as a bare "1", the same as sqlite3 prints it. ON_ERROR_STOP is set so
        // that a failing statement shows in the exit status. One expected value then serves both
        // back ends.
        if (TestEnv::isServer())
            p.start("psql", {"-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1", "-h", TestEnv::serverSocketDir(), "-U",
                             "mercanta", "-d", TestEnv::serverDatabase(m_dir), "-c", sql});
        else
            p.start("sqlite3", {m_dir + "/Mercanta.mdb", sql});
        if (!p.waitForFinished(30000))
            p.kill();
        // What the shell complains about goes to the test log next to its statement, because
        // callers get back just the status and the standard output.
        const QByteArray err = p.readAllStandardError();
        if (!err.isEmpty())
            qWarning() << sql << err;
        // An exit code means something only after a normal end, so a crash is given as -1, which
        // fails the callers' comparison with 0. Trimming drops the line end after the value;
        // without it "1\n" would not equal "1".
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().trimmed()};
    }

private slots:
    // Qt Test calls this once before the other slots, and a failed check here keeps them from
    // running, so no test meets a directory without the program in it.
    void initTestCase()
    {
        m_dir = TestEnv::newProgramDir();
        QVERIFY(TestEnv::placeProgram(m_dir));
    }

    // Without a report or data command, Qt's own options pass through as an ordinary window start.
    // A request for help wins wherever it stands, even beside a complete command.
    void startsWithoutReport_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Action>("action");
        QTest::newRow("no arguments") << QStringList{} << Action::Window;
        QTest::newRow("Qt's options") << QStringList{"-style", "fusion", "-reverse"} << Action::Window;
        QTest::newRow("Qt's platform") << QStringList{"-platform", "offscreen"} << Action::Window;
        QTest::newRow("--help") << QStringList{"--help"} << Action::Help;
        QTest::newRow("-h") << QStringList{"-h"} << Action::Help;
        QTest::newRow("help among Qt's options") << QStringList{"-reverse", "-h"} << Action::Help;
        QTest::newRow("help with a report") << QStringList{"--report", "Sales Report", "--help"} << Action::Help;
        // Here -h stands where the file name of --pdf belongs. It is still read as help, whereas
        // "-reverse" in the same place is refused as an option.
        QTest::newRow("help where a value goes") << QStringList{"--report", "Sales Report", "--pdf", "-h"} << Action::Help;
        QTest::newRow("help with a backup") << QStringList{"--backup", "b.mdb", "-h"} << Action::Help;
    }
    void startsWithoutReport()
    {
        QFETCH(QStringList, args);
        QFETCH(Action, action);
        const CommandLine c = ReportCommand::parse(args, Today);
        QCOMPARE(c.action, action);
        QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
    }

    void reportAccepted_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("number");
        const QString sales = QStringLiteral("Sales Report");
        QTest::newRow("plain") << QStringList{"--report", "Customer Listing", "--pdf", "a.pdf"} << "Customer Listing"
                               << "a.pdf" << QDate() << QDate() << "" << 0;
        // With neither end given, the period runs from the first of the current month to the day
        // passed in: Today is 2026-03-15, so it becomes 2026-03-01 to 2026-03-15. The row also
        // puts --pdf first, since the order of the options is free.
        QTest::newRow("period defaulted") << QStringList{"--pdf", "a.pdf", "--report", sales} << sales << "a.pdf"
                                          << QDate(2026, 3, 1) << Today << "" << 0;
        QTest::newRow("from alone") << QStringList{"--report", sales, "--from", "2026-03-10", "--pdf", "a.pdf"} << sales
                                    << "a.pdf" << QDate(2026, 3, 10) << Today << "" << 0;
        // A lone --to leaves the start at its default, the first of the month of Today. The end
        // has to fall on or after that day, as 2026-03-02 does here.
        QTest::newRow("to alone") << QStringList{"--report", sales, "--to", "2026-03-02", "--pdf", "a.pdf"} << sales
                                  << "a.pdf" << QDate(2026, 3, 1) << QDate(2026, 3, 2) << "" << 0;
        // A period may start and end on the same day; it is a start later than the end that is
        // refused.
        QTest::newRow("one day") << QStringList{"--report", sales, "--from", "2025-01-01", "--to", "2025-01-01", "--pdf", "a"}
                                 << sales << "a" << QDate(2025, 1, 1) << QDate(2025, 1, 1) << "" << 0;
        // After = the value is taken as it stands, so a file name may begin with a dash. Written
        // as a separate argument, "-odd.pdf" would count as an option.
        QTest::newRow("values after =") << QStringList{"--report=Inventory Report", "--pdf=-odd.pdf"} << "Inventory Report"
                                        << "-odd.pdf" << QDate() << QDate() << "" << 0;
        // "-1" begins with a dash but is a number, so it is accepted as a separate value and not
        // mistaken for an option.
        QTest::newRow("credit note") << QStringList{"--report", "Transaction Report", "--type", "-1", "--number", "7",
                                                    "--pdf", "cn.pdf"}
                                     << "Transaction Report" << "cn.pdf" << QDate() << QDate() << "-1" << 7;
        // A type may be given as a letter, and the request holds its number form: "o" arrives as
        // "0".
        QTest::newRow("type as a letter") << QStringList{"--report", "Transaction Report", "--type", "o", "--number", "3",
                                                         "--pdf", "po.pdf"}
                                          << "Transaction Report" << "po.pdf" << QDate() << QDate() << "0" << 3;
    }
    void reportAccepted()
    {
        QFETCH(QStringList, args);
        const CommandLine c = ReportCommand::parse(args, Today);
        // Checked first and with the parser's own reason as the message, so that a wrongly refused
        // row says why instead of failing on an empty field further down.
        QVERIFY2(c.action == Action::Report, qPrintable(c.error));
        QTEST(c.request.name, "name");
        QTEST(c.pdf, "pdf");
        // The period's ends are optional in the request. An absent one is turned into the invalid
        // date that the table uses for "no period".
        QTEST(c.request.from.value_or(QDate()), "from");
        QTEST(c.request.to.value_or(QDate()), "to");
        QTEST(c.request.type, "type");
        // QTEST reads the column as the type of the value it is given, so the number is cast to
        // the int the column was declared with.
        QTEST(int(c.request.number), "number");
    }

    void dataCommandAccepted_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("file");
        QTest::newRow("backup") << QStringList{"--backup", "b.mdb"} << Action::Backup << "b.mdb";
        QTest::newRow("backup after =") << QStringList{"--backup=-odd.mdb"} << Action::Backup << "-odd.mdb";
        QTest::newRow("restore") << QStringList{"--restore", "/tmp/x y.mdb"} << Action::Restore << "/tmp/x y.mdb";
        // The option ends at the first =, and later ones belong to the value: "--restore=a=b.mdb"
        // names the file "a=b.mdb".
        QTest::newRow("restore after =") << QStringList{"--restore=a=b.mdb"} << Action::Restore << "a=b.mdb";
    }
    void dataCommandAccepted()
    {
        QFETCH(QStringList, args);
        const CommandLine c = ReportCommand::parse(args, Today);
        QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
        QTEST(c.action, "action");
        QTEST(c.file, "file");
    }

    // The launcher sends to the data program exactly what the whole program
    // reads as a data command, the same file included; everything it would
    // refuse stays with the whole program, which says why.
    void routedAsTheWholeProgramReads_data()
    {
        // Command::Window is the expected answer for window starts, help and reports, and also for
        // malformed data commands such as a missing file or a surplus argument. Those go to the
        // whole program because it has the messages for them.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Command>("command");
        QTest::newRow("no arguments") << QStringList{} << Command::Window;
        QTest::newRow("Qt's options") << QStringList{"-style", "fusion"} << Command::Window;
        QTest::newRow("help") << QStringList{"--help"} << Command::Window;
        QTest::newRow("report") << QStringList{"--report", "Inventory Report", "--pdf", "a.pdf"} << Command::Window;
        QTest::newRow("backup") << QStringList{"--backup", "b.mdb"} << Command::Backup;
        QTest::newRow("backup after =") << QStringList{"--backup=-odd.mdb"} << Command::Backup;
        // A negative number is a valid separate value, so "-1" is a file name here, while
        // "-reverse" and a lone "-" further down are not.
        QTest::newRow("backup to a number") << QStringList{"--backup", "-1"} << Command::Backup;
        QTest::newRow("backup with = in the name") << QStringList{"--backup", "a=b.mdb"} << Command::Backup;
        QTest::newRow("restore") << QStringList{"--restore", "/tmp/x y.mdb"} << Command::Restore;
        QTest::newRow("restore after =") << QStringList{"--restore=a=b.mdb"} << Command::Restore;
        QTest::newRow("backup without file") << QStringList{"--backup"} << Command::Window;
        QTest::newRow("backup empty file") << QStringList{"--backup="} << Command::Window;
        QTest::newRow("backup empty value") << QStringList{"--backup", ""} << Command::Window;
        QTest::newRow("backup to an option") << QStringList{"--backup", "-reverse"} << Command::Window;
        QTest::newRow("backup to a dash") << QStringList{"--backup", "-"} << Command::Window;
        QTest::newRow("backup with help") << QStringList{"--backup", "b.mdb", "-h"} << Command::Window;
        QTest::newRow("help as the file") << QStringList{"--backup", "--help"} << Command::Window;
        QTest::newRow("backup after =, more") << QStringList{"--backup=a.mdb", "b.mdb"} << Command::Window;
        QTest::newRow("backup and restore") << QStringList{"--backup", "a.mdb", "--restore", "b.mdb"} << Command::Window;
        QTest::newRow("restore twice") << QStringList{"--restore", "a.mdb", "--restore=b.mdb"} << Command::Window;
        // A backup is recognised by the launcher when it is the first argument. With something
        // before it, the whole program gets the line and refuses it for the extra argument.
        QTest::newRow("backup second") << QStringList{"-reverse", "--backup", "a.mdb"} << Command::Window;
        QTest::newRow("backup with a report") << QStringList{"--report", "Inventory Report", "--backup", "a.mdb"}
                                              << Command::Window;
        QTest::newRow("not quite the option") << QStringList{"--backups", "a.mdb"} << Command::Window;
        // Set-up counts in first place alone, and there it wins whatever follows. In second place,
        // two rows down, it is not recognised.
        QTest::newRow("set-up") << QStringList{"--init-database"} << Command::InitDatabase;
        QTest::newRow("set-up with more") << QStringList{"--init-database", "x"} << Command::InitDatabase;
        QTest::newRow("set-up second") << QStringList{"x", "--init-database"} << Command::Window;
        QTest::newRow("export") << QStringList{"--export-csv", "products", "p.csv"} << Command::ExportCsv;
        QTest::newRow("export after =") << QStringList{"--export-csv=recipients", "r.csv"} << Command::ExportCsv;
        // Export is recognised wherever it stands, even misplaced or where the file of --backup
        // should be. A request for help on the same line takes it back to the whole program.
        QTest::newRow("export out of place") << QStringList{"products", "--export-csv"} << Command::ExportCsv;
        QTest::newRow("export as the backup") << QStringList{"--backup", "--export-csv"} << Command::ExportCsv;
        QTest::newRow("export with help") << QStringList{"--export-csv", "products", "p.csv", "--help"}
                                          << Command::Window;
    }
    void routedAsTheWholeProgramReads()
    {
        QFETCH(QStringList, args);
        QFETCH(Command, command);
        // Holds the text that the argv pointers refer to. It is filled before the pointers are
        // taken and lives until the end of the test, so they stay valid while the route is used.
        // The first entry takes the place of the program's name.
        std::vector<QByteArray> bytes{"mercanta"};
        for (const QString &a : args)
            bytes.push_back(a.toLocal8Bit());
        std::vector<const char *> argv;
        for (const QByteArray &b : bytes)
            argv.push_back(b.constData());
        // Ends the array with a null pointer as main receives it, and the count leaves that entry
        // out: for "--backup b.mdb" the count is 3 and the array has 4 entries.
        argv.push_back(nullptr);
        const ProgramRoute::Route route = ProgramRoute::routeFor(int(bytes.size()), argv.data());
        QCOMPARE(route.command, command);

        // The whole program's reading, in its order.
        const CommandLine c = ReportCommand::parse(args, Today);
        // The order of these questions decides the result. "--backup --export-csv" is a refused
        // backup to ReportCommand but an export to CsvCommand, so asking about the backup first
        // would not settle it as an export. What none of them claims stays with the window
        // program.
        Command read = Command::Window;
        if (DataCommand::isInitDatabase(args))
            read = Command::InitDatabase;
        else if (CsvCommand::parse(args))
            read = Command::ExportCsv;
        else if (c.action == Action::Backup)
            read = Command::Backup;
        else if (c.action == Action::Restore)
            read = Command::Restore;
        // The launcher and the parsers are both held to the same column, so a change to one
        // reading without the other fails the row.
        QCOMPARE(read, command);
        // Just these two commands carry a file in both readings, so the names are compared for
        // them alone.
        if (command == Command::Backup || command == Command::Restore)
            QCOMPARE(QString::fromLocal8Bit(route.file), c.file);
    }

    // The data commands run in a program directory without the whole
    // program, which the others need; the data program loads no window
    // system library.
    void dataCommandsNeedNoWindowProgram()
    {
        if (TestEnv::isServer())
            QSKIP("the file's program directory");
        // The window program is deleted from a copy, because the later tests still start it from
        // the shared directory.
        const QString dir = TestEnv::copyProgramDir(m_dir);
        QVERIFY(QFile::remove(dir + "/" + ProgramRoute::WindowProgram));
        const QString backup = TestEnv::rootDir() + "/without-window.mdb";
        // Clears a file left by an earlier run, which could otherwise pass for the backup this run
        // is meant to write.
        QFile::remove(backup);
        test::ProgramRun r = test::runWithoutDisplay(dir, {"--backup", backup});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(DatabaseBackup::examine(backup).verdict, DatabaseBackup::Verdict::Usable);
        r = test::runWithoutDisplay(dir, {"--export-csv", "products", dir + "/p.csv"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(QFileInfo(dir + "/p.csv").size() > 0);
        // Help belongs to the window program, so with that gone the start has to fail with status
        // 1 and name the path that could not be started.
        r = test::runWithoutDisplay(dir, {"--help"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("\"%1/%2\" cannot be started").arg(dir, ProgramRoute::WindowProgram)),
                 qPrintable(r.err));

        QProcess ldd;
        ldd.start("ldd", {dir + "/" + ProgramRoute::DataProgram});
        QVERIFY(ldd.waitForFinished(30000));
        const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        // Proves that ldd really listed the libraries. With empty output the checks below, which
        // look for names that must be absent, would all pass without having tested anything.
        QVERIFY2(libraries.contains("libQt6Core"), qPrintable(libraries));
        for (const char *windowSystem : {"libQt6Gui", "libQt6Widgets", "libX11", "libfontconfig", "libEGL"})
            QVERIFY2(!libraries.contains(windowSystem), qPrintable(libraries));
    }

    // The second column is a part of the expected message, compared with contains(), so a row may
    // quote just the words that identify the reason.
    void reportRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        const QString sales = QStringLiteral("Sales Report");
        const QString stock = QStringLiteral("Inventory Report");
        // A complete and valid document command. Rows that append to it are wrong in the appended
        // part alone.
        const QStringList trx = {"--report", "Transaction Report", "--type", "1", "--number", "7", "--pdf", "t.pdf"};
        // Qt's options are welcome in a window start but count as unknown arguments once a report
        // is asked for.
        QTest::newRow("Qt's -platform after") << QStringList{"--report", stock, "--pdf", "a.pdf", "-platform", "xcb"}
                                              << "Unknown argument \"-platform\".";
        QTest::newRow("--platform after") << QStringList{"--report", stock, "--pdf", "a.pdf", "--platform", "xcb"}
                                          << "Unknown argument \"--platform\".";
        QTest::newRow("Qt's option as the file") << QStringList{"--report", stock, "--pdf", "-reverse"}
                                                 << "--pdf needs a value, and \"-reverse\" reads as an option";
        QTest::newRow("an option as the name") << QStringList{"--report", "--pdf", "a.pdf"}
                                               << "--report needs a value, and \"--pdf\" reads as an option";
        QTest::newRow("dash as the file") << QStringList{"--report", stock, "--pdf", "-"} << "reads as an option";
        QTest::newRow("value missing") << QStringList{"--report", stock, "--pdf"} << "--pdf needs a value.";
        QTest::newRow("report given twice") << QStringList{"--report", stock, "--report=" + sales, "--pdf", "a.pdf"}
                                            << "--report is given twice.";
        QTest::newRow("pdf given twice") << QStringList{"--report", stock, "--pdf", "a.pdf", "--pdf", "b.pdf"}
                                         << "--pdf is given twice.";
        QTest::newRow("from given twice") << QStringList{"--report", sales, "--from", "2026-03-01", "--from", "2026-03-02",
                                                         "--pdf", "a.pdf"}
                                          << "--from is given twice.";
        QTest::newRow("period of a list") << QStringList{"--report", stock, "--from", "2026-03-01", "--pdf", "a.pdf"}
                                          << "The Inventory Report has no period; --from and --to belong to the "
                                             "Points & Business Value, Sales Report, Transaction Summary.";
        QTest::newRow("period of a document") << trx + QStringList{"--to", "2026-03-01"}
                                              << "The Transaction Report has no period";
        // The missing end defaults to Today, so 2027-01-01 is compared with 2026-03-15. The
        // message marks that date as "today", since the user did not type it.
        QTest::newRow("from after today") << QStringList{"--report", sales, "--from", "2027-01-01", "--pdf", "a.pdf"}
                                          << "The period starts (2027-01-01) after it ends (2026-03-15, today)";
        // The reverse case: the missing start defaults to 2026-03-01, which lies after the given
        // 2026-02-28, and the message says where that start came from.
        QTest::newRow("to before this month") << QStringList{"--report", sales, "--to", "2026-02-28", "--pdf", "a.pdf"}
                                              << "The period starts (2026-03-01, the first of this month) after it "
                                                 "ends (2026-02-28)";
        QTest::newRow("both backwards") << QStringList{"--report", sales, "--from", "2026-03-02", "--to", "2026-03-01",
                                                       "--pdf", "a.pdf"}
                                        << "The period starts (2026-03-02) after it ends (2026-03-01).";
        QTest::newRow("not a date") << QStringList{"--report", sales, "--from", "1.3.2026", "--pdf", "a.pdf"}
                                    << "--from \"1.3.2026\" is not a date of the form YYYY-MM-DD.";
        QTest::newRow("no report") << QStringList{"--pdf", "a.pdf"} << "--report needs the name of a report.";
        QTest::newRow("empty name") << QStringList{"--report=", "--pdf", "a.pdf"} << "--report needs the name of a report.";
        QTest::newRow("unknown report") << QStringList{"--report", "Stock", "--pdf", "a.pdf"}
                                        << "\"Stock\" is not a report. Please check your report filename.";
        QTest::newRow("no file") << QStringList{"--report", stock} << "--pdf needs the file to write.";
        QTest::newRow("empty file") << QStringList{"--report", stock, "--pdf="} << "--pdf needs the file to write.";
        QTest::newRow("document without number") << QStringList{"--report", "Transaction Report", "--type", "1", "--pdf", "t"}
                                                 << "The Transaction Report needs --type and --number.";
        QTest::newRow("number of a list") << QStringList{"--report", stock, "--number", "7", "--pdf", "a.pdf"}
                                          << "--type and --number belong to the Transaction Report only.";
        // "-5" is a number and so passes as a value, to be refused for what it says. This row and
        // the next give no --pdf either, yet the bad value is the error expected, so it has to be
        // found before the missing file.
        QTest::newRow("negative number") << QStringList{"--report", "Transaction Report", "--type", "1", "--number", "-5"}
                                         << "--number \"-5\" is not a transaction number.";
        QTest::newRow("bad type") << QStringList{"--report", "Transaction Report", "--type", "2", "--number", "5"}
                                  << "--type \"2\" is not a transaction type";
        QTest::newRow("backup without file") << QStringList{"--backup"} << "--backup needs a value.";
        QTest::newRow("backup empty file") << QStringList{"--backup="} << "--backup needs the file to write.";
        QTest::newRow("restore empty file") << QStringList{"--restore="} << "--restore needs the file to restore from.";
        QTest::newRow("option as the backup") << QStringList{"--backup", "--restore", "x.mdb"}
                                              << "--backup needs a value, and \"--restore\" reads as an option";
        QTest::newRow("backup and restore") << QStringList{"--backup", "a.mdb", "--restore", "b.mdb"}
                                            << "--backup and --restore cannot be given together.";
        QTest::newRow("restore given twice") << QStringList{"--restore", "a.mdb", "--restore=b.mdb"}
                                             << "--restore is given twice.";
        // A backup or restore has to stand alone. The other argument is the one reported, even
        // when it comes first.
        QTest::newRow("backup with a report") << QStringList{"--report", stock, "--backup", "a.mdb"}
                                              << "--backup takes no other arguments; \"--report\" is one too many.";
        QTest::newRow("restore with Qt's option") << QStringList{"--restore", "a.mdb", "-platform", "xcb"}
                                                  << "--restore takes no other arguments; \"-platform\"";
        // The NUL is put in as a QChar in the middle of the value. System calls end a file name at
        // the first NUL, so "a", NUL, "b" would otherwise write to a file called "a".
        QTest::newRow("NUL in the file") << QStringList{QStringLiteral("--backup=a") + QChar(0) + "b"}
                                         << "cannot hold a NUL character";
    }
    void reportRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const CommandLine c = ReportCommand::parse(args, Today);
        QCOMPARE(c.action, Action::Refused);
        QVERIFY2(c.error.contains(says), qPrintable(c.error));
    }

    // The program itself: help without a display, refusals with status 2
    // and no file, Qt's options never reaching Qt in the report mode.
    void programRuns_data()
    {
        // Status 2 goes with a command refused for its arguments, and status 1 with a restore that
        // was understood but could not be done. The out column gives the start of the output and
        // err a part of it; an empty one demands a silent stream.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: mercanta" << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "Usage: mercanta" << "";
        QTest::newRow("-platform xcb") << QStringList{"--report", "Customer Listing", "--pdf", "out.pdf", "-platform", "xcb"}
                                       << 2 << "" << "Unknown argument \"-platform\".";
        QTest::newRow("--pdf -reverse") << QStringList{"--report", "Customer Listing", "--pdf", "-reverse"} << 2 << ""
                                        << "reads as an option";
        QTest::newRow("name forgotten") << QStringList{"--report", "--pdf", "out.pdf"} << 2 << "" << "--report needs a value";
        QTest::newRow("repeated") << QStringList{"--report", "Customer Listing", "--pdf", "out.pdf", "--pdf", "out.pdf"} << 2
                                  << "" << "--pdf is given twice.";
        // "pipe" is the FIFO that programRuns makes before each row. Opening one to write normally
        // blocks until a reader turns up, so the program has to recognise it beforehand instead of
        // hanging.
        QTest::newRow("fifo") << QStringList{"--report", "Customer Listing", "--pdf", "pipe"} << 2 << ""
                              << "\"pipe\" is not a file";
        QTest::newRow("backup into a fifo") << QStringList{"--backup", "pipe"} << 2 << "" << "\"pipe\" is not a file";
        QTest::newRow("backup and restore") << QStringList{"--backup", "a.mdb", "--restore", "b.mdb"} << 2 << ""
                                            << "cannot be given together";
        QTest::newRow("restore of a pipe") << QStringList{"--restore", "pipe"} << 1 << "" << "cannot be restored";
        QTest::newRow("restore of nothing") << QStringList{"--restore", "none.mdb"} << 1 << "" << "does not exist";
    }
    void programRuns()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const QString pipe = m_dir + "/pipe";
        // mkfifo fails on a name that exists, and the rows share one directory, so the pipe of the
        // previous row is removed first.
        QFile::remove(pipe);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Taken after the pipe is made, so that the pipe belongs to the expected listing. QDir
        // leaves FIFOs out unless System is given, and Hidden brings in dot files, where a
        // leftover temporary file might show. Sorting by name makes the two lists comparable.
        const QStringList before = QDir(m_dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
        const Run r = run(args);
        QCOMPARE(r.status, status);
        // An empty expectation means that nothing may be printed, which has to be asked separately
        // because startsWith() is true for an empty string.
        QVERIFY2(out.isEmpty() ? r.out.isEmpty() : r.out.startsWith(out), qPrintable(r.out));
        QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.contains(err), qPrintable(r.err));
        // Nothing written, and the pipe still a pipe.
        QCOMPARE(QDir(m_dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name), before);
        // The listing compares names, and an ordinary file put in the pipe's place would have the
        // same one. The file type settles it.
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(pipe).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }

    // A backup written by the program and restored by it; a restore refused
    // while another copy of the program runs, changing nothing.
    void backupAndRestoreRun()
    {
        const QString backup = TestEnv::rootDir() + "/cli-backup.mdb";
        QFile::remove(backup);
        Run r = run({"--backup", backup});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.out.isEmpty() && r.err.isEmpty(), qPrintable(r.out + r.err));
        QCOMPARE(DatabaseBackup::examine(backup).verdict, DatabaseBackup::Verdict::Usable);

        // Added after the backup, this row marks the live data: the count is 1 as long as the
        // database is untouched and 0 once the backup has replaced it.
        QCOMPARE(shell("INSERT INTO SYSTEMINFO (CompanyName) VALUES ('After')").first, 0);
        {
            // The test process itself plays the running copy by holding the single-instance claim.
            // The block ends that object's life before the second restore, which needs the claim
            // to be free.
            SingleInstance running;
            QVERIFY(running.acquire());
            r = run({"--restore", backup});
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains("Mercanta is running"), qPrintable(r.err));
        }
        using Result = QPair<int, QByteArray>;
        // The marker row is still there, so the refused restore left the data alone and did not
        // merely report failure.
        QCOMPARE(shell("SELECT COUNT(*) FROM SYSTEMINFO"), Result(0, "1"));

        r = run({"--restore", backup});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith("Restored"), qPrintable(r.out));
        QCOMPARE(shell("SELECT COUNT(*) FROM SYSTEMINFO"), Result(0, "0"));
    }

    // A database the program refuses as damaged: kept byte for byte, and
    // the backup takes its place.
    void restoreReplacesADamagedDatabase()
    {
        if (TestEnv::isServer())
            QSKIP("the database file's own bytes");
        const QString backup = TestEnv::rootDir() + "/before-damage.mdb";
        QFile::remove(backup);
        QCOMPARE(run({"--backup", backup}).status, 0);
        const QString database = m_dir + "/Mercanta.mdb";
        // Reads the database into memory and closes it again before it is cut. A file that cannot
        // be opened gives an empty array, which the size check below catches.
        const QByteArray whole = [&] {
            QFile f(database);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(whole.size() > 8192);
        {
            // ReadWrite opens the file without emptying it, and resize() then cuts off the second
            // half: 20000 bytes would become the first 10000.
            QFile f(database);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(whole.size() / 2));
        }
        // The expected bytes come from the copy in memory, because the restore is about to put
        // another file in the database's place.
        const QByteArray damaged = whole.left(whole.size() / 2);
        // A damaged database must not yield a backup, so the same command that succeeded above now
        // has to end with status 1.
        QCOMPARE(run({"--backup", TestEnv::rootDir() + "/of-damaged.mdb"}).status, 1);
        const Run r = run({"--restore", backup});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("The damaged database it replaced is kept as"), qPrintable(r.out));
        // Splitting at the double quotes puts quoted text in the odd fields: field 1 is the first
        // quoted name and field 3 the second, which is the path of the kept file. A change to the
        // message that adds or moves a quoted name breaks this.
        const QString kept = r.out.section('"', 3, 3);
        QFile keptFile(kept);
        QVERIFY2(keptFile.open(QIODevice::ReadOnly), qPrintable(kept));
        QCOMPARE(keptFile.readAll(), damaged);
        QCOMPARE(DatabaseBackup::examine(database).verdict, DatabaseBackup::Verdict::Usable);
        // The program opens it again.
        QCOMPARE(run({"--backup", TestEnv::rootDir() + "/after.mdb"}).status, 0);
    }
};

int main(int argc, char **argv)
{
    // Runs before the application object exists, so what it sets up is in place when Qt starts. A
    // QCoreApplication is enough because this process shows no window.
    TestEnv::setUpProcess();
    QCoreApplication app(argc, argv);
    tst_CommandLine tc;
    // The result is the number of failed tests, so the exit status is 0 when all have passed.
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_commandline.moc"
