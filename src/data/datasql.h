#pragma once

#include "data/dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mercanta {

// Work on the rows that a step's statements need done first, in code, since
// what it changes depends on the data.
enum class Repair {
    None,
    SharedDocumentNumbers, // later documents sharing a type and number get new numbers
};

// One step of the schema's history: the statements that bring a database of
// version (version - 1) to `version`, after its repair. They run on both back
// ends, unless serverStatements spells the server's own.
struct Migration {
    int version;
    QString summary;
    QStringList statements;
    Repair before = Repair::None;
    QStringList serverStatements = {};
};

// The data store's own SQL text: the statements that open and end database
// transactions, the row statements of EditableRecord, the schema's versions
// and the checks made on a database file when it is opened. Table and column
// names come from the program, never from the user; values are bound.
namespace datasql {

// Takes the write lock at once: the file's own lock, or on the server the
// one lock every writer takes first, so writers follow one another as on
// the file and a check read after it sees every committed change.
QStringList beginWrite(Backend backend = dialect::current());
QString commitWrite();
QString rollbackWrite();
QString savepoint(const QString &name);
QString releaseSavepoint(const QString &name);
QString rollbackToSavepoint(const QString &name);

// One "?" for the value of the column.
QString selectRowWhere(const QString &table, const QString &column);
QString insertDefaultRow(const QString &table);
QString insertRow(const QString &table, const QStringList &columns);
// One "?" per set column, then one for the key.
QString updateRow(const QString &table, const QStringList &columns, const QString &keyColumn);
QString highestKey(const QString &table, const QString &keyColumn);

// Every schema change, oldest first; see datasql.cpp.
const QList<Migration> &migrations();
// The version this program's schema has: the last migration's.
int schemaVersion();

// A statement that only a Mercanta database answers.
QString probe();
QString readVersion(Backend backend = dialect::current());
// PRAGMA takes no bound values; the version is the program's own number.
QString writeVersion(int version, Backend backend = dialect::current());
QString walJournal();
// Each commit copies its pages into the database file at once, without
// waiting for readers, so the file alone always holds the committed work.
QString checkpointEveryCommit();
// One row: busy, frames in the log, frames copied into the file.
QString checkpointTruncate();
QString quickCheck();

// The server's side of a connection: the statements each connection runs
// once it is open (a writer waits for the write lock as long as the file
// waits for its own, then is told the database is busy).
QStringList serverSession();
// How many tables the server database holds in the schema in use.
QString serverTableCount();
// One row: how many of the program's tables the login may not change, and
// whether its transactions are read-only.
QString serverWriteCheck();

// The company's row with the details the options dialog starts from, when
// there is no row of its name: the name, the three type codes (invoice,
// credit note, order) whose counters start above their highest number, and
// the name again.
QString insertFirstCompanyRow();
// One "?" for the name.
QString companyRowCount();

// Documents that share their type and number with one of a lower TrxID, in
// TrxID order: TrxID, TrxType, TrxNumber, TrxRef, TrxNote.
QString laterSharedNumbers();
// One "?" for the type: its highest number.
QString highestNumberOfType();
// TrxNumber, TrxRef, TrxNote, then the TrxID.
QString renumberDocument();
// Raises a SYSTEMINFO counter column (the program's own name) to the bound
// value, given twice, wherever it is empty or lower.
QString raiseCounter(const QString &column);

// Whole-database copies (DatabaseBackup), in the file back end's dialect.
// One "?" for the target file: a consistent copy taken in one read transaction.
QString copyInto();
// The connection's synchronous level (one row, 0 to 3), and the statement
// that sets a level; the copy is written with it.
QString readSynchronous();
QString setSynchronous(int level);
QString integrityCheck();
// The backup's facts: its company (the counters' row first), its documents.
QString backupCompany();
QString documentCount();
QString countRows(const QString &table);
// One "?" for the file's URI; the copy is read through it under this name.
QString attachCopy();
QString detachCopy();
// The name the attached copy's tables are read under.
QString attachedName();
QString deleteAll(const QString &table);
// Every listed column from the attached copy's table of the same name.
QString copyRows(const QString &table, const QStringList &columns);
// The automatic numbers' next values, which live outside the tables.
QString deleteSequences();
QString copySequences();

// The page copy of a file (PageCopy) and its check (CopyCheck), through the
// engine's own library: the file's dialect only.
// One read transaction on the source, held from its first read to the end.
QString beginRead();
QString firstRead();
QString endRead();
// The file is read through the memory map instead of a read per page.
QString mapFile();
// The copy is written without a journal (it has no name yet, nothing to
// roll back to); PageCopy then marks it a file of the rollback journal, so
// that it opens alone, without a log beside it.
QString noJournal();
// Every table's name, sqlite_schema's own not among them.
QString tableNames();
// One "?" for the table: the check of its pages and rows and those of its
// indexes; one row "ok" when sound.
QString quickCheckOf();
// Every page of every table and index (one row each, a page in two trees
// twice); page_count; auto_vacuum (0 when there are no pointer-map pages).
QString treePages();
QString pageCount();
QString autoVacuum();

// Copies between a server database and a file (ServerBackup). A column's
// kind decides how its values travel: as exact text for amounts, floating
// point and dates, as themselves otherwise.
enum class CopyKind { Whole, Text, Amount, Real, Date };
struct CopyColumn {
    QString name;
    CopyKind kind = CopyKind::Text;
};
// The file's columns of a table, in order: name, declared type.
QString fileColumns(const QString &table);
// A consistent read of every table, and its end.
QString beginServerRead();
QString endServerRead();
// Every row in key order, amounts, floating point and dates as exact text.
QString selectServerRows(const QString &table, const QList<CopyColumn> &columns);
QString selectFileRows(const QString &table, const QList<CopyColumn> &columns);
// One "?" per column, in order, typed on the server's side.
QString insertServerRow(const QString &table, const QList<CopyColumn> &columns);
QString deleteServerRows(const QString &table);
// "?" table, "?" its key column: the automatic number last given; null
// when none has been given since the sequence was set.
QString serverSequenceValue();
// "?" table, "?" key column, "?" value, "?" whether it was given already.
QString setServerSequence();
// "?" table: the file's last automatic number of the table.
QString fileSequenceValue();
// "?" table, "?" value.
QString insertFileSequence();

// The year and month of a date column as text, "2024-03": what monthly
// figures group by. The one place that spells it for the database in use.
QString monthOfDate(const QString &column);
// A text column for ordering without regard to case.
QString caseless(const QString &column);

// The condition "column LIKE the bound pattern, in either case", with "\"
// escaping the pattern's wildcards: for the back end in use, or the one named.
QString likeAnyCase(const QString &column);
QString likeAnyCase(Backend backend, const QString &column);

} // namespace datasql
} // namespace mercanta
