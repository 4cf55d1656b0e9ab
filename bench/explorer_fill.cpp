// How long the explorer takes from a click on a category (or master) node
// until its list is filled and drawn, against the sqlite3 shell printing the
// same rows. Runs in a throw-away settings and ODBC sandbox.
//
//   explorer_fill [--rows N] [--db delivered/Mercanta.mdb] [--shot name]  (name-0.png ... name-3.png)

#include "common/session.h"
#include "data/datasource.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/frmexplorer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <QTreeWidgetItem>
#include <algorithm>
#include <cstdio>

using namespace mercanta;

namespace {

// Copies the delivered database into the sandbox, has the sqlite3 shell add N products to category
// AA, and then opens it through DataSource as the program would. The order matters: the
// environment is set before QApplication exists, and the database is filled before it is opened.
// After the window is on screen, the shell's times are taken first, then every view mode is timed
// on both nodes. Each figure printed is a median of five runs, and the ratio divides the drawn
// time by the shell's.
QString argument(const QStringList &args, const QString &name, const QString &fallback)
{
    // The first occurrence of the name counts; a name that stands last, with no value after it,
    // gives the fallback.
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

// Sorts its own copy, so the caller's list keeps its order. Five samples give index 2, the true
// middle; an even number gives the upper of the two middle values.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

double shellMs(const QString &db, const QString &sql)
{
    // The clock covers starting and ending the process too. The rows go to the null device, so
    // printing them is timed but no terminal is.
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("sqlite3"), {db, sql});
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the directory is removed only after the window and the
    // application are gone.
    QTemporaryDir sandbox;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "HOME"}) {
        const QString dir = sandbox.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(dir);
        // Owner-only access is what Qt expects of XDG_RUNTIME_DIR.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, QFile::encodeName(dir));
    }
    qputenv("ODBCINI", QFile::encodeName(sandbox.path() + QStringLiteral("/odbc.ini")));
    // A platform chosen by the caller is kept, so the same run can be made on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = argument(args, QStringLiteral("--rows"), QStringLiteral("100000")).toInt();
    const QString delivered = argument(args, QStringLiteral("--db"),
                                       app.applicationDirPath() + QStringLiteral("/../delivered/Mercanta.mdb"));
    const QString shot = argument(args, QStringLiteral("--shot"), QString());

    const QString programDir = sandbox.path() + QStringLiteral("/prog");
    QDir().mkpath(programDir);
    const QString db = DataSource::databasePath(programDir);
    if (!QFile::copy(delivered, db)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(delivered));
        return 1;
    }
    // QFile::copy carries the permissions over, so a write-protected original would give a copy
    // that cannot be filled.
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    // The values follow from i alone: product 1000 gets SRP 10.25 + 3 * 0.37 = 11.36. The space
    // after each modulo sign keeps arg() from taking it for a place marker.
    const QString fill = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, SRP, DP, MP, PV, BV, OnHand) "
        "SELECT i, 'AA', 'Product number ' || i, 12, i * 1.5, 10.25 + (i % 997) * 0.37, 8.5 + (i % 991) * 0.29, "
        "9.75 + i * 0.01, 1.5 + (i % 7), 2.25 + i * 0.001, i % 40 FROM n;").arg(rows);
    if (QProcess::execute(QStringLiteral("sqlite3"), {db, fill}) != 0) {
        std::fprintf(stderr, "cannot fill the database\n");
        return 1;
    }

    Session session;
    session.programDir = programDir;
    session.companyName = QStringLiteral("Benchmark");
    const auto out = DataSource::openMain(programDir);
    if (out.status != DataSource::Status::Ok) {
        std::fprintf(stderr, "%s\n", qPrintable(out.message));
        return 1;
    }
    frmExplorer w(session);
    w.CreateSideBarButtons();
    w.AttachImageLists();
    w.BuildCategoryTree();
    w.InitializeCombo();
    w.SetUpMenus();
    w.resize(900, 650);
    w.show();
    // Painting needs an exposed window, so events run until it is, or for five seconds at most.
    QElapsedTimer exposing;
    exposing.start();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()) && exposing.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();

    // The same rows as the category's columns "CAJMNLKO" and as the master listing.
    const QString categorySql = QStringLiteral("SELECT Description, Code, SRP, DP, MP, PV, BV, OnHand FROM Products "
                                               "WHERE CATEGORY= 'AA' ORDER BY CODE;");
    const QString masterSql = QStringLiteral(
        "SELECT PRODUCTS.CODE, PRODUCTS.DESCRIPTION, CATEGORIES.DESCRIPTION, CATEGORIES.ID FROM PRODUCTS, CATEGORIES "
        "WHERE PRODUCTS.CATEGORY = CATEGORIES.ID AND CATEGORIES.ID LIKE 'A%' ORDER BY PRODUCTS.CATEGORY, "
        "PRODUCTS.CODE;");
    QList<double> shellCategory, shellMaster;
    for (int i = 0; i < 5; ++i) {
        shellCategory.append(shellMs(db, categorySql));
        shellMaster.append(shellMs(db, masterSql));
    }

    std::printf("%d products; sqlite3 printing the rows: category %.0f ms, master %.0f ms (median of 5)\n", rows,
                median(shellCategory), median(shellMaster));
    std::printf("%-22s %8s %8s %8s %8s\n", "view / node", "filled", "drawn", "x shell", "rows");
    // The index is the number given to SetViewMode, so the names must keep this order.
    const char *modes[] = {"large icons", "small icons", "list", "details"};
    for (int mode = 0; mode < 4; ++mode) {
        w.SetViewMode(mode);
        for (const char *key : {"AA", "A"}) {
            QList<double> filled, drawn;
            int count = 0;
            for (int i = 0; i < 5; ++i) {
                // Leaving for the root first, outside the timed part, makes each run a change of
                // node.
                w.NodeClick(w.node(QStringLiteral("ROOT")));
                QCoreApplication::processEvents();
                QElapsedTimer t;
                t.start();
                w.NodeClick(w.node(QString::fromLatin1(key)));
                filled.append(t.nsecsElapsed() / 1e6);
                QCoreApplication::processEvents();
                w.repaint();
                // The timer is not restarted after the fill, so this time includes it.
                drawn.append(t.nsecsElapsed() / 1e6);
                count = w.itemModel()->rowCount();
            }
            // key[1] is 'A' for "AA" and the closing zero for "A", which picks the category or the
            // master query.
            const double shell = median(key[1] ? shellCategory : shellMaster);
            std::printf("%-12s %-9s %8.0f %8.0f %8.2f %8d\n", modes[mode], key, median(filled), median(drawn),
                        median(drawn) / shell, count);
        }
        if (!shot.isEmpty())
            w.grab().save(QStringLiteral("%1-%2.png").arg(shot).arg(mode));
    }
    return 0;
}
