#include "data/datasql.h"

#include <QStringList>

namespace mercanta::datasql {

// The schema's history. A user's database is never replaced: every change to
// the tables is made here, by appending one entry, and never by editing an
// entry that has shipped.
//
// - `version` is one more than the entry before it; a database records the
//   version it has reached (PRAGMA user_version) and start-up runs, in order,
//   every entry above it, all inside one database transaction, after a copy
//   of the file was kept as "Mercanta.mdb.bak-<old version>".
// - The statements must work on the database as the entries before left it;
//   they run with foreign keys enforced.
// - A server database records its version in SCHEMAVERSION and begins at
//   version 4 (schema-server.sql); a later step runs there too, in the same
//   text where it can, or in serverStatements where the server spells it
//   otherwise. Raise the version schema-server.sql inserts with it.
// - Make the same change in schema.sql (new columns at the end of their
//   table, as ALTER TABLE puts them) and in schema-server.sql: the delivered
//   database and a new server database are made from them,
//   and tst_schemaupgrade checks that an upgraded database matches it.
const QList<Migration> &migrations()
{
    static const QList<Migration> list = {
        {1, QStringLiteral("The file records its schema version; the first databases carried none."), {}},
        // The first release let two documents share a number; the later of
        // them is renumbered first (the repair was added after this step
        // shipped: a file that passed it has no such pair to find).
        {2, QStringLiteral("No two documents of one type share a number."),
         {QStringLiteral("DROP INDEX TRANSACTIONS_Type"),
          QStringLiteral("CREATE UNIQUE INDEX TRANSACTIONS_Type ON TRANSACTIONS (TrxType, TrxNumber)")},
         Repair::SharedDocumentNumbers},
        // The period reports select by date (the one of purchase orders by
        // type and date: by type alone the engine would read every order),
        // and the search completes a description as it is typed, in either case.
        {3, QStringLiteral("Documents are found by date and products by description without reading them all."),
         {QStringLiteral("CREATE INDEX TRANSACTIONS_Date ON TRANSACTIONS (TrxDate)"),
          QStringLiteral("CREATE INDEX TRANSACTIONS_TypeDate ON TRANSACTIONS (TrxType, TrxDate)"),
          QStringLiteral("CREATE INDEX PRODUCTS_Description ON PRODUCTS (Description COLLATE NOCASE)")}},
        // A credit note made from an invoice keeps the invoice's key, so that
        // what it may credit is counted from the documents, not the reference.
        {4, QStringLiteral("A credit note records the invoice it credits."),
         {QStringLiteral("ALTER TABLE TRANSACTIONS ADD COLUMN CreditFor INTEGER REFERENCES TRANSACTIONS (TrxID)"),
          QStringLiteral("CREATE INDEX TRANSACTIONS_CreditFor ON TRANSACTIONS (CreditFor)")}},
    };
    return list;
}

int schemaVersion()
{
    return migrations().isEmpty() ? 0 : migrations().constLast().version;
}

QString probe()
{
    return QStringLiteral("SELECT COUNT(*) FROM CATEGORIES");
}

QString readVersion(Backend backend)
{
    if (backend == Backend::Server)
        return QStringLiteral("SELECT Version FROM SCHEMAVERSION");
    return QStringLiteral("PRAGMA user_version");
}

QString writeVersion(int version, Backend backend)
{
    if (backend == Backend::Server)
        return QStringLiteral("UPDATE SCHEMAVERSION SET Version = %1").arg(version);
    return QStringLiteral("PRAGMA user_version = %1").arg(version);
}

QString walJournal()
{
    return QStringLiteral("PRAGMA journal_mode = WAL");
}

QString checkpointEveryCommit()
{
    return QStringLiteral("PRAGMA wal_autocheckpoint = 1");
}

QString checkpointTruncate()
{
    return QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)");
}

QString quickCheck()
{
    return QStringLiteral("PRAGMA quick_check");
}

QStringList serverSession()
{
    // The file's driver waits up to a few seconds for another writer; the
    // server waits as long for any lock, the writers' one included.
    return {QStringLiteral("SET lock_timeout = 4000")};
}

QString serverTableCount()
{
    // The catalogue lists every table; information_schema only those the
    // login has rights on, which made a login without any see "empty".
    return QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
}

QString serverWriteCheck()
{
    return QStringLiteral(
        "SELECT COUNT(*) FILTER (WHERE NOT (has_table_privilege(t.n, 'INSERT') AND has_table_privilege(t.n, "
        "'UPDATE') AND has_table_privilege(t.n, 'DELETE'))), MAX(current_setting('transaction_read_only')) "
        "FROM (VALUES ('categories'), ('products'), ('recipients'), ('transactions'), ('trxitems'), "
        "('systeminfo'), ('schemaversion')) AS t (n)");
}

QString insertFirstCompanyRow()
{
    return QStringLiteral(
        "INSERT INTO SYSTEMINFO (CompanyName, CompanyReg, Address1, Address2, Address3, AddressCode, Phone, "
        "Facsimile, EMAIL, TaxReg, TaxRate, TaxName, NEXTINVOICE, NEXTCREDIT, NEXTORDER, SPONSOR) "
        "SELECT ?, '', '', '', '', '', '', '', '', '', 0, '', "
        "(SELECT COALESCE(MAX(TrxNumber), 0) + 1 FROM TRANSACTIONS WHERE TrxType = ?), "
        "(SELECT COALESCE(MAX(TrxNumber), 0) + 1 FROM TRANSACTIONS WHERE TrxType = ?), "
        "(SELECT COALESCE(MAX(TrxNumber), 0) + 1 FROM TRANSACTIONS WHERE TrxType = ?), '' "
        "WHERE NOT EXISTS (SELECT 1 FROM SYSTEMINFO WHERE CompanyName = ?)");
}

QString companyRowCount()
{
    return QStringLiteral("SELECT COUNT(*) FROM SYSTEMINFO WHERE CompanyName = ?");
}

QString laterSharedNumbers()
{
    return QStringLiteral("SELECT t.TrxID, t.TrxType, t.TrxNumber, t.TrxRef, t.TrxNote FROM TRANSACTIONS t "
                          "WHERE EXISTS (SELECT 1 FROM TRANSACTIONS e WHERE e.TrxType = t.TrxType "
                          "AND e.TrxNumber = t.TrxNumber AND e.TrxID < t.TrxID) ORDER BY t.TrxID");
}

QString highestNumberOfType()
{
    return QStringLiteral("SELECT MAX(TrxNumber) FROM TRANSACTIONS WHERE TrxType = ?");
}

QString renumberDocument()
{
    return QStringLiteral("UPDATE TRANSACTIONS SET TrxNumber = ?, TrxRef = ?, TrxNote = ? WHERE TrxID = ?");
}

QString raiseCounter(const QString &column)
{
    return QStringLiteral("UPDATE SYSTEMINFO SET %1 = ? WHERE %1 IS NULL OR %1 < ?").arg(column);
}

QString monthOfDate(const QString &column)
{
    if (dialect::isServer())
        return QStringLiteral("to_char(%1, 'YYYY-MM')").arg(column);
    // The embedded file keeps dates as ISO text, which strftime reads with
    // or without a time.
    return QStringLiteral("strftime('%Y-%m', %1)").arg(column);
}

QString likeAnyCase(const QString &column)
{
    return likeAnyCase(dialect::current(), column);
}

QString likeAnyCase(Backend backend, const QString &column)
{
    // The file's LIKE ignores ASCII case, and its NOCASE index on the column
    // serves a pattern with a fixed beginning; a server's LIKE is exact, so
    // there both sides are compared in lower case, as its index holds them.
    if (backend == Backend::Server)
        return QStringLiteral("LOWER(%1) LIKE LOWER(?) ESCAPE '\\'").arg(column);
    return QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(column);
}

QString caseless(const QString &column)
{
    if (dialect::isServer())
        return QStringLiteral("LOWER(%1)").arg(column);
    return QStringLiteral("%1 COLLATE NOCASE").arg(column);
}

QStringList beginWrite(Backend backend)
{
    if (backend == Backend::Server)
        // The lock's number is the program's own ("Merc"); it is held until
        // the transaction ends, whichever way.
        return {QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED"),
                QStringLiteral("SELECT pg_advisory_xact_lock(1298494051)")};
    return {QStringLiteral("BEGIN IMMEDIATE")};
}

QString commitWrite()
{
    return QStringLiteral("COMMIT");
}

QString rollbackWrite()
{
    return QStringLiteral("ROLLBACK");
}

QString savepoint(const QString &name)
{
    return QStringLiteral("SAVEPOINT %1").arg(name);
}

QString releaseSavepoint(const QString &name)
{
    return QStringLiteral("RELEASE SAVEPOINT %1").arg(name);
}

QString rollbackToSavepoint(const QString &name)
{
    return QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(name);
}

QString selectRowWhere(const QString &table, const QString &column)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, column);
}

QString insertDefaultRow(const QString &table)
{
    return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
}

QString insertRow(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString updateRow(const QString &table, const QStringList &columns, const QString &keyColumn)
{
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), keyColumn);
}

QString highestKey(const QString &table, const QString &keyColumn)
{
    return QStringLiteral("SELECT MAX(%1) FROM %2").arg(keyColumn, table);
}

// The file back end copies itself with VACUUM INTO, which reads the whole
// database in one read transaction (a save in progress is either all in the
// copy or not at all) and writes a compact new file; the name is bound.
QString copyInto()
{
    return QStringLiteral("VACUUM INTO ?");
}

QString readSynchronous()
{
    return QStringLiteral("PRAGMA synchronous");
}

// A pragma takes no bound value: one fixed text per level the engine knows.
QString setSynchronous(int level)
{
    switch (level) {
    case 0: return QStringLiteral("PRAGMA synchronous = OFF");
    case 1: return QStringLiteral("PRAGMA synchronous = NORMAL");
    case 3: return QStringLiteral("PRAGMA synchronous = EXTRA");
    default: return QStringLiteral("PRAGMA synchronous = FULL");
    }
}

QString integrityCheck()
{
    return QStringLiteral("PRAGMA integrity_check");
}

QString backupCompany()
{
    return QStringLiteral("SELECT CompanyName FROM SYSTEMINFO ORDER BY ID");
}

QString documentCount()
{
    return QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS");
}

QString countRows(const QString &table)
{
    return QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
}

QString beginRead()
{
    return QStringLiteral("BEGIN");
}

QString firstRead()
{
    return QStringLiteral("SELECT COUNT(*) FROM sqlite_schema");
}

QString endRead()
{
    return QStringLiteral("COMMIT");
}

QString mapFile()
{
    return QStringLiteral("PRAGMA mmap_size = 1073741824");
}

QString noJournal()
{
    return QStringLiteral("PRAGMA journal_mode = OFF");
}

QString tableNames()
{
    return QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'");
}

QString quickCheckOf()
{
    return QStringLiteral("SELECT * FROM pragma_quick_check(?)");
}

QString treePages()
{
    return QStringLiteral("SELECT pageno FROM dbstat");
}

QString pageCount()
{
    return QStringLiteral("PRAGMA page_count");
}

QString autoVacuum()
{
    return QStringLiteral("PRAGMA auto_vacuum");
}

QString attachedName()
{
    return QStringLiteral("restored");
}

QString attachCopy()
{
    return QStringLiteral("ATTACH ? AS %1").arg(attachedName());
}

QString detachCopy()
{
    return QStringLiteral("DETACH %1").arg(attachedName());
}

QString deleteAll(const QString &table)
{
    return QStringLiteral("DELETE FROM main.%1").arg(table);
}

QString copyRows(const QString &table, const QStringList &columns)
{
    const QString list = columns.join(QStringLiteral(", "));
    return QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3.%1").arg(table, list, attachedName());
}

QString deleteSequences()
{
    return QStringLiteral("DELETE FROM main.sqlite_sequence");
}

QString copySequences()
{
    return QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM %1.sqlite_sequence")
        .arg(attachedName());
}

QString fileColumns(const QString &table)
{
    return QStringLiteral("SELECT name, type FROM pragma_table_info('%1') ORDER BY cid").arg(table);
}

QString beginServerRead()
{
    // One snapshot for every table; nothing waits for it and it waits for nothing.
    return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

QString endServerRead()
{
    return QStringLiteral("COMMIT");
}

QString selectServerRows(const QString &table, const QList<CopyColumn> &columns)
{
    QStringList list;
    for (const CopyColumn &c : columns)
        list << (c.kind == CopyKind::Whole || c.kind == CopyKind::Text ? c.name
                                                                       : QStringLiteral("CAST(%1 AS TEXT)").arg(c.name));
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(list.join(QStringLiteral(", ")), table, columns.value(0).name);
}

QString selectFileRows(const QString &table, const QList<CopyColumn> &columns)
{
    // quote() spells a stored binary number exactly; CAST AS TEXT keeps only 15 digits.
    QStringList list;
    for (const CopyColumn &c : columns) {
        if (c.kind == CopyKind::Amount || c.kind == CopyKind::Real)
            list << QStringLiteral("CAST(CASE WHEN typeof(%1) = 'real' THEN quote(%1) ELSE %1 END AS TEXT)").arg(c.name);
        else if (c.kind == CopyKind::Date)
            list << QStringLiteral("CAST(%1 AS TEXT)").arg(c.name);
        else
            list << c.name;
    }
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(list.join(QStringLiteral(", ")), table, columns.value(0).name);
}

QString insertServerRow(const QString &table, const QList<CopyColumn> &columns)
{
    QStringList names, marks;
    for (const CopyColumn &c : columns) {
        names << c.name;
        switch (c.kind) {
        case CopyKind::Amount: marks << QStringLiteral("CAST(? AS NUMERIC(19,4))"); break;
        case CopyKind::Real: marks << QStringLiteral("CAST(? AS DOUBLE PRECISION)"); break;
        case CopyKind::Date: marks << QStringLiteral("CAST(? AS DATE)"); break;
        default: marks << QStringLiteral("?"); break;
        }
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString deleteServerRows(const QString &table)
{
    return QStringLiteral("DELETE FROM %1").arg(table);
}

QString serverSequenceValue()
{
    return QStringLiteral("SELECT pg_sequence_last_value(CAST(pg_get_serial_sequence(?, ?) AS regclass))");
}

QString setServerSequence()
{
    return QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), CAST(? AS BIGINT), CAST(? AS BOOLEAN))");
}

QString fileSequenceValue()
{
    return QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?");
}

QString insertFileSequence()
{
    return QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)");
}

} // namespace mercanta::datasql
