#pragma once

#include <QString>

#include <optional>

namespace mercanta {

// Whether the database file is exactly as this program left it at its last
// clean close. The file's size and time of change are recorded, in the
// user's own data folder, when the program closes it cleanly, and the record
// is dropped while the file is open: a start after a crash, or on a file
// that something else has written, copied in or restored since, finds no
// record that fits, and the whole file is then checked before it is used.
namespace CleanClose {

struct FileState {
    qint64 size = -1;
    qint64 modified = -1; // milliseconds since the epoch
    bool operator==(const FileState &) const = default;
};

FileState stateOf(const QString &databasePath);

// Where the record for this file is kept.
QString recordPath(const QString &databasePath);
std::optional<FileState> recorded(const QString &databasePath);
bool record(const QString &databasePath);
void forget(const QString &databasePath);

// Whether opening must check the whole file first: no record, a record the
// file no longer fits, or a log a crash left beside it.
bool wholeCheckNeeded(const std::optional<FileState> &recorded, const FileState &now, bool logLeftBehind);

} // namespace CleanClose
} // namespace mercanta
