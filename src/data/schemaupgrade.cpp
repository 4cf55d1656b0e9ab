/*
 * Moves a database's schema from the version stored in it to that of the last migration step, or
 * leaves it alone. A version that is current, newer than the steps or unreadable ends the work at
 * once. Otherwise a file database is first copied aside, and then the repairs, the statements and
 * the new version number run in one transaction, so they take effect together or not at all. Each
 * exit fills the same Outcome, which tells the caller how far the work came.
 */
#include "data/schemaupgrade.h"

#include "data/datasource.h"
#include "data/dbtransaction.h"
#include "data/sqlrefusal.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace mercanta {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A copy that is complete on disk before the upgrade starts, or none at all.
bool copyFile(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place at commit(). An early return
    // therefore leaves no half-written copy, and an older copy of that name survives.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk alone is no failure; the error state tells a failed read from the end of
        // the file.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            *error = in.errorString();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            *error = out.errorString();
            return false;
        }
    }
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

// The database as a message names it: the file by its path, a server's
// database by its own description.
QString named(const QString &databasePath, Backend backend)
{
    return backend == Backend::Server ? databasePath
                                      : QStringLiteral("its database \"%1\"").arg(native(databasePath));
}

// The text promises that nothing was changed, so use it only before the transaction begins or
// after it was rolled back.
QString failedMessage(const QString &databasePath, int from, int to, const QString &reason,
                      Backend backend = Backend::File)
{
    return QStringLiteral("Mercanta could not bring %1 up to date (from version %2 to %3). "
                          "Nothing in it was changed.\n\n%4")
        .arg(named(databasePath, backend))
        .arg(from)
        .arg(to)
        .arg(reason);
}

} // namespace

// Returns -1 when the query fails or gives no row. A lock also gives -1, so callers must look at
// `busy` before they treat the number as a failure.
int SchemaUpgrade::version(const QSqlDatabase &db, QString *error, bool *busy)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (busy)
        *busy = false;
    if (!q.exec(datasql::readVersion(DataSource::backendOf(db))) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        if (busy)
            *busy = sql::isBusy(q.lastError());
        return -1;
    }
    return q.value(0).toInt();
}

// Version 7 of "shop.db" gives "shop.db.bak-7". A second attempt from the same version replaces
// the first one's copy.
QString SchemaUpgrade::backupPath(const QString &databasePath, int version)
{
    return databasePath + QStringLiteral(".bak-%1").arg(version);
}

QString SchemaUpgrade::tooNewMessage(const QString &databasePath, int version, int known, Backend backend)
{
    QString what = backend == Backend::Server ? databasePath
                                              : QStringLiteral("the database \"%1\"").arg(native(databasePath));
    what[0] = what[0].toUpper();
    return QStringLiteral("%1 was made by a newer version of Mercanta (schema version %2; this "
                          "program knows versions up to %3). It was left as it is: please use the newer program.")
        .arg(what)
        .arg(version)
        .arg(known);
}

SchemaUpgrade::Outcome SchemaUpgrade::bringUpToDate(QSqlDatabase db, const QString &databasePath,
                                                    const QList<Migration> &steps)
{
    Outcome out;
    const Backend backend = DataSource::backendOf(db);
    // Takes the last step as the newest, so the list must be in ascending order.
    const int latest = steps.isEmpty() ? 0 : steps.constLast().version;
    QString error;
    bool busy = false;
    out.from = version(db, &error, &busy);
    out.to = latest;
    if (busy) {
        out.result = Result::Busy;
        return out;
    }
    if (out.from < 0) {
        out.message = failedMessage(databasePath, out.from, latest, error, backend);
        return out;
    }
    if (out.from == latest) {
        out.result = Result::UpToDate;
        return out;
    }
    if (out.from > latest) {
        out.result = Result::TooNew;
        out.message = tooNewMessage(databasePath, out.from, latest, backend);
        return out;
    }

    // The copy is taken from the file alone, so everything committed must be
    // in it first.
    if (backend == Backend::File) {
        // The query ends with this block, so its statement is closed before the file is copied and
        // the transaction begins.
        QSqlQuery cp(db);
        cp.setForwardOnly(true);
        const bool ran = cp.exec(datasql::checkpointTruncate()) && cp.next();
        // Busy, as an error or as the statement's answer: another program
        // holds the file.
        if ((!ran && sql::isBusy(cp.lastError())) || (ran && cp.value(0).toInt() != 0)) {
            out.result = Result::Busy;
            return out;
        }
        // SQLite answers a checkpoint with a busy flag, the frames in the log and the frames moved
        // to the file. Unequal counts mean that the file still lacks committed pages.
        if (!ran || cp.value(0).toInt() != 0 || cp.value(1).toInt() != cp.value(2).toInt()) {
            out.message = failedMessage(databasePath, out.from, latest,
                                        QStringLiteral("Another program is using the database. ")
                                            + cp.lastError().databaseText());
            return out;
        }
    }
    if (backend == Backend::File) {
        out.backupPath = backupPath(databasePath, out.from);
        if (!copyFile(databasePath, out.backupPath, &error)) {
            out.message = failedMessage(databasePath, out.from, latest,
                                        QStringLiteral("The copy \"%1\" could not be written: %2")
                                            .arg(native(out.backupPath), error));
            // Cleared so that the caller is not pointed to a copy that was never made. Failures
            // further down keep the path, as that copy exists.
            out.backupPath.clear();
            return out;
        }
    }

    DbTransaction work(db, nullptr);
    if (!work.isActive() && work.isBusy()) {
        out.result = Result::Busy;
        return out;
    }
    if (!work.isActive()) {
        out.message = failedMessage(databasePath, out.from, latest, work.lastError().text(), backend);
        return out;
    }
    // The reason is already a string of its own when the rollback runs, so the rollback cannot
    // replace the error it quotes. The renumbered list is emptied because those changes are undone
    // too.
    auto fail = [&](const QString &reason) {
        work.rollback();
        out.result = Result::Failed;
        out.renumbered.clear();
        out.message = failedMessage(databasePath, out.from, latest, reason, backend);
        return out;
    };
    int reached = out.from;
    for (const Migration &step : steps) {
        if (step.version <= out.from)
            continue;
        // From version 3, steps 1 to 3 are skipped and 4 must come next. A list of 1, 2, 3, 5
        // stops here, since 5 is not 3 + 1; a repeated step stops too.
        if (step.version != reached + 1)
            return fail(QStringLiteral("Step %1 follows step %2.").arg(step.version).arg(reached));
        // The repair runs before the step's own statements and inside the same transaction.
        if (step.before == Repair::SharedDocumentNumbers
            && !SharedNumbers::renumber(db, &out.renumbered, &error))
            return fail(QStringLiteral("Step %1 (%2): %3").arg(step.version).arg(step.summary, error));
        // A step without server statements runs its common ones on both backends.
        const QStringList &statements =
            backend == Backend::Server && !step.serverStatements.isEmpty() ? step.serverStatements : step.statements;
        for (const QString &statement : statements) {
            QSqlQuery q(db);
            if (!q.exec(statement))
                return fail(QStringLiteral("Step %1 (%2): %3").arg(step.version).arg(step.summary,
                                                                                     q.lastError().text()));
        }
        reached = step.version;
    }
    {
        QSqlQuery q(db);
        // Here `latest` equals `reached`, because the loop ended with the last step.
        if (!q.exec(datasql::writeVersion(latest, backend)))
            return fail(q.lastError().text());
    }
    if (!work.commit())
        return fail(work.lastError().text());
    out.result = Result::Upgraded;
    return out;
}

} // namespace mercanta
