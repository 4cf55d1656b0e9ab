/*
 * Runs backups and restores for the user: it asks for files, does the work on a second thread
 * behind a progress window, and reports the outcome. backUp, restore and automaticAtStart each
 * hand runWithProgress a function that fills a local outcome, which they read once it returns. A
 * Control object links the two threads: the window cancels through it and learns from it which
 * file is being written. Message boxes are opened only on the calling thread.
 */
#include "common/ui/backupwindows.h"

#include "common/session.h"
#include "common/ui/waitcursor.h"
#include "data/datasource.h"

#include <QApplication>
#include <QAtomicInt>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace mercanta::BackupWindows {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString title()
{
    return QStringLiteral("Mercanta");
}

QString filter()
{
    return QStringLiteral("Mercanta backups (*.mdb);;All files (*)");
}

// A missing file has size 0, which the progress window treats as unknown and shows as busy.
qint64 databaseSize(const Session &session)
{
    return QFileInfo(DataSource::databasePath(session.programDir)).size();
}

void tell(QWidget *parent, const QString &text, QMessageBox::Icon icon = QMessageBox::NoIcon)
{
    QMessageBox box(icon, title(), text, QMessageBox::Ok, parent);
    box.exec();
}

QString documents(qint64 n)
{
    return n == 1 ? QStringLiteral("1 document") : QStringLiteral("%1 documents").arg(QLocale().toString(n));
}

QString companyText(const DatabaseBackup::Facts &facts)
{
    return facts.company.isEmpty() ? QStringLiteral("(no company details)") : facts.company;
}

} // namespace

// Blocks its caller until the work is over, while a local event loop keeps the windows painted.
// That is why work, control and whatever the caller's function captures by reference can be used
// from the thread without copies.
void runWithProgress(QWidget *parent, const QString &label, const QString &connectText, qint64 expectedBytes,
                     DatabaseBackup::Control &control, const std::function<void(QSqlDatabase)> &work)
{
    // Qt knows connections by name, so each run takes a fresh one: "backup1", then "backup2".
    static QAtomicInt counter;
    const QString name = QStringLiteral("backup%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    QThread *thread = QThread::create([&] {
        {
            // A Qt database connection may be used only in the thread that made it, so it is
            // opened here and not by the caller. The inner block destroys db before
            // removeDatabase, which must not run while a QSqlDatabase still refers to the
            // connection.
            QSqlError error;
            QSqlDatabase db = DataSource::openConnection(connectText, name, &error);
            work(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
    QProgressDialog progress(label, QStringLiteral("Cancel"), 0, 100, parent);
    progress.setWindowTitle(title());
    progress.setWindowModality(Qt::WindowModal);
    // Work that ends quickly shows no window at all.
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    // Cancelling is only a request: the loop runs on until the thread has ended. The button goes
    // away so that the request is made once.
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
        control.cancel();
        progress.setLabelText(QStringLiteral("Cancelling..."));
        progress.setCancelButton(nullptr);
    });
    QEventLoop loop;
    // Connected before the thread starts, so its end cannot be missed. The signal comes from the
    // other thread and is queued for this one, so even work that ends before exec() still ends the
    // loop.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
        const QString part = control.partFile();
        if (part.isEmpty() || expectedBytes <= 0) {
            // Between copies (a check, the replacing of the tables): busy.
            if (progress.maximum() != 0 && progress.value() > 0)
                progress.setRange(0, 0);
            return;
        }
        if (progress.maximum() == 0)
            progress.setRange(0, 100);
        const qint64 written = QFileInfo(part).size();
        // With 2,000,000 bytes expected and 500,000 written this shows 24. The cap of 99 holds
        // when the file outgrows the estimate, since the work is not over until the thread ends.
        progress.setValue(int(qBound(qint64(1), written * 99 / expectedBytes, qint64(99))));
    });
    tick.start(100);
    thread->start();
    loop.exec();
    // finished is emitted shortly before the thread really stops, and deleting a QThread that
    // still runs is fatal.
    thread->wait();
    delete thread;
    // Closing the window counts as its Cancel; the work is over by now.
    QObject::disconnect(&progress, &QProgressDialog::canceled, nullptr, nullptr);
    progress.close();
}

QString restoreQuestion(const QString &file, const DatabaseBackup::Facts &facts, const QString &keepFolder)
{
    // One arg() call with all the texts fills the places in a single pass, so a "%2" within a file
    // or company name is not taken for a place of its own.
    return QStringLiteral("Restore the backup \"%1\"?\n\n"
                          "Company: %2\nWritten: %3\nHolds: %4\n\n"
                          "All the data in use now is replaced by the backup's. It is kept first as a backup in "
                          "\"%5\".")
        .arg(native(file), companyText(facts), QLocale().toString(facts.written, QLocale::LongFormat),
             documents(facts.documents), native(keepFolder));
}

void backUp(Session &session, QWidget *parent)
{
    QString documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documentsFolder.isEmpty())
        documentsFolder = QDir::homePath();
    const QString suggested = QDir(documentsFolder).filePath(DatabaseBackup::fileNameFor(QDate::currentDate()));
    const QString target = QFileDialog::getSaveFileName(parent, QStringLiteral("Back Up"), suggested, filter());
    if (target.isEmpty())
        return;
    DatabaseBackup::Control control;
    DatabaseBackup::Outcome out;
    // The function writes out on the other thread; reading it below needs no lock because
    // runWithProgress has waited for that thread.
    runWithProgress(parent, QStringLiteral("Writing the backup \"%1\"...").arg(native(target)),
                    DataSource::main().databaseName(), databaseSize(session), control,
                    [&](QSqlDatabase db) { out = DatabaseBackup::backUp(db, target, &control); });
    switch (out.result) {
    case DatabaseBackup::Result::Done:
        tell(parent, QStringLiteral("The backup \"%1\" was written and checked.\n\nCompany: %2\nHolds: %3")
                         .arg(native(target), companyText(out.facts), documents(out.facts.documents)));
        break;
    case DatabaseBackup::Result::Cancelled:
        tell(parent, QStringLiteral("The backup was cancelled; no file was written."));
        break;
    default:
        tell(parent, out.message, QMessageBox::Warning);
        break;
    }
}

// Nothing is changed until the file has been examined and the user has answered Yes. Each earlier
// way out, from view-only use to a refused question, leaves the data as it was.
void restore(Session &session, QWidget *parent)
{
    if (DataSource::isViewOnly()) {
        tell(parent, QStringLiteral("Mercanta has its database open for viewing only, so no backup can be restored "
                                    "into it."));
        return;
    }
    QString start = AutomaticBackup::folder();
    // The automatic backup folder may not exist yet; the documents folder then serves as the
    // starting point.
    if (!QFileInfo(start).isDir())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString file = QFileDialog::getOpenFileName(parent, QStringLiteral("Restore"), start, filter());
    if (file.isEmpty())
        return;
    DatabaseBackup::Examined examined;
    {
        // The block ends the wait cursor before a message box can open.
        WaitCursor wait;
        examined = DatabaseBackup::examine(file);
    }
    if (!examined.usable()) {
        tell(parent, examined.message, QMessageBox::Warning);
        return;
    }
    // Read once, so that the folder named in the question is the one the restore is given.
    const QString keepFolder = AutomaticBackup::folder();
    QString question = restoreQuestion(file, examined.facts, keepFolder);
    // Another company's backup is pointed out but not refused; a backup without a company name
    // gets no such remark.
    if (!examined.facts.company.isEmpty() && examined.facts.company != session.companyName)
        question += QStringLiteral("\n\nThe backup belongs to \"%1\", not to \"%2\", the company in use.")
                        .arg(examined.facts.company, session.companyName);
    QMessageBox ask(QMessageBox::Question, title(), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Pressing Enter by reflex must not replace the data.
    ask.setDefaultButton(QMessageBox::No);
    if (ask.exec() != QMessageBox::Yes)
        return;
    DatabaseBackup::Control control;
    DatabaseBackup::Outcome out;
    runWithProgress(parent, QStringLiteral("Restoring \"%1\"...").arg(native(file)), DataSource::main().databaseName(),
                    databaseSize(session), control,
                    [&](QSqlDatabase db) { out = DatabaseBackup::restore(db, file, keepFolder, nullptr, &control); });
    switch (out.result) {
    case DatabaseBackup::Result::Done:
        // Told here, on the windows' thread, once the data is in place.
        session.events.announce(DatabaseBackup::everythingReplaced());
        tell(parent, QStringLiteral("The backup \"%1\" was restored.\n\nCompany: %2\nHolds: %3\n\nThe data it "
                                    "replaced is kept as \"%4\".")
                         .arg(native(file), companyText(out.facts), documents(out.facts.documents),
                              native(out.keptCopy)));
        break;
    case DatabaseBackup::Result::Cancelled:
        tell(parent, QStringLiteral("The restore was cancelled; nothing was changed."));
        break;
    default:
        tell(parent, out.message, QMessageBox::Warning);
        break;
    }
}

// Speaks up only when a backup failed and the outcome asks for it to be told; success and
// cancelling pass without a message.
void automaticAtStart(Session &session, QWidget *parent)
{
    // Most starts find the day's backup made: no connection, no thread then.
    if (DataSource::isViewOnly() || !AutomaticBackup::isDue(QDate::currentDate()))
        return;
    DatabaseBackup::Control control;
    AutomaticBackup::Outcome out;
    runWithProgress(parent, QStringLiteral("Making today's automatic backup..."), DataSource::main().databaseName(),
                    databaseSize(session), control,
                    [&](QSqlDatabase db) { out = AutomaticBackup::runIfDue(db, QDate::currentDate(), &control); });
    if (out.result == AutomaticBackup::Outcome::Result::Failed && out.tell)
        tell(parent, out.message, QMessageBox::Warning);
}

} // namespace mercanta::BackupWindows
