#pragma once

#include "data/dataevents.h"

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <atomic>
#include <memory>

class QThread;

namespace mercanta {

// Copies of the whole database: written while the program works, checked
// before they count, and put back in place of the data in use. This is the
// one place that knows how the back end in use copies itself; the SQL for it
// is in datasql (the file back end: the engine's page copy, VACUUM INTO where
// a connection names no file, and an attached copy).
class DatabaseBackup
{
public:
    // What a backup holds, read from it without changing it.
    struct Facts {
        QString company;       // the company of its first SYSTEMINFO row; empty when it has none
        QDateTime written;     // when the file was last written
        qint64 documents = 0;  // invoices, credit notes and orders
        int version = -1;      // its schema version
    };

    enum class Verdict {
        Usable,       // this program's schema, undamaged
        Older,        // usable once the migrations have brought a copy of it up to date
        Missing,      // no such file, a folder, or unreadable
        NotADatabase, // not an SQLite database file at all
        Foreign,      // a database, but not this program's tables
        Damaged,      // cut short, zeroed, or failing the integrity check
        TooNew,       // made by a newer version of the program
    };
    struct Examined {
        Verdict verdict = Verdict::Missing;
        Facts facts;
        QString message; // why it is refused; empty for Usable and Older
        bool usable() const { return verdict == Verdict::Usable || verdict == Verdict::Older; }
    };
    // Reads the file (named `shownAs` in messages when it is a copy of the
    // user's) without writing to it or beside it.
    // A file from elsewhere gets the full integrity check; a copy this
    // program has just written, the check of its pages and rows without the
    // comparison of every index with its table, which costs more than the
    // copy and finds nothing a fresh copy can lack (spread over threads, a
    // table and its indexes each, beside the accounting of every page).
    enum class Depth { Full, FreshCopy };
    static Examined examine(const QString &file, const QString &shownAs = QString(), Depth depth = Depth::Full);

    // Lets another thread follow and stop a long copy. A cancelled copy
    // leaves nothing behind, and a cancelled restore changes nothing.
    class Control
    {
    public:
        void cancel();
        bool isCancelled() const { return m_cancelled.load(); }
        // The file being written right now; empty between copies.
        QString partFile() const;

    private:
        friend class DatabaseBackup;
        friend class ServerBackup;
        void running(const QString &partFile, void *statement);
        std::atomic<bool> m_cancelled{false};
        mutable QMutex m_lock;
        QString m_part;
        void *m_statement = nullptr; // the statement to interrupt
    };

    enum class Result {
        Done,
        Cancelled,
        Refused, // the backup cannot be restored: nothing was changed
        Busy,    // another program or window holds the database
        Failed,  // nothing was changed (restore) or written (backup)
    };
    struct Outcome {
        Result result = Result::Failed;
        QString message; // for every result but Done and Cancelled
        Facts facts;     // of the copy written or restored
        QString keptCopy; // restore: the backup of the data it replaced
    };

    // Writes a checked copy of the database on `db` to `target`, replacing a
    // file there only once the copy is whole and has passed its check.
    static Outcome backUp(QSqlDatabase db, const QString &target, Control *control = nullptr);

    // A backup whose copy has been written: its check and its flush to the
    // disk run on in threads of their own while the caller goes on (on `db`
    // too), and finish() waits for them and only then puts the copy under
    // its name. Left unfinished, it leaves nothing behind.
    class Pending
    {
    public:
        ~Pending();
        Pending(const Pending &) = delete;
        Pending &operator=(const Pending &) = delete;
        Outcome finish();

    private:
        friend class DatabaseBackup;
        Pending() = default;
        void drop();
        Outcome m_out;          // what became of it; set early when the copy itself failed
        bool m_checking = false; // the copy is written and being checked
        bool m_finished = false;
        QString m_path;
        std::unique_ptr<QTemporaryFile> m_part;
        Control *m_control = nullptr;
        std::unique_ptr<QThread> m_check, m_flush;
        Examined m_checked;
        bool m_flushed = false;
    };
    static std::unique_ptr<Pending> startBackUp(QSqlDatabase db, const QString &target, Control *control = nullptr);

    // Replaces the data on `db` with the backup's, in one database
    // transaction, after keeping the data it replaces as a backup in
    // `keepFolder`. A backup of an older version is upgraded on a temporary
    // copy first; the user's file is only read.
    static Outcome restore(QSqlDatabase db, const QString &backupFile, const QString &keepFolder,
                           DataEvents *events, Control *control = nullptr);

    // What a restore tells the windows: every table's rows replaced.
    static DataChanges everythingReplaced();

    // For a database file the program refuses as damaged, which no
    // transaction can be trusted on: the backup's checked copy takes the
    // file's place in one rename, after the damaged file and its log were
    // kept in `keepFolder`. The caller makes sure nothing has the file open.
    static Outcome restoreInPlaceOf(const QString &databasePath, const QString &backupFile,
                                    const QString &keepFolder);

    // The tables a backup carries, each after the tables it refers to.
    static const QStringList &tables();
    // "Mercanta-YYYY-MM-DD.mdb"
    static QString fileNameFor(const QDate &day);
    // The name under which the data a restore replaces is kept.
    static QString keptFileNameFor(const QDateTime &when);
    static QString keptDamagedFileNameFor(const QDateTime &when);
    // The file of that name in the folder, or, when one is there already
    // (two copies kept within one second), the name with "-2", "-3", ...
    // before its ".mdb": a kept copy never replaces another.
    static QString unusedPath(const QString &folder, const QString &fileName);

private:
    friend class ServerBackup;
    static bool prepareCopy(const QString &backupFile, const QTemporaryDir &work, const QString &copyPath,
                            Examined *copy, Outcome *out);
    static QString restoreFailure(const QString &shown, const QString &reason);
    // How a restore that ran ends, on either back end: done, with the copy
    // kept of what it replaced, or nothing changed and that copy gone.
    struct RestoreEnd {
        QString shown, kept, error;
        Facts facts;
        bool stopped = false, busy = false;
    };
    static Outcome restoreEnded(const RestoreEnd &end);
};

} // namespace mercanta
