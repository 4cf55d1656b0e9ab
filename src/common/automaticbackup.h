#pragma once

#include "data/databasebackup.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace mercanta {

// The backups the program takes by itself: one on the first start of each
// day, in the folder the options dialog sets, keeping the newest few.
namespace AutomaticBackup {

// The folder the settings name, or the default one when they name none.
QString folder();
QString defaultFolder();
// How many automatic backups are kept (at least 1).
int kept();
constexpr int MaximumKept = 999;

struct Outcome {
    enum class Result { NotDue, Done, Cancelled, Failed };
    Result result = Result::NotDue;
    QString file;    // Done: the backup written
    QString message; // Failed: why
    bool tell = false; // Failed: shown to the user (once a day, not every start)
    QStringList removed; // older automatic backups removed to keep the count
};

// Stores the options dialog's choice: a folder (empty or the default one:
// the default, also when it moves with the documents folder) and a count.
// Returns why the folder cannot be used; nothing is stored then.
QString storeChoice(const QString &folder, int kept);

// Whether the day's backup is still to be made (none is in the folder yet).
bool isDue(const QDate &today);

// The day's backup of the database on `db`, unless one is there already.
Outcome runIfDue(QSqlDatabase db, const QDate &today, DatabaseBackup::Control *control = nullptr);

// Removes the oldest automatic backups (by the date in their names) in the
// folder beyond the newest `keep`; other files are left alone.
QStringList prune(const QString &folder, int keep);

// The user's words for a failure.
QString failureMessage(const QString &reason);

} // namespace AutomaticBackup
} // namespace mercanta
