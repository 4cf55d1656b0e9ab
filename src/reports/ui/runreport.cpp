/*
 * Takes a report request from the asking window to a preview or the printer. RunReport looks the
 * name up, completes a copy of the request with the user's answers, has prepareReport read the
 * data and only then branches on the output. Each step that fails returns before the next one
 * starts, so painting or previewing begins only with a prepared report. The small helpers above it
 * hold the message box, the text prompt and the opening of the preview.
 */
#include "reports/ui/runreport.h"

#include "common/programinfo.h"
#include "common/session.h"
#include "common/ui/waitcursor.h"
#include "reports/reportprompts.h"
#include "reports/reportrunner.h"
#include "reports/ui/printprogress.h"
#include "reports/ui/reportpreview.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>

namespace mercanta {

namespace {

void inform(QWidget *parent, const QString &text)
{
    NormalCursor normal;
    QMessageBox box(QMessageBox::NoIcon, QLatin1String(ProgramInfo::title), text, QMessageBox::Ok, parent);
    box.exec();
}

QString ask(QWidget *parent, const QString &prompt, bool *ok)
{
    NormalCursor normal;
    return QInputDialog::getText(parent, QLatin1String(ProgramInfo::title), prompt, QLineEdit::Normal, QString(), ok);
}

void preview(PreparedReport report)
{
    // No parent: the preview stays when the window that asked for it
    // closes. Asked from a modal window, which would block it, it is modal
    // itself, on top, without holding up the caller.
    auto *dialog = new ReportPreview(std::move(report));
    if (QApplication::activeModalWidget())
        dialog->setWindowModality(Qt::ApplicationModal);
    // show() returns at once, so the dialog lives on the heap and takes the report over by move; a
    // local one would be gone at the end of this function.
    dialog->show();
}

} // namespace

QString noPrinterMessage(const QString &reportName)
{
    return QStringLiteral("No printer is set up on this computer, so the %1 cannot be printed directly.\n\n"
                          "Would you like to see its preview instead? From there it can be saved as a PDF file.")
        .arg(reportName);
}

void RunReport(const Session &session, const ReportRequest &asked, QWidget *parent, ReportOutput output)
{
    const ReportDef *def = ReportCatalogue::find(asked.name);
    if (!def) {
        inform(parent, ReportCatalogue::unknownNameMessage());
        return;
    }
    ReportRequest request = asked;
    if (def->kind == ReportDef::Kind::Transaction) {
        if (request.type.isEmpty()) {
            bool ok = false;
            const QString answer = ask(parent, ReportPrompts::typePrompt(), &ok);
            // A cancelled prompt and an answer that gives no type both end as an empty type, so
            // one test and one message serve both.
            request.type = ok ? ReportPrompts::typeFromAnswer(answer) : QString();
            if (request.type.isEmpty()) {
                inform(parent, ReportPrompts::invalidTypeMessage());
                return;
            }
        }
        if (request.number == 0) {
            bool ok = false;
            const QString answer = ask(parent, ReportPrompts::numberPrompt(), &ok);
            QString error;
            // Cancelling is passed on as an empty answer, so numberFromAnswer also supplies the
            // error text for that case.
            const std::optional<qint32> n = ReportPrompts::numberFromAnswer(ok ? answer : QString(), &error);
            if (!n) {
                inform(parent, error);
                return;
            }
            request.number = *n;
        }
        // Still 0 here means that 0 was accepted as an answer: the run ends without a message.
        if (request.number == 0)
            return;
    }

    QString error;
    std::optional<PreparedReport> report;
    {
        // The inner block ends the wait cursor as soon as the reading is done, before a message or
        // the preview opens.
        WaitCursor wait;
        report = prepareReport(session.db(), session.programDir, session.companyName, request, &error);
    }
    if (!report) {
        inform(parent, error);
        return;
    }
    if (output == ReportOutput::Preview) {
        preview(std::move(*report));
        return;
    }
    // Tested only now, so that a Yes can show the report already prepared without reading it a
    // second time.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        NormalCursor normal;
        QMessageBox box(QMessageBox::Question, QLatin1String(ProgramInfo::title), noPrinterMessage(def->name),
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() == QMessageBox::Yes)
            preview(std::move(*report));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(def->name);
    // The page set-up has to be on the printer before paint() starts to draw on it.
    ReportLayout::applyPage(report->layout, &printer);
    PrintProgress progress(parent, PrintProgress::Target::Printer);
    // paint() also returns false after the user cancelled, which is no failure to report.
    if (!report->paint(&printer, &error, progress.callback()) && !progress.wasCancelled())
        inform(parent, error);
}

} // namespace mercanta
