/*
 * Connects a File menu to the CSV import and export. addFileEntries ties the entries to importFile
 * and exportList, which each start with a file dialog and do nothing when it is cancelled. Import
 * hands the chosen file to a CsvImportDialog, while export writes the model straight to the file.
 */
#include "csv/ui/csvmenu.h"

#include "common/programinfo.h"
#include "csv/csvwriter.h"
#include "csv/ui/csvimportdialog.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>

namespace mercanta::csvui {

namespace {

const QString Filter = QStringLiteral("CSV files (*.csv);;All files (*)");

} // namespace

void importFile(QWidget *owner, Session &session, bool products)
{
    const CsvTarget target = products ? CsvTarget::Products : CsvTarget::Recipients;
    const QString title = products ? QStringLiteral("Import Products") : QStringLiteral("Import Recipients");
    const QString file = QFileDialog::getOpenFileName(owner, title, QString(), Filter);
    if (file.isEmpty())
        return;
    CsvImportDialog dialog(target, session, file, owner);
    // The constructor has already tried to read the file; after a failure the dialog has no
    // widgets, so it is not shown.
    if (!dialog.isReadable()) {
        QMessageBox::warning(owner, QString::fromLatin1(ProgramInfo::title), dialog.readError());
        return;
    }
    dialog.exec();
}

void exportList(QWidget *owner, const QAbstractItemModel &list, const QString &title)
{
    const QString file = QFileDialog::getSaveFileName(owner, title, QString(), Filter);
    if (file.isEmpty())
        return;
    QSaveFile out(file);
    QString problem;
    // The order matters: commit() runs only after the whole list was accepted, and only it puts
    // the new file in place. Without it the text is discarded and a file already there stays as it
    // was.
    if (!out.open(QIODevice::WriteOnly) || !csv::writeModel(list, &out) || !out.commit())
        problem = out.errorString();
    if (!problem.isEmpty())
        QMessageBox::warning(owner, QString::fromLatin1(ProgramInfo::title), QStringLiteral("%1 was not written: %2").arg(file, problem));
}

void addFileEntries(QMenu *menu, QAction *before, QWidget *owner, Session &session,
                    const std::function<const QAbstractItemModel *()> &shownList)
{
    auto *import = new QMenu(QStringLiteral("I&mport"), menu);
    menu->insertMenu(before, import);
    import->setObjectName(QStringLiteral("mnuFileImportMenu"));
    import->menuAction()->setObjectName(QStringLiteral("mnuFileImport"));
    QAction *products = import->addAction(QStringLiteral("&Products..."));
    products->setObjectName(QStringLiteral("mnuFileImportProducts"));
    // The session is captured by reference and must outlive the menu entries; owner as context
    // ends the connection when it is destroyed.
    QObject::connect(products, &QAction::triggered, owner, [owner, &session] { importFile(owner, session, true); });
    QAction *recipients = import->addAction(QStringLiteral("&Recipients..."));
    recipients->setObjectName(QStringLiteral("mnuFileImportRecipients"));
    QObject::connect(recipients, &QAction::triggered, owner, [owner, &session] { importFile(owner, session, false); });
    auto *exporting = new QAction(QStringLiteral("&Export..."), menu);
    menu->insertAction(before, exporting);
    exporting->setObjectName(QStringLiteral("mnuFileExport"));
    QObject::connect(exporting, &QAction::triggered, owner, [owner, shownList] {
        // Asked at each click, so the list shown at that moment is exported; on null nothing
        // happens.
        if (const QAbstractItemModel *list = shownList())
            exportList(owner, *list, QStringLiteral("Export"));
    });
}

} // namespace mercanta::csvui
