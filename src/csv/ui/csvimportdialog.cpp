/*
 * Shows what a CSV file would change in the stored products or recipients and carries it out on
 * request. The constructor reads the file into m_table and builds one combo box per file column;
 * their choices, read back by mapping(), go into preview(), which keeps its result in m_plan.
 * import() applies that same m_plan, so what is written is what was last previewed. The table
 * model is given the address of m_plan and is detached before the plan is replaced. Both long
 * steps report through a callback made by progressOf().
 */
#include "csv/ui/csvimportdialog.h"

#include "common/programinfo.h"
#include "common/session.h"

#include <QDir>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace mercanta {

namespace {

// An informing message: OK, no icon, the program's title.
void tell(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ProgramInfo::title), text, QMessageBox::Ok, parent);
    box.exec();
}

QString noun(CsvTarget target)
{
    return target == CsvTarget::Products ? QStringLiteral("Products") : QStringLiteral("Recipients");
}

} // namespace

CsvImportDialog::CsvImportDialog(CsvTarget target, Session &session, const QString &fileName, QWidget *parent)
    : QDialog(parent), m_target(target), m_session(session), m_fileName(fileName), m_model(this)
{
    setObjectName(QStringLiteral("dlgCsvImport"));
    setWindowTitle(QStringLiteral("Import %1").arg(noun(target)));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        m_table.error = QStringLiteral("%1 cannot be read: %2").arg(fileName, file.errorString());
    else
        m_table = csv::read(file.readAll());
    // An unreadable file ends the construction here, with no widgets built and their pointers
    // still null, so the caller must ask isReadable() before showing the dialog or calling
    // preview() or import().
    if (!m_table.error.isEmpty())
        return;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("%1: %2 lines after the header.")
                                     .arg(QFileInfo(fileName).fileName())
                                     .arg(m_table.records.size())));
    layout->addWidget(new QLabel(QStringLiteral("Each column of the file fills the field chosen for it:")));
    m_columns = new QTableWidget(int(m_table.header.size()), 2, this);
    m_columns->setObjectName(QStringLiteral("tblCsvColumns"));
    m_columns->setHorizontalHeaderLabels({QStringLiteral("Column of the file"), QStringLiteral("Field")});
    m_columns->horizontalHeader()->setStretchLastSection(true);
    m_columns->verticalHeader()->hide();
    const QStringList matched = csvimport::matchColumns(m_table.header, target,
                                                        csvimport::rememberedMapping(target, m_table.header));
    for (int i = 0; i < m_table.header.size(); ++i) {
        auto *name = new QTableWidgetItem(m_table.header[i]);
        name->setFlags(Qt::ItemIsEnabled);
        m_columns->setItem(i, 0, name);
        auto *choice = new QComboBox(m_columns);
        choice->addItem(QStringLiteral("(not imported)"), QString());
        for (const SheetField &f : csvimport::fieldsOf(target))
            choice->addItem(f.column, f.column);
        // findData() gives -1 for a field not in the list; that is raised to 0, the "(not
        // imported)" entry.
        choice->setCurrentIndex(std::max(0, choice->findData(matched[i])));
        // Connected only after the index is set: setting it would otherwise run preview() while
        // m_summary, m_preview and m_import are still null.
        connect(choice, &QComboBox::currentIndexChanged, this, &CsvImportDialog::preview);
        m_columns->setCellWidget(i, 1, choice);
        m_choices << choice;
    }
    m_columns->resizeColumnToContents(0);
    layout->addWidget(m_columns, 1);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblCsvSummary"));
    layout->addWidget(m_summary);
    m_preview = new QTableView(this);
    m_preview->setObjectName(QStringLiteral("tblCsvPreview"));
    m_preview->setModel(&m_model);
    m_preview->verticalHeader()->hide();
    m_preview->horizontalHeader()->setStretchLastSection(true);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_preview, 2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_import = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("cmdImport"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CsvImportDialog::import);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 560);
    preview();
}

QStringList CsvImportDialog::mapping() const
{
    // One entry per file column, in file order; a column that is not imported gives an empty
    // string, so positions still line up with the header.
    QStringList out;
    for (const QComboBox *c : m_choices)
        out << c->currentData().toString();
    return out;
}

CsvProgress CsvImportDialog::progressOf(const QString &label)
{
    // The callback holds the dialog through a shared pointer, so the dialog lives as long as the
    // callback or a copy of it.
    auto dialog = std::make_shared<QProgressDialog>(label, QStringLiteral("Cancel"), 0, 100, this);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(400);
    return [dialog](qint64 done, qint64 total) {
        // 50 of 200 gives 25 percent; a total of 0 counts as finished and avoids a division by
        // zero.
        dialog->setValue(total > 0 ? int(done * 100 / total) : 100);
        return !dialog->wasCanceled();
    };
}

void CsvImportDialog::preview()
{
    // The progress dialog handles events while the plan is made, and the table may repaint then,
    // so the model lets go of the old plan first.
    m_model.setPlan(nullptr);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_plan = csvimport::plan(m_session.db(), m_table, mapping(), m_target, QLocale(),
                             progressOf(QStringLiteral("Comparing the file with the stored %1...")
                                            .arg(noun(m_target).toLower())));
    QApplication::restoreOverrideCursor();
    if (m_plan.cancelled)
        m_summary->setText(QStringLiteral("The preview was cancelled; choose the fields again to see it."));
    else if (!m_plan.error.isEmpty())
        m_summary->setText(m_plan.error);
    else
        m_summary->setText(CsvPlanModel::summary(m_plan));
    m_model.setPlan(&m_plan);
    m_preview->resizeColumnToContents(CsvPlanModel::Line);
    m_preview->resizeColumnToContents(CsvPlanModel::Code);
    // A plan that failed, was cancelled or changes nothing leaves Import disabled.
    m_import->setEnabled(m_plan.error.isEmpty() && !m_plan.cancelled
                         && (!m_plan.added.isEmpty() || !m_plan.changed.isEmpty()));
}

void CsvImportDialog::import()
{
    // Remembered before the import runs, so the choices are kept even if it is cancelled or fails.
    csvimport::rememberMapping(m_target, m_table.header, mapping());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CsvApplyResult r = csvimport::apply(m_session.db(), &m_session.events, m_plan,
                                              progressOf(QStringLiteral("Importing %1...").arg(noun(m_target).toLower())));
    QApplication::restoreOverrideCursor();
    // Cancelling is told apart from failing before applied is looked at; in both cases the dialog
    // stays open for another try.
    if (r.cancelled) {
        tell(this, QStringLiteral("The import was cancelled. Nothing was imported."));
        return;
    }
    if (!r.applied) {
        QMessageBox::warning(this, QString::fromLatin1(ProgramInfo::title), r.error);
        return;
    }
    QString done = QStringLiteral("Imported: %1 new, %2 changed.").arg(m_plan.added.size()).arg(m_plan.changed.size());
    if (!r.keptCopy.isEmpty())
        done += QStringLiteral("\n\nThe data as it was before is kept in \"%1\".").arg(QDir::toNativeSeparators(r.keptCopy));
    tell(this, done);
    accept();
}

} // namespace mercanta
