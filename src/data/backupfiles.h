#pragma once

#include <QSqlError>
#include <QString>

namespace mercanta::backupfiles {

// A connection name no other backup, restore or check in this process uses.
QString uniqueConnectionName(const char *what);

// What the database said, else Qt's own words for the failure.
QString errorText(const QSqlError &error);

// Written to the disk before it is renamed into place, so a power cut after
// the rename never leaves an empty backup under the user's name. A folder
// flushed after the rename keeps the new name.
bool flushToDisk(const QString &path);

} // namespace mercanta::backupfiles
