#pragma once

#include <QString>

namespace mercanta {

// What a database file is, found by reading it without opening it in the
// database engine, so that a file the program refuses is never changed.
class DatabaseFile
{
public:
    enum class Kind {
        Missing,
        Folder,
        Unreadable,
        Empty,     // 0 bytes
        Zeroed,    // its header is all zero bytes
        Truncated, // shorter than its header says
        Foreign,   // not an SQLite file at all
        Sqlite,    // an SQLite file whose size agrees with its header
    };
    struct Facts {
        Kind kind = Kind::Missing;
        bool folderWritable = false; // the engine keeps its -wal and -shm files there
        bool fileWritable = false;
        bool hotLog = false;         // a -wal file with pages not yet in the file
        // From the header of an SQLite file: whether it is in WAL mode, and
        // the schema version it records (the file's own, unless a log holds
        // a later one).
        bool walMode = false;
        int userVersion = -1;
    };

    static Facts inspect(const QString &path);
    static bool isWritable(const QString &path);

    // Backup copies beside the file (the upgrade's and the user's own), newest first.
    static QStringList backupCopies(const QString &path);
};

} // namespace mercanta
