#pragma once

#include "common/automaticbackup.h"
#include "data/databasebackup.h"

#include <functional>

class QWidget;

namespace mercanta {

struct Session;

// The windows of backup and restore: file choice, question, progress with
// Cancel and the outcome. The work is DatabaseBackup's and AutomaticBackup's.
namespace BackupWindows {

// File, "Back Up...".
void backUp(Session &session, QWidget *parent);
// File, "Restore...".
void restore(Session &session, QWidget *parent);
// At start: the day's automatic backup, its failure told when it is to be.
void automaticAtStart(Session &session, QWidget *parent);

// Runs work on a connection of its own in another thread, showing a
// progress bar with Cancel when it takes more than a moment; the bar follows
// the copy being written against the expected size in bytes.
void runWithProgress(QWidget *parent, const QString &label, const QString &connectText, qint64 expectedBytes,
                     DatabaseBackup::Control &control, const std::function<void(QSqlDatabase)> &work);

// The question asked before a restore, naming what the backup holds.
QString restoreQuestion(const QString &file, const DatabaseBackup::Facts &facts, const QString &keepFolder);

} // namespace BackupWindows
} // namespace mercanta
