/*
 * Writes a database to a backup file, judges whether a file can be restored, and puts a backup in
 * the place of the data in use. A backup grows under a temporary name, is checked by examine() and
 * flushed on two threads, and takes the target's name in Pending::finish() only after both
 * succeed. Both ways of restoring a file go through prepareCopy(), which examines the chosen
 * backup and then works on a private copy. restore() replaces the rows inside one transaction on
 * the open connection, while restoreInPlaceOf() swaps the whole file. Server connections are
 * handed to ServerBackup.
 */
#include "data/databasebackup.h"

#include "data/copycheck.h"
#include "data/databasefile.h"
#include "data/backupfiles.h"
#include "data/datasource.h"
#include "data/datasql.h"
#include "data/dbtransaction.h"
#include "data/pagecopy.h"
#include "data/schemaupgrade.h"
#include "data/serverbackup.h"
#include "data/sqlrefusal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <sql.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace mercanta {

namespace {

using backupfiles::errorText;
using backupfiles::flushToDisk;
using backupfiles::uniqueConnectionName;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The engine's URI of the file a connection works on, from its connect
// text, its access mode included; empty when it names none.
QString uriOf(const QSqlDatabase &db)
{
    const QString text = db.databaseName();
    const QString key = QStringLiteral("DATABASE=file:");
    const qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    // The key is 14 characters long, and stepping back 5 keeps the "file:" that belongs to the
    // URI: "X=1;DATABASE=file:/d/a.mdb?mode=rw;Y=2" gives "file:/d/a.mdb?mode=rw".
    const QString uri = text.mid(at + key.size() - 5);
    return uri.left(uri.indexOf(QLatin1Char(';')) < 0 ? uri.size() : uri.indexOf(QLatin1Char(';')));
}

// The file a connection works on.
QString fileOf(const QSqlDatabase &db)
{
    // The five characters of "file:" go first, then whatever follows the question mark. Percent
    // signs are decoded last, so a name holding %3F is not cut at its own question mark. A
    // connection that names no file gives an empty path.
    QString uri = uriOf(db).mid(5);
    uri = uri.left(uri.indexOf(QLatin1Char('?')) < 0 ? uri.size() : uri.indexOf(QLatin1Char('?')));
    return QFile::decodeName(QByteArray::fromPercentEncoding(uri.toLatin1()));
}

bool sameFile(const QString &a, const QString &b)
{
    // canonicalFilePath() follows links, so two names of one file are found equal, but it is empty
    // for a file that does not exist. A pair with a missing file is therefore compared by absolute
    // path.
    const QFileInfo x(a), y(b);
    if (x.exists() && y.exists())
        return x.canonicalFilePath() == y.canonicalFilePath();
    return x.absoluteFilePath() == y.absoluteFilePath();
}

// The engine writes a copy with the level of flushing of the connection it
// is taken on, which waits for the disk several times while the copy grows.
// No name holds the copy until it has been flushed once, whole, before its
// rename, so the connection writes it without flushing and gets its own
// level back when the copy is over.
class CopyWithoutFlushes
{
public:
    explicit CopyWithoutFlushes(const QSqlDatabase &db) : m_db(db)
    {
        // m_level keeps its -1 when the level cannot be read, is 0 already or cannot be lowered,
        // and the destructor then leaves the connection alone.
        QSqlQuery read(m_db);
        read.setForwardOnly(true);
        bool ok = read.exec(datasql::readSynchronous()) && read.next();
        const int level = ok ? read.value(0).toInt(&ok) : -1;
        read.finish();
        if (!ok || level <= 0)
            return;
        QSqlQuery off(m_db);
        if (off.exec(datasql::setSynchronous(0)))
            m_level = level;
    }
    ~CopyWithoutFlushes()
    {
        if (m_level < 0)
            return;
        QSqlQuery back(m_db);
        back.exec(datasql::setSynchronous(m_level));
    }
    CopyWithoutFlushes(const CopyWithoutFlushes &) = delete;
    CopyWithoutFlushes &operator=(const CopyWithoutFlushes &) = delete;

private:
    QSqlDatabase m_db;
    int m_level = -1; // the connection's own level, while it is lowered
};

QString refusedMessage(const QString &file, const QString &reason)
{
    return QStringLiteral("\"%1\" cannot be restored: %2\n\nNothing was changed.").arg(native(file), reason);
}

} // namespace

void DatabaseBackup::Control::cancel()
{
    // The flag is set before the lock is taken, so a backup that is between two statements finds
    // it at its next look. The lock stays held during SQLCancel(), so running() cannot withdraw
    // the handle, nor its owner go on to free the statement, in the middle of the call.
    m_cancelled = true;
    QMutexLocker hold(&m_lock);
    // The driver answers a cancel by interrupting the engine, which ends the
    // statement with an error at its next step.
    if (m_statement)
        SQLCancel(static_cast<SQLHSTMT>(m_statement));
}

QString DatabaseBackup::Control::partFile() const
{
    QMutexLocker hold(&m_lock);
    return m_part;
}

// The name and the handle change together under the lock. A null handle means there is no
// statement to interrupt; whoever frees a registered statement has to withdraw it here first.
void DatabaseBackup::Control::running(const QString &partFile, void *statement)
{
    QMutexLocker hold(&m_lock);
    m_part = partFile;
    m_statement = statement;
}

// The order counts: restore() empties the tables from the last to the first and fills them from
// the first to the last, so a table that refers to another belongs after it. examine() refuses a
// file in which one of them cannot be counted.
const QStringList &DatabaseBackup::tables()
{
    static const QStringList list = {QStringLiteral("CATEGORIES"),   QStringLiteral("PRODUCTS"),
                                     QStringLiteral("RECIPIENTS"),   QStringLiteral("SYSTEMINFO"),
                                     QStringLiteral("TRANSACTIONS"), QStringLiteral("TRXITEMS")};
    return list;
}

DataChanges DatabaseBackup::everythingReplaced()
{
    DataChanges changes;
    for (const QString &table : tables()) {
        changes.append({table, DataChange::Kind::Deleted, {}});
        changes.append({table, DataChange::Kind::Inserted, {}});
    }
    return changes;
}

QString DatabaseBackup::fileNameFor(const QDate &day)
{
    return QStringLiteral("Mercanta-%1.mdb").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

QString DatabaseBackup::keptFileNameFor(const QDateTime &when)
{
    return QStringLiteral("Mercanta-%1-before-restore.mdb").arg(when.toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
}

// Tries "a.mdb", then "a-2.mdb", "a-3.mdb" and so on until a name is free. The name is only looked
// up, not reserved. One without the .mdb ending keeps its whole text: "a.bak" leads to
// "a.bak-2.mdb".
QString DatabaseBackup::unusedPath(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    QString path = dir.filePath(fileName);
    const QString stem = fileName.endsWith(QLatin1String(".mdb")) ? fileName.chopped(4) : fileName;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2.mdb").arg(stem).arg(n));
    return path;
}

QString DatabaseBackup::keptDamagedFileNameFor(const QDateTime &when)
{
    return QStringLiteral("Mercanta-%1-damaged-before-restore.mdb")
        .arg(when.toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
}

// Goes from the cheap to the costly: the kind of file first, then a connection for its version,
// tables and facts. What goes wrong there is gathered in `damage`, `failure` and `foreign` and
// weighed at the end, once the connection is closed and the checking thread is done. `shownAs` is
// the name for the messages when `file` is a private copy.
DatabaseBackup::Examined DatabaseBackup::examine(const QString &file, const QString &shownAs, Depth depth)
{
    const QString shown = shownAs.isEmpty() ? file : shownAs;
    Examined out;
    auto refuse = [&](Verdict verdict, const QString &reason) {
        out.verdict = verdict;
        out.message = refusedMessage(shown, reason);
        return out;
    };
    // A pipe or a device would hold up the reading below for ever.
    if (const QFileInfo info(file); info.exists() && !info.isDir() && !info.isFile())
        return refuse(Verdict::Missing, QStringLiteral("it is not a file (a device or a pipe)."));
    const DatabaseFile::Facts facts = DatabaseFile::inspect(file);
    switch (facts.kind) {
    case DatabaseFile::Kind::Missing:
        return refuse(Verdict::Missing, QStringLiteral("the file does not exist."));
    case DatabaseFile::Kind::Folder:
        return refuse(Verdict::Missing, QStringLiteral("it is a folder, not a file."));
    case DatabaseFile::Kind::Unreadable:
        return refuse(Verdict::Missing, QStringLiteral("you do not have permission to read it."));
    case DatabaseFile::Kind::Empty:
        return refuse(Verdict::Damaged, QStringLiteral("the file is empty (0 bytes)."));
    case DatabaseFile::Kind::Zeroed:
        return refuse(Verdict::Damaged, QStringLiteral("the file is damaged: its beginning holds only zeros."));
    case DatabaseFile::Kind::Truncated:
        return refuse(Verdict::Damaged, QStringLiteral("the file is damaged: part of it is missing."));
    case DatabaseFile::Kind::Foreign:
        return refuse(Verdict::NotADatabase, QStringLiteral("it is not a Mercanta backup; it is not a database file at all."));
    case DatabaseFile::Kind::Sqlite:
        break;
    }
    out.facts.written = QFileInfo(file).lastModified();

    const QString name = uniqueConnectionName("examine");
    QString damage, foreign, failure;
    // A fresh copy's check runs over threads of its own while its facts
    // are read here: it takes the time of its largest table.
    CopyCheck::Outcome spread;
    std::unique_ptr<QThread> checking;
    if (depth == Depth::FreshCopy) {
        const QString uri = DataSource::fileUri(file, DataSource::FileAccess::Examine);
        // The thread has its own copies of the URI and the path but writes to `spread`, a local of
        // this call, so no return may come between start() and the wait() below.
        checking.reset(QThread::create([&spread, uri, file] { spread = CopyCheck::pagesAndRows(uri, file); }));
        checking->start();
    }
    {
        // The connection and its queries live in this block because removeDatabase() needs them
        // gone before it takes the name away.
        QSqlError error;
        QSqlDatabase db =
            DataSource::openConnection(DataSource::fileConnectText(file, DataSource::FileAccess::Examine), name, &error);
        if (!db.isOpen()) {
            failure = errorText(error);
        } else {
            if (depth == Depth::Full) {
                QSqlQuery check(db);
                check.setForwardOnly(true);
                // A sound file answers with the single row "ok"; otherwise the first row tells of
                // a problem, and that one is enough for the message.
                if (!check.exec(datasql::integrityCheck()) || !check.next())
                    damage = check.lastError().databaseText();
                else if (check.value(0).toString() != QLatin1String("ok"))
                    damage = check.value(0).toString();
            }
            if (damage.isEmpty() && failure.isEmpty())
                out.facts.version = SchemaUpgrade::version(db, &failure);
            // Tables are looked for only in versions this program knows. A newer file may be laid
            // out differently and is to be refused for its version, not for a missing table.
            if (damage.isEmpty() && out.facts.version >= 0 && out.facts.version <= datasql::schemaVersion()) {
                for (const QString &table : tables()) {
                    QSqlQuery q(db);
                    q.setForwardOnly(true);
                    if (!q.exec(datasql::countRows(table)) || !q.next()) {
                        foreign = table;
                        break;
                    }
                }
                if (foreign.isEmpty()) {
                    QSqlQuery q(db);
                    q.setForwardOnly(true);
                    if (q.exec(datasql::backupCompany()) && q.next())
                        out.facts.company = q.value(0).toString();
                    QSqlQuery n(db);
                    n.setForwardOnly(true);
                    if (n.exec(datasql::documentCount()) && n.next())
                        out.facts.documents = n.value(0).toLongLong();
                    else
                        foreign = QStringLiteral("TRANSACTIONS");
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (checking) {
        checking->wait();
        // When the threaded check could not open the file, its `damage` holds the reason for that,
        // so it goes to `failure`, unless this thread already has a reason of its own.
        if (!spread.ran && failure.isEmpty())
            failure = spread.damage;
        else if (spread.ran)
            damage = spread.damage;
    }

    if (!damage.isEmpty())
        return refuse(Verdict::Damaged,
                      QStringLiteral("the file is damaged and fails the integrity check (%1).").arg(damage.trimmed()));
    if (!failure.isEmpty() || out.facts.version < 0)
        return refuse(Verdict::Damaged, QStringLiteral("it cannot be read (%1).").arg(failure.trimmed()));
    if (out.facts.version > datasql::schemaVersion())
        return refuse(Verdict::TooNew, QStringLiteral("it was made by a newer version of Mercanta (schema version %1; "
                                                      "this program knows versions up to %2). Please use the newer "
                                                      "program.")
                                           .arg(out.facts.version)
                                           .arg(datasql::schemaVersion()));
    if (!foreign.isEmpty())
        return refuse(Verdict::Foreign, QStringLiteral("it is not a Mercanta database (it has no %1 table).").arg(foreign));
    // If the program's schema version were 7, a file of version 6 would be Older and one of 7
    // Usable, while one of 8 has been refused above as TooNew.
    out.verdict = out.facts.version < datasql::schemaVersion() ? Verdict::Older : Verdict::Usable;
    return out;
}

DatabaseBackup::Outcome DatabaseBackup::backUp(QSqlDatabase db, const QString &target, Control *control)
{
    return startBackUp(db, target, control)->finish();
}

// Makes the copy on the calling thread and returns while its check and flush still run; finish()
// waits for them and gives the file its name. A refusal or failure comes back as a Pending with
// nothing running, whose finish() hands out the stored outcome at once. `control` is kept as a
// plain pointer, so it has to outlive the Pending.
std::unique_ptr<DatabaseBackup::Pending> DatabaseBackup::startBackUp(QSqlDatabase db, const QString &target,
                                                                      Control *control)
{
    std::unique_ptr<Pending> pending(new Pending);
    if (DataSource::backendOf(db) == Backend::Server) {
        // A server's copy is written and checked at once: finish() has only
        // to tell how it went.
        pending->m_out = ServerBackup::backUp(db, target, control);
        return pending;
    }
    // `out` stays good after the lambdas below move `pending` away: the move hands over the
    // pointer, and the object it points to stays where it is.
    Outcome &out = pending->m_out;
    const QString path = QFileInfo(target).absoluteFilePath();
    pending->m_path = path;
    pending->m_control = control;
    auto fail = [&](const QString &reason) {
        out.result = Result::Failed;
        out.message = QStringLiteral("The backup \"%1\" could not be written: %2").arg(native(path), reason);
        return std::move(pending);
    };
    if (target.isEmpty())
        return fail(QStringLiteral("no file was named."));
    // The log and the shared-memory file beside the database are refused as well, because the
    // final rename would put the backup in their place.
    const QString live = fileOf(db);
    if (!live.isEmpty() && (sameFile(path, live) || sameFile(path, live + QStringLiteral("-wal"))
                            || sameFile(path, live + QStringLiteral("-shm"))))
        return fail(QStringLiteral("it is the database in use itself."));
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("it is a folder."));
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        return fail(QStringLiteral("it is not a file (a device or a pipe)."));
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return fail(QStringLiteral("its folder \"%1\" does not exist.").arg(native(QFileInfo(path).absolutePath())));

    // The copy is made under a name of its own beside the target and only
    // renamed over it once it has passed its check: a failed or cancelled
    // backup keeps an older file of that name as it was.
    pending->m_part = std::make_unique<QTemporaryFile>(QFileInfo(path).absolutePath()
                                                       + QStringLiteral("/.Mercanta-XXXXXX.part"));
    QTemporaryFile &part = *pending->m_part;
    if (!part.open())
        return fail(part.errorString());
    // Closing keeps the empty file and with it the name. VACUUM INTO accepts a file that exists as
    // long as it is empty.
    part.close();
    const QString partPath = part.fileName();
    auto cancelled = [&] {
        pending->drop();
        out.result = Result::Cancelled;
        return std::move(pending);
    };

    auto busy = [&] {
        pending->drop();
        out.result = Result::Busy;
        out.message = QStringLiteral("The backup \"%1\" could not be written now: another program holds the "
                                     "database. Nothing was written; please try again.")
                          .arg(native(path));
        return std::move(pending);
    };

    // The engine's page copy, as fast as copying the file, where the file
    // can be opened on a connection of its own; VACUUM INTO otherwise.
    PageCopy::Outcome paged;
    if (const QString source = uriOf(db); !source.isEmpty()) {
        // There is no statement to interrupt during the page copy, so it is given a function that
        // tells it whether to stop.
        if (control)
            control->running(partPath, nullptr);
        paged = PageCopy::copy(source, partPath, [control] { return control && control->isCancelled(); });
    } else {
        paged.result = PageCopy::Result::Unavailable;
    }
    if (paged.result == PageCopy::Result::Cancelled || (control && control->isCancelled()))
        return cancelled();
    if (paged.result == PageCopy::Result::Busy)
        return busy();
    if (paged.result == PageCopy::Result::Failed) {
        pending->drop();
        return fail(paged.error);
    }
    if (paged.result == PageCopy::Result::Unavailable) {
        // Declared before the query, so that it is destroyed after it and the old level returns on
        // every way out of this block.
        const CopyWithoutFlushes unflushed(db);
        QSqlQuery copy(db);
        bool ran = copy.prepare(datasql::copyInto());
        if (ran) {
            copy.addBindValue(partPath);
            if (control) {
                // The QVariant holds the driver's statement handle, and constData() gives the
                // address of it, hence the dereference. Without a valid one a null is registered,
                // and a cancel is then noticed only at the checks of the flag.
                const QVariant handle = copy.result()->handle();
                control->running(partPath, handle.isValid() ? *static_cast<void *const *>(handle.constData()) : nullptr);
                // The look comes after the handle is registered: a cancel from before that is seen
                // here, and a later one finds the handle. In the other order a cancel could slip
                // between the two.
                if (control->isCancelled())
                    return cancelled();
            }
            ran = copy.exec();
        }
        if (control)
            control->running(partPath, nullptr);
        // An interrupted statement ends with an error, so the cancel is looked at before `ran`;
        // otherwise it would be told as a failure.
        if (control && control->isCancelled()) {
            copy = QSqlQuery();
            return cancelled();
        }
        if (!ran) {
            // The error is copied out first, because clearing the query loses it. The query is
            // cleared before drop() so that its statement is gone when the file is deleted.
            const QSqlError e = copy.lastError();
            copy = QSqlQuery();
            pending->drop();
            if (sql::isBusy(e))
                return busy();
            return fail(errorText(e));
        }
    }

    // The check reads the copy while it is flushed to the disk; both wait
    // for the whole file, so side by side they take the time of the longer.
    Pending *p = pending.get();
    // The threads get the plain pointer because `pending` is handed to the caller while they run.
    // Each writes a member of its own, m_flushed or m_checked, which is read only after wait(), so
    // no lock is needed.
    p->m_flush.reset(QThread::create([p, partPath] { p->m_flushed = flushToDisk(partPath); }));
    p->m_check.reset(QThread::create(
        [p, partPath, path] { p->m_checked = examine(partPath, path, Depth::FreshCopy); }));
    p->m_checking = true;
    p->m_flush->start();
    p->m_check->start();
    return pending;
}

// Gives up a copy that is not to be kept. The side files are the engine's, named after the copy,
// so removing the temporary file does not cover them. After a backup that is done, m_part is null
// and nothing is deleted.
void DatabaseBackup::Pending::drop()
{
    if (m_control)
        m_control->running(QString(), nullptr);
    if (m_part) {
        const QString partPath = m_part->fileName();
        m_part->remove();
        for (const char *side : {"-journal", "-wal", "-shm"})
            QFile::remove(partPath + QLatin1String(side));
    }
}

DatabaseBackup::Pending::~Pending()
{
    // A Pending given up without finish() still has to wait, because the threads write into this
    // object. Its copy is then removed like that of a failed backup.
    if (m_checking) {
        m_check->wait();
        m_flush->wait();
    }
    if (!m_finished || m_out.result != Result::Done)
        drop();
}

DatabaseBackup::Outcome DatabaseBackup::Pending::finish()
{
    // Nothing runs after an early refusal or a server's backup, and a second call finds the work
    // over; these get the stored outcome.
    if (m_finished || !m_checking) {
        m_finished = true;
        return m_out;
    }
    m_finished = true;
    m_check->wait();
    m_flush->wait();
    m_checking = false;
    auto fail = [&](const QString &reason) {
        drop();
        m_out.result = Result::Failed;
        m_out.message = QStringLiteral("The backup \"%1\" could not be written: %2").arg(native(m_path), reason);
        return m_out;
    };
    if (m_checked.verdict != Verdict::Usable)
        return fail(QStringLiteral("the copy did not pass its check. %1").arg(m_checked.message));
    if (!m_flushed)
        return fail(QStringLiteral("it could not be written to the disk."));
    // This is the last point at which a cancel counts; after the rename the backup is done.
    if (m_control && m_control->isCancelled()) {
        drop();
        m_out.result = Result::Cancelled;
        return m_out;
    }
    // rename() replaces the target in one step.
    const QString partPath = m_part->fileName();
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(m_path).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The file now goes by the target's name. Letting go of m_part leaves the destructor and
    // drop() nothing to remove.
    m_part->setAutoRemove(false);
    m_part.reset();
    // The new name is flushed too, so a backup told done is still there
    // after a power cut (a file system that cannot flush a folder keeps
    // the rename as it keeps any other).
    flushToDisk(QFileInfo(m_path).absolutePath());
    if (m_control)
        m_control->running(QString(), nullptr);
    m_out.result = Result::Done;
    m_out.facts = m_checked.facts;
    m_out.facts.written = QFileInfo(m_path).lastModified();
    return m_out;
}

QString DatabaseBackup::restoreFailure(const QString &shown, const QString &reason)
{
    return QStringLiteral("\"%1\" could not be restored: %2\n\nNothing was changed.").arg(native(shown), reason);
}

// Settles which ending is told: a stop comes before a busy database, and that before other errors.
// `busy` counts only together with an error text.
DatabaseBackup::Outcome DatabaseBackup::restoreEnded(const RestoreEnd &end)
{
    Outcome out;
    if (end.error.isEmpty() && !end.stopped) {
        out.result = Result::Done;
        out.facts = end.facts;
        out.keptCopy = end.kept;
        return out;
    }
    // Nothing was replaced, so the copy kept beforehand only repeats the data still in use.
    QFile::remove(end.kept);
    if (end.stopped) {
        out.result = Result::Cancelled;
    } else if (end.busy) {
        out.result = Result::Busy;
        out.message = QStringLiteral("\"%1\" could not be restored now: the database is in use by another window or "
                                     "program. Close it and try again. Nothing was changed.")
                          .arg(native(end.shown));
    } else {
        out.result = Result::Failed;
        out.message = restoreFailure(end.shown, end.error);
    }
    return out;
}

// Examined first where it lies, so a refusal names the user's file and
// nothing is copied; then every later step reads a private copy, which the
// user's file never is, brought up to date there when it is older.
bool DatabaseBackup::prepareCopy(const QString &backupFile, const QTemporaryDir &work, const QString &copyPath,
                                 Examined *copy, Outcome *out)
{
    const QString shown = QFileInfo(backupFile).absoluteFilePath();
    auto refuse = [&](const QString &message) {
        out->result = Result::Refused;
        out->message = message;
        return false;
    };
    auto fail = [&](const QString &reason) {
        out->result = Result::Failed;
        out->message = restoreFailure(shown, reason);
        return false;
    };
    const Examined first = examine(backupFile);
    if (!first.usable())
        return refuse(first.message);
    if (!work.isValid())
        return fail(QStringLiteral("no temporary folder could be made (%1).").arg(work.errorString()));
    if (!QFile::copy(backupFile, copyPath))
        return fail(QStringLiteral("it could not be read."));
    // The copy takes over the permissions of the backup, which may be read-only, and an upgrade
    // has to write to it.
    QFile::setPermissions(copyPath, QFile::ReadOwner | QFile::WriteOwner);
    *copy = examine(copyPath, shown);
    if (!copy->usable())
        return refuse(copy->message);
    if (copy->verdict == Verdict::Older) {
        const QString name = uniqueConnectionName("upgrade");
        SchemaUpgrade::Outcome upgrade;
        {
            QSqlError error;
            QSqlDatabase u = DataSource::openConnection(
                DataSource::fileConnectText(copyPath, DataSource::FileAccess::ReadWrite), name, &error);
            if (u.isOpen())
                upgrade = SchemaUpgrade::bringUpToDate(u, copyPath);
            else
                upgrade.message = error.text();
            u.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (upgrade.result != SchemaUpgrade::Result::Upgraded)
            return fail(QStringLiteral("it could not be brought up to date from version %1. %2")
                            .arg(copy->facts.version)
                            .arg(upgrade.message));
        const Facts original = copy->facts;
        *copy = examine(copyPath, shown);
        // Older is turned down here too, as it would mean that the upgrade did not reach the
        // current version.
        if (copy->verdict != Verdict::Usable)
            return fail(
                QStringLiteral("after it was brought up to date it did not pass its check. %1").arg(copy->message));
        copy->facts.written = original.written;
    }
    return true;
}

// Works on files alone, without the open connection that restore() needs, and so suits a database
// too damaged to be read. No connection may be left open on databasePath: after the rename it
// would go on using the old file.
DatabaseBackup::Outcome DatabaseBackup::restoreInPlaceOf(const QString &databasePath, const QString &backupFile,
                                                         const QString &keepFolder)
{
    Outcome out;
    const QString shown = QFileInfo(backupFile).absoluteFilePath();
    auto fail = [&](const QString &reason) {
        out.result = Result::Failed;
        out.message = restoreFailure(shown, reason);
        return out;
    };
    QTemporaryDir work;
    const QString copyPath = work.filePath(QStringLiteral("restore.mdb"));
    Examined copy;
    if (!prepareCopy(backupFile, work, copyPath, &copy, &out))
        return out;

    // The copy is put beside the file, so that the rename that replaces it
    // is one step on one disk.
    const QString dir = QFileInfo(databasePath).absolutePath();
    QTemporaryFile part(dir + QStringLiteral("/.Mercanta-XXXXXX.part"));
    if (!part.open())
        return fail(QStringLiteral("the folder \"%1\" cannot be written (%2).").arg(native(dir), part.errorString()));
    {
        QFile in(copyPath);
        // The sizes are compared so that a short read or a full disk shows. flush() passes Qt's
        // buffer to the system, and flushToDisk() below takes it on to the disk.
        if (!in.open(QIODevice::ReadOnly) || part.write(in.readAll()) != in.size() || !part.flush())
            return fail(QStringLiteral("its copy could not be written beside the database."));
    }
    part.close();
    if (!flushToDisk(part.fileName()))
        return fail(QStringLiteral("its copy could not be written to the disk."));

    // The damaged file and its log are kept as they are.
    if (!QDir().mkpath(keepFolder))
        return fail(QStringLiteral("the damaged database could not be kept first: the folder \"%1\" cannot be made.")
                        .arg(native(keepFolder)));
    const QString kept = unusedPath(keepFolder, keptDamagedFileNameFor(QDateTime::currentDateTime()));
    // The empty first entry stands for the database file itself. The copies keep their endings, so
    // the engine finds the kept log beside the kept file.
    const QStringList sides = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};
    for (const QString &side : sides) {
        // A side file that does not exist is passed over. One failed copy undoes the whole set,
        // since a database kept without its log could lack its last changes.
        if (QFileInfo::exists(databasePath + side) && !QFile::copy(databasePath + side, kept + side)) {
            for (const QString &s : sides)
                QFile::remove(kept + s);
            return fail(QStringLiteral("the damaged database could not be kept first as \"%1\".").arg(native(kept)));
        }
    }
    // A log left beside the file would be read into the new one.
    for (const QString &side : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(databasePath + side) && !QFile::remove(databasePath + side))
            return fail(QStringLiteral("the file \"%1\" cannot be removed.").arg(native(databasePath + side)));
    }
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(databasePath).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    part.setAutoRemove(false);
    out.result = Result::Done;
    out.facts = copy.facts;
    out.keptCopy = kept;
    return out;
}

// Replaces the rows and not the file, so the connection stays in use and a failure can be rolled
// back. The order matters: prove the backup, keep the present data, attach the copy, then empty
// and refill the tables in one transaction.
DatabaseBackup::Outcome DatabaseBackup::restore(QSqlDatabase db, const QString &backupFile, const QString &keepFolder,
                                                DataEvents *events, Control *control)
{
    if (DataSource::backendOf(db) == Backend::Server)
        return ServerBackup::restore(db, backupFile, keepFolder, events, control);
    Outcome out;
    const QString shown = QFileInfo(backupFile).absoluteFilePath();
    auto fail = [&](const QString &reason) {
        out.result = Result::Failed;
        out.message = restoreFailure(shown, reason);
        return out;
    };
    auto cancelled = [&] {
        out.result = Result::Cancelled;
        return out;
    };

    if (const QString live = fileOf(db); !live.isEmpty() && sameFile(backupFile, live)) {
        out.result = Result::Refused;
        out.message = refusedMessage(shown, QStringLiteral("it is the database in use itself."));
        return out;
    }
    // The folder is deleted when `work` goes out of scope, so the copy has to be detached before
    // this method ends.
    QTemporaryDir work;
    const QString copyPath = work.filePath(QStringLiteral("restore.mdb"));
    Examined copy;
    if (!prepareCopy(backupFile, work, copyPath, &copy, &out))
        return out;
    if (control && control->isCancelled())
        return cancelled();

    // The data about to be replaced is kept first; without that copy nothing
    // is replaced.
    if (!QDir().mkpath(keepFolder))
        return fail(QStringLiteral("the data in use could not be kept first: the folder \"%1\" cannot be made.")
                        .arg(native(keepFolder)));
    const QString kept = unusedPath(keepFolder, keptFileNameFor(QDateTime::currentDateTime()));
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
    if (control && control->isCancelled()) {
        QFile::remove(kept);
        return cancelled();
    }

    {
        QSqlQuery attach(db);
        attach.prepare(datasql::attachCopy());
        attach.addBindValue(DataSource::fileUri(copyPath, DataSource::FileAccess::Examine));
        if (!attach.exec()) {
            QFile::remove(kept);
            return fail(attach.lastError().text());
        }
    }
    // The engine refuses to detach a database that a transaction is still using, so this is called
    // after the block of `replace` has ended.
    auto detach = [&] {
        QSqlQuery d(db);
        d.exec(datasql::detachCopy());
    };
    QString error;
    bool busy = false, stopped = false;
    {
        DbTransaction replace(db, events);
        if (!replace.isActive()) {
            busy = replace.isBusy();
            error = replace.lastError().text();
        } else {
            // The cancel is looked at before each statement, and one that has started runs to its
            // end, because no handle is registered with `control` here. A stop sets `stopped` and
            // leaves `error` empty.
            auto run = [&](const QString &statement) {
                if (control && control->isCancelled()) {
                    stopped = true;
                    return false;
                }
                QSqlQuery q(db);
                if (q.exec(statement))
                    return true;
                error = q.lastError().text();
                busy = sql::isBusy(q.lastError());
                return false;
            };
            bool ok = true;
            // With 6 tables the index runs from 5 down to 0; it is signed so that it can fall to
            // -1 and end the loop.
            for (qsizetype i = tables().size() - 1; ok && i >= 0; --i)
                ok = run(datasql::deleteAll(tables()[i]));
            ok = ok && run(datasql::deleteSequences());
            for (const QString &table : tables()) {
                if (!ok)
                    break;
                // The names come from the table in use; the copy fits them because prepareCopy()
                // let it through only at the current schema version.
                const QSqlRecord record = db.record(table);
                QStringList columns;
                for (int c = 0; c < record.count(); ++c)
                    columns << record.fieldName(c);
                ok = run(datasql::copyRows(table, columns));
            }
            for (const DataChange &change : everythingReplaced())
                replace.changed(change);
            ok = ok && run(datasql::copySequences());
            if (ok && !replace.commit()) {
                ok = false;
                error = replace.lastError().text();
                busy = replace.isBusy();
            }
            if (!ok)
                replace.rollback();
        }
    }
    detach();
    return restoreEnded({shown, kept, error, copy.facts, stopped, busy});
}

} // namespace mercanta
