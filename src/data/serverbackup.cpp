/*
 * Copies a server database into a standalone file and puts such a file's rows back onto the
 * server. Both directions go table by table: the file's schema gives the columns, their declared
 * types give the kinds, and copyRows() carries the rows into a prepared insert. The automatic
 * numbers follow after the rows, so numbering goes on where the source stopped. backUp() builds a
 * part file, has it examined and renames it over the target. restore() calls backUp() first to
 * keep the server's data, then replaces the rows in one transaction.
 */
#include "data/serverbackup.h"

#include "data/backupfiles.h"
#include "data/datasource.h"
#include "data/datasql.h"
#include "data/dbtransaction.h"
#include "data/dialect.h"
#include "data/sqlrefusal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mercanta {

namespace {

using backupfiles::errorText;
using backupfiles::flushToDisk;
using backupfiles::uniqueConnectionName;

using Outcome = DatabaseBackup::Outcome;
using Result = DatabaseBackup::Result;
using datasql::CopyColumn;
using datasql::CopyKind;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The tables with an automatic number, and its column.
struct Keyed {
    const char *table;
    const char *column;
};
// A table missing here would have its rows copied but not its last number. restore() also pairs
// the values it saved with this list by index.
constexpr Keyed keyedTables[] = {
    {"RECIPIENTS", "code"}, {"TRANSACTIONS", "trxid"}, {"TRXITEMS", "id"}, {"SYSTEMINFO", "id"}};

// Sorts a declared column type by how it begins, whatever its letter case and size:
// "decimal(12,2)" is an Amount, "INTEGER" is Whole. DATE has to match in full, so "DATETIME" falls
// through to Text, as does a type not named here.
CopyKind kindOf(const QString &declared)
{
    const QString type = declared.toUpper();
    if (type.startsWith(QLatin1String("NUMERIC")) || type.startsWith(QLatin1String("DECIMAL")))
        return CopyKind::Amount;
    if (type.startsWith(QLatin1String("DOUBLE")) || type.startsWith(QLatin1String("REAL"))
        || type.startsWith(QLatin1String("FLOAT")))
        return CopyKind::Real;
    if (type == QLatin1String("DATE"))
        return CopyKind::Date;
    if (type.startsWith(QLatin1String("INT")) || type == QLatin1String("BIT") || type == QLatin1String("SMALLINT"))
        return CopyKind::Whole;
    return CopyKind::Text;
}

// The columns of the program's schema, read from a file of that schema:
// names never come from the server or the user.
bool columnsOf(QSqlDatabase file, const QString &table, QList<CopyColumn> *out, QString *error)
{
    out->clear();
    QSqlQuery q(file);
    q.setForwardOnly(true);
    if (!q.exec(datasql::fileColumns(table))) {
        *error = errorText(q.lastError());
        return false;
    }
    while (q.next())
        out->append({q.value(0).toString(), kindOf(q.value(1).toString())});
    // A query that ran but gave no column stands for a missing table. Without this check the copy
    // would go on to build its statements from an empty list.
    if (out->isEmpty()) {
        *error = QStringLiteral("the table %1 is missing.").arg(table);
        return false;
    }
    return true;
}

// A value as it is bound on the other side: whole numbers as numbers,
// everything else as text, null kept null and an empty text kept empty.
QVariant carried(const QVariant &value, CopyKind kind)
{
    if (value.isNull())
        return kind == CopyKind::Whole ? QVariant(QMetaType::fromType<qlonglong>())
                                       : QVariant(QMetaType::fromType<QString>());
    if (kind == CopyKind::Whole)
        return value.toLongLong();
    return value.toString();
}

// Copies every row of one table from a reading query's connection into a
// prepared insert; false with the reason.
bool copyRows(QSqlQuery &read, QSqlQuery &write, const QList<CopyColumn> &columns, DatabaseBackup::Control *control,
              bool *stopped, QString *error)
{
    // The cancel is looked at before each row, so a large table can be stopped midway. The caller
    // then has to roll back, because the rows inserted so far sit in its open transaction.
    while (read.next()) {
        if (control && control->isCancelled()) {
            *stopped = true;
            return false;
        }
        // Values are bound by position, so the select and the insert must both have been built
        // from this column list, in its order.
        for (int c = 0; c < columns.size(); ++c)
            write.bindValue(c, carried(read.value(c), columns[c].kind));
        if (!write.exec()) {
            *error = errorText(write.lastError());
            return false;
        }
    }
    // next() gives false at the end of the rows and also on a read error. Without this look at the
    // error, a table cut short would pass for a complete copy.
    if (read.lastError().isValid()) {
        *error = errorText(read.lastError());
        return false;
    }
    return true;
}

// Writes the server's rows into an empty file: the schema first, then every
// table and automatic number, in one snapshot of the server and one
// transaction on the file.
QString writeFile(QSqlDatabase server, const QString &path, DatabaseBackup::Control *control, bool *stopped)
{
    const QString name = uniqueConnectionName("serverbackup");
    QString error;
    {
        QSqlError openError;
        QSqlDatabase file = DataSource::openConnection(
            DataSource::fileConnectText(path, DataSource::FileAccess::ReadWrite), name, &openError);
        if (!file.isOpen()) {
            error = errorText(openError);
        } else {
            auto run = [&](QSqlDatabase db, const QString &statement) {
                QSqlQuery q(db);
                if (q.exec(statement))
                    return true;
                error = errorText(q.lastError());
                return false;
            };
            bool ok = file.transaction();
            if (!ok)
                error = errorText(file.lastError());
            for (const QString &statement : dialect::fileSetUp()) {
                if (!ok)
                    break;
                ok = run(file, statement);
            }
            // The server's read begins only when the file's schema stands. `reading` remembers
            // that it began, apart from `ok`, so that it is ended below even when a later step
            // fails.
            bool reading = ok && run(server, datasql::beginServerRead());
            ok = reading;
            for (const QString &table : DatabaseBackup::tables()) {
                if (!ok)
                    break;
                QList<CopyColumn> columns;
                ok = columnsOf(file, table, &columns, &error);
                if (!ok)
                    break;
                QSqlQuery read(server);
                read.setForwardOnly(true);
                // Numbers of high precision arrive as text this way. Passed through a double, an
                // amount with many digits could be rounded.
                read.setNumericalPrecisionPolicy(QSql::HighPrecision);
                QStringList names;
                for (const CopyColumn &c : columns)
                    names << c.name;
                QSqlQuery write(file);
                ok = read.exec(datasql::selectServerRows(table, columns));
                if (!ok) {
                    error = errorText(read.lastError());
                    break;
                }
                ok = write.prepare(datasql::insertRow(table, names));
                if (!ok) {
                    error = errorText(write.lastError());
                    break;
                }
                ok = copyRows(read, write, columns, control, stopped, &error);
            }
            // The numbers given last, so the file goes on where the server
            // stopped, numbers of deleted rows included; they replace the
            // ones the engine recorded while the rows went in.
            ok = ok && run(file, datasql::deleteSequences());
            for (const Keyed &k : keyedTables) {
                if (!ok)
                    break;
                QSqlQuery seq(server);
                seq.setForwardOnly(true);
                seq.prepare(datasql::serverSequenceValue());
                seq.addBindValue(QString::fromLatin1(k.table));
                seq.addBindValue(QString::fromLatin1(k.column));
                ok = seq.exec();
                if (!ok) {
                    error = errorText(seq.lastError());
                    break;
                }
                // A sequence that gives no value gets no record in the file; when such a file is
                // restored, fileSequence() goes by the highest key instead.
                if (!seq.next() || seq.value(0).isNull())
                    continue;
                QSqlQuery put(file);
                put.prepare(datasql::insertFileSequence());
                put.addBindValue(QString::fromLatin1(k.table));
                put.addBindValue(seq.value(0).toLongLong());
                ok = put.exec();
                if (!ok)
                    error = errorText(put.lastError());
            }
            // Ended on success and failure alike, or the connection, which belongs to the caller,
            // would stay in the snapshot's transaction.
            if (reading) {
                QSqlQuery end(server);
                end.exec(datasql::endServerRead());
            }
            if (ok && !file.commit()) {
                ok = false;
                error = errorText(file.lastError());
            }
            if (!ok)
                file.rollback();
        }
        file.close();
    }
    // Qt wants the QSqlDatabase and QSqlQuery objects of a connection gone before it is removed;
    // the block above ends their lives first.
    QSqlDatabase::removeDatabase(name);
    // A stop comes back as an empty text, just as success does, so the caller has to look at
    // `stopped` before the text.
    if (*stopped)
        return QString();
    return error;
}

} // namespace

// Nothing touches the target before the rename near the end. A failed or cancelled run therefore
// leaves an earlier backup of that name as it was and drops its own part file.
Outcome ServerBackup::backUp(QSqlDatabase db, const QString &target, DatabaseBackup::Control *control)
{
    Outcome out;
    const QString path = QFileInfo(target).absoluteFilePath();
    auto fail = [&](const QString &reason) {
        out.result = Result::Failed;
        out.message = QStringLiteral("The backup \"%1\" could not be written: %2").arg(native(path), reason);
        return out;
    };
    auto cancelled = [&] {
        out.result = Result::Cancelled;
        return out;
    };
    if (target.isEmpty())
        return fail(QStringLiteral("no file was named."));
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("it is a folder."));
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        return fail(QStringLiteral("it is not a file (a device or a pipe)."));
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return fail(QStringLiteral("its folder \"%1\" does not exist.").arg(native(QFileInfo(path).absolutePath())));

    // Written under a name of its own and renamed over the target once it
    // has passed its check, as a file back end's backup is.
    QTemporaryFile part(QFileInfo(path).absolutePath() + QStringLiteral("/.Mercanta-XXXXXX.part"));
    // The part lies in the target's own folder, because a rename works only within one file
    // system. open() creates the file, which reserves its name for writeFile().
    if (!part.open())
        return fail(part.errorString());
    part.close();
    const QString partPath = part.fileName();
    auto dropPart = [&] {
        if (control)
            control->running(QString(), nullptr);
        part.remove();
        QFile::remove(partPath + QStringLiteral("-journal"));
    };
    // From here on each way out hands the control an empty path again, through dropPart() or after
    // the rename, so it is not left with the name of a part that is gone.
    if (control) {
        control->running(partPath, nullptr);
        if (control->isCancelled()) {
            dropPart();
            return cancelled();
        }
    }
    bool stopped = false;
    const QString error = writeFile(db, partPath, control, &stopped);
    if (stopped) {
        dropPart();
        return cancelled();
    }
    if (!error.isEmpty()) {
        dropPart();
        return fail(error);
    }
    const DatabaseBackup::Examined check =
        DatabaseBackup::examine(partPath, path, DatabaseBackup::Depth::Full);
    if (check.verdict != DatabaseBackup::Verdict::Usable) {
        dropPart();
        return fail(QStringLiteral("the copy did not pass its check. %1").arg(check.message));
    }
    // The contents go to the disk before the final name does. The other way round, a power cut
    // could leave the target's name on a file whose data was never written.
    if (!flushToDisk(partPath)) {
        dropPart();
        return fail(QStringLiteral("it could not be written to the disk."));
    }
    // The last point at which a cancel is heeded: after the rename the earlier file is gone.
    if (control && control->isCancelled()) {
        dropPart();
        return cancelled();
    }
    // std::rename() takes the place of an existing target in one step, while QFile::rename()
    // refuses when the target exists.
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0) {
        // Read at once, because the removals in dropPart() may set errno anew.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        dropPart();
        return fail(reason);
    }
    part.setAutoRemove(false);
    // As on the file: the new name survives a power cut once it is told done.
    flushToDisk(QFileInfo(path).absolutePath());
    if (control)
        control->running(QString(), nullptr);
    out.result = Result::Done;
    out.facts = check.facts;
    out.facts.written = QFileInfo(path).lastModified();
    return out;
}

namespace {

// A sequence's position. With `given` false the server or file had no last number to offer, and
// `value` stays at 1.
struct SequenceValue {
    bool given = false;
    qlonglong value = 1;
};

bool readServerSequence(QSqlDatabase db, const Keyed &k, SequenceValue *out, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(datasql::serverSequenceValue());
    q.addBindValue(QString::fromLatin1(k.table));
    q.addBindValue(QString::fromLatin1(k.column));
    if (!q.exec()) {
        *error = errorText(q.lastError());
        return false;
    }
    *out = {};
    if (q.next() && !q.value(0).isNull())
        *out = {true, q.value(0).toLongLong()};
    return true;
}

// A known last number is bound with "true", an absent one as 1 with "false": a last number of 57
// goes out as 57 and "true". `error` may be null, for the call that puts old values back.
bool setServerSequence(QSqlDatabase db, const Keyed &k, const SequenceValue &value, QString *error)
{
    QSqlQuery q(db);
    q.prepare(datasql::setServerSequence());
    q.addBindValue(QString::fromLatin1(k.table));
    q.addBindValue(QString::fromLatin1(k.column));
    q.addBindValue(value.given ? value.value : qlonglong(1));
    q.addBindValue(value.given ? QStringLiteral("true") : QStringLiteral("false"));
    if (q.exec())
        return true;
    if (error)
        *error = errorText(q.lastError());
    return false;
}

// The file's last number of a table: its own record of it, or its highest key.
SequenceValue fileSequence(QSqlDatabase file, const Keyed &k)
{
    SequenceValue out;
    QSqlQuery q(file);
    q.setForwardOnly(true);
    q.prepare(datasql::fileSequenceValue());
    q.addBindValue(QString::fromLatin1(k.table));
    if (q.exec() && q.next() && !q.value(0).isNull() && q.value(0).toLongLong() > 0)
        out = {true, q.value(0).toLongLong()};
    // The highest key counts only when it is above the record. With a record of 20 and a highest
    // key of 15 the result is 20, so the numbers of deleted rows are not given again; with 12 and
    // 15 it is 15. Without a record the key has to be above 0, so an empty table comes out as not
    // given.
    QSqlQuery top(file);
    top.setForwardOnly(true);
    if (top.exec(datasql::highestKey(QString::fromLatin1(k.table), QString::fromLatin1(k.column))) && top.next()
        && !top.value(0).isNull() && top.value(0).toLongLong() > (out.given ? out.value : 0))
        out = {true, top.value(0).toLongLong()};
    return out;
}

} // namespace

// Works in three stages: a private copy of the backup is prepared, the server's data is kept
// through backUp(), and then the rows are replaced in one transaction. Each stage has to succeed
// before the next begins, so a failure in the first two leaves the server's rows as they were.
Outcome ServerBackup::restore(QSqlDatabase db, const QString &backupFile, const QString &keepFolder,
                              DataEvents *events, DatabaseBackup::Control *control)
{
    Outcome out;
    const QString shown = QFileInfo(backupFile).absoluteFilePath();
    auto fail = [&](const QString &reason) {
        out.result = Result::Failed;
        out.message = DatabaseBackup::restoreFailure(shown, reason);
        return out;
    };
    auto cancelled = [&] {
        out.result = Result::Cancelled;
        return out;
    };
    QTemporaryDir work;
    const QString copyPath = work.filePath(QStringLiteral("restore.mdb"));
    DatabaseBackup::Examined copy;
    if (!DatabaseBackup::prepareCopy(backupFile, work, copyPath, &copy, &out))
        return out;
    if (control && control->isCancelled())
        return cancelled();

    // The server's data is kept as a file backup first; without it nothing
    // is replaced.
    if (!QDir().mkpath(keepFolder))
        return fail(QStringLiteral("the data in use could not be kept first: the folder \"%1\" cannot be made.")
                        .arg(native(keepFolder)));
    const QString kept =
        DatabaseBackup::unusedPath(keepFolder, DatabaseBackup::keptFileNameFor(QDateTime::currentDateTime()));
    const Outcome keep = backUp(db, kept, control);
    if (keep.result == Result::Cancelled)
        return cancelled();
    if (keep.result != Result::Done) {
        out.result = keep.result == Result::Busy ? Result::Busy : Result::Failed;
        out.message = QStringLiteral("\"%1\" could not be restored, because the data in use could not be kept as a "
                                     "backup first. Nothing was changed.\n\n%2")
                          .arg(native(shown), keep.message);
        return out;
    }

    const QString name = uniqueConnectionName("serverrestore");
    QString error;
    bool busy = false, stopped = false;
    {
        QSqlError openError;
        QSqlDatabase file = DataSource::openConnection(
            DataSource::fileConnectText(copyPath, DataSource::FileAccess::Examine), name, &openError);
        if (!file.isOpen()) {
            error = errorText(openError);
        } else {
            DbTransaction replace(db, events);
            if (!replace.isActive()) {
                busy = replace.isBusy();
                error = errorText(replace.lastError());
            } else {
                auto run = [&](const QString &statement) {
                    QSqlQuery q(db);
                    if (q.exec(statement))
                        return true;
                    error = errorText(q.lastError());
                    busy = sql::isBusy(dialect::errorOf(q));
                    return false;
                };
                bool ok = true;
                // The tables are emptied from the last to the first and filled from the first to
                // the last, so rows that refer to an earlier table go before those they refer to.
                // The index is signed, as it has to reach -1 to end the loop.
                for (qsizetype i = DatabaseBackup::tables().size() - 1; ok && i >= 0; --i)
                    ok = run(datasql::deleteServerRows(DatabaseBackup::tables()[i]));
                for (const QString &table : DatabaseBackup::tables()) {
                    if (!ok)
                        break;
                    QList<CopyColumn> columns;
                    ok = columnsOf(file, table, &columns, &error);
                    if (!ok)
                        break;
                    QSqlQuery read(file);
                    read.setForwardOnly(true);
                    ok = read.exec(datasql::selectFileRows(table, columns));
                    if (!ok) {
                        error = errorText(read.lastError());
                        break;
                    }
                    QSqlQuery write(db);
                    ok = write.prepare(datasql::insertServerRow(table, columns));
                    if (!ok) {
                        error = errorText(write.lastError());
                        break;
                    }
                    ok = copyRows(read, write, columns, control, &stopped, &error);
                }
                // Sequences stand outside transactions: the old values are
                // put back if the restore does not commit.
                QList<SequenceValue> before;
                for (const Keyed &k : keyedTables) {
                    if (!ok)
                        break;
                    SequenceValue v;
                    ok = readServerSequence(db, k, &v, &error);
                    before << v;
                    ok = ok && setServerSequence(db, k, fileSequence(file, k), &error);
                }
                for (const DataChange &change : DatabaseBackup::everythingReplaced())
                    replace.changed(change);
                // The last cancel before the commit. It clears `ok`, so it goes through the same
                // rollback and putting back of sequences as a failure.
                if (ok && control && control->isCancelled()) {
                    ok = false;
                    stopped = true;
                }
                if (ok && !replace.commit()) {
                    ok = false;
                    error = errorText(replace.lastError());
                    busy = replace.isBusy();
                }
                if (!ok) {
                    // After the rollback: a failed statement leaves the
                    // transaction refusing every further one.
                    replace.rollback();
                    // When the rows already failed to copy, `before` is empty and nothing is put
                    // back. No error is collected here, so the first reason stays the one
                    // reported.
                    for (qsizetype i = 0; i < before.size(); ++i)
                        setServerSequence(db, keyedTables[i], before[i], nullptr);
                }
            }
        }
        file.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Success, a stop, a lock and a failure all end here; the flags, the reason and the path of
    // the kept backup go along to make the Outcome.
    return DatabaseBackup::restoreEnded({shown, kept, error, copy.facts, stopped, busy});
}

} // namespace mercanta
