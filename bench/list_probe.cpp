// The list benchmark's in-process side.
//   list_probe --fill DIR N   put N products into category AA of DIR's database
//   list_probe --sql DIR      print the SELECT text the list runs for AA
//   list_probe --time DIR     milliseconds from a click on AA to the list filled
#include "common/session.h"
#include "common/settingsstore.h"
#include "data/datasource.h"
#include "explorer/explorersql.h"
#include "explorer/listcolumns.h"
#include "explorer/ui/frmexplorer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTreeWidgetItem>
#include <cstdio>

using namespace mercanta;

namespace {

QString listViewOf(QSqlDatabase db, const QString &id)
{
    QSqlQuery q(db);
    q.prepare(ExplorerSql::categoryListView());
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

int fill(QSqlDatabase db, int count)
{
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, SRP, DP, MP, PV, BV, OnHand) "
              "VALUES (?, 'AA', ?, 12, ?, ?, ?, ?, ?, ?)");
    for (int i = 1; i <= count; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Product number %1 with a longer description").arg(i));
        q.addBindValue(10.0 + (i % 500) * 1.25);
        q.addBindValue(8.0 + (i % 500));
        q.addBindValue(9.0 + (i % 500));
        q.addBindValue(1.5 + (i % 7));
        q.addBindValue(2.25 + (i % 11));
        q.addBindValue(i % 40);
        if (!q.exec()) {
            db.rollback();
            return 1;
        }
    }
    return db.commit() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    Session session;
    session.programDir = QString::fromLocal8Bit(argv[2]);
    session.companyName = QStringLiteral("Bench Trading");
    const auto opened = DataSource::openMain(session.programDir);
    if (opened.status != DataSource::Status::Ok)
        return 1;
    QSqlDatabase db = session.db();
    if (mode == QLatin1String("--fill"))
        return fill(db, argc > 3 ? atoi(argv[3]) : 100000);
    if (mode == QLatin1String("--sql")) {
        const QString columnSpec = SettingsStore::read("Columns", "AA", listViewOf(db, "AA"));
        // The program binds the category; the shell gets the same statement with it written in.
        const auto st = BuildSelect(db, columnSpec, "Products", "CATEGORY = 'AA'", "CODE");
        std::printf("%s\n", qPrintable(st.sql));
        return 0;
    }
    frmExplorer explorer(session);
    explorer.CreateSideBarButtons();
    explorer.AttachImageLists();
    explorer.BuildCategoryTree();
    explorer.InitializeCombo();
    explorer.SetUpMenus();
    explorer.show();
    QApplication::processEvents();
    QTreeWidgetItem *node = explorer.node(QStringLiteral("AA"));
    if (!node)
        return 1;
    QElapsedTimer timer;
    timer.start();
    explorer.NodeClick(node);
    QApplication::processEvents(); // the view lays out what it shows
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%.3f\n", ms);
    return 0;
}
