// Saving a new invoice of 10 lines through the transaction window, with or
// without the explorer showing a large category behind it.
//   save_probe --with-explorer DIR   the explorer shows category AA meanwhile
//   save_probe --alone DIR           no explorer
// Prints the milliseconds from "Save" until the events it caused are
// handled (the explorer's refresh included).
#include "common/session.h"
#include "data/datasource.h"
#include "explorer/ui/frmexplorer.h"
#include "transactions/lineitemsmodel.h"
#include "transactions/trxtypes.h"
#include "transactions/ui/frmtransactions.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTreeWidgetItem>
#include <cstdio>
#include <memory>

using namespace mercanta;

namespace {

// A failed query gives -1, which no real count can be, so when both counts fail main compares -1
// with 0 and still reports the invoice as not saved.
int invoiceCount(const Session &session)
{
    QSqlQuery q(session.db());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TrxType = 1")) && q.next()
        ? q.value(0).toInt()
        : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const bool withExplorer = QString::fromLocal8Bit(argv[1]) == QLatin1String("--with-explorer");
    Session session;
    session.programDir = QString::fromLocal8Bit(argv[2]);
    session.companyName = QStringLiteral("Bench Trading");
    if (DataSource::openMain(session.programDir).status != DataSource::Status::Ok)
        return 1;
    int recipient = 0;
    QStringList codes;
    {
        QSqlQuery q(session.db());
        if (!q.exec(QStringLiteral("SELECT MIN(Code) FROM RECIPIENTS WHERE Category <> 'SA'")) || !q.next())
            return 1;
        recipient = q.value(0).toInt();
        // Skips the first 100 codes and takes the next 10, so category AA needs at least 110
        // products; with 105 only 5 codes come back and the size check below ends the run with 1.
        if (!q.exec(QStringLiteral("SELECT Code FROM PRODUCTS WHERE Category = 'AA' ORDER BY Code LIMIT 10 OFFSET 100")))
            return 1;
        while (q.next())
            codes << q.value(0).toString();
    }
    if (codes.size() != 10)
        return 1;

    // Declared outside the window's block because the window gets a bare pointer to it, so the
    // explorer must outlive the window. It stays null with --alone, or with any other first
    // argument.
    std::unique_ptr<frmExplorer> explorer;
    if (withExplorer) {
        explorer = std::make_unique<frmExplorer>(session);
        explorer->CreateSideBarButtons();
        explorer->AttachImageLists();
        explorer->BuildCategoryTree();
        explorer->InitializeCombo();
        explorer->SetUpMenus();
        explorer->show();
        QApplication::processEvents();
        QTreeWidgetItem *node = explorer->node(QStringLiteral("AA"));
        if (!node)
            return 1;
        explorer->NodeClick(node);
        QApplication::processEvents();
    }
    int rc = 0;
    {
        frmTransactions window(session, explorer.get());
        window.show();
        QApplication::processEvents();
        window.WizardTransaction(TrxType::Invoice, recipient, codes); // shown already: loads in place
        LineItemsModel *lines = window.lineModel();
        for (int row = 0; row < 10; ++row)
            lines->setData(lines->index(row, LineItemsModel::Qty), 2 + row % 3, Qt::EditRole);
        // Handles what the ten edits queued before the clock starts, so that this work is not
        // counted as part of the save.
        QApplication::processEvents();
        // Counted outside the timed stretch, as is the second count, so neither query adds to the
        // milliseconds.
        const int before = invoiceCount(session);
        QElapsedTimer timer;
        timer.start();
        window.action(TrxCommand::Save)->trigger();
        QApplication::processEvents(); // what the save announced is handled
        const double ms = timer.nsecsElapsed() / 1e6;
        if (invoiceCount(session) != before + 1) {
            std::fprintf(stderr, "the invoice was not saved\n");
            // Sets a status instead of returning, so that the windows and the database are still
            // closed in order below.
            rc = 1;
        } else {
            std::printf("%.3f\n", ms);
        }
        window.hide();
    }
    // The window is gone by now; the explorer goes while the database is still open, and closeAll
    // comes last.
    explorer.reset();
    DataSource::closeAll();
    return rc;
}
