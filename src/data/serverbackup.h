#pragma once

#include "data/databasebackup.h"

namespace mercanta {

// Backups of a server database and the move of a file's business onto a
// server. A server's backup is a plain file of the file back end's schema,
// version stamped, which the file back end opens as it is; restoring a
// file onto the server replaces every table in one transaction.
class ServerBackup
{
public:
    // Every table read in one read-only snapshot, written to a file beside
    // `target`, checked, then renamed over it.
    static DatabaseBackup::Outcome backUp(QSqlDatabase db, const QString &target,
                                          DatabaseBackup::Control *control = nullptr);
    // Keeps the server's data as a file backup in `keepFolder` first; then
    // every row and automatic number of the (checked, upgraded) backup
    // replaces the server's, under the writers' lock.
    static DatabaseBackup::Outcome restore(QSqlDatabase db, const QString &backupFile, const QString &keepFolder,
                                           DataEvents *events, DatabaseBackup::Control *control = nullptr);
};

} // namespace mercanta
