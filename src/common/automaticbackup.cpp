/*
 * Makes one database backup a day and thins out the older ones. runIfDue leads the way: it
 * resolves the folder, lets isDue look for the day's file, makes the folder, writes the backup and
 * then prunes. The presence of the day's file is the only record that a backup was made. The
 * settings hold the folder, the count and the day on which a failure was last told; storeChoice
 * writes the first two, which folder and kept read back.
 */
#include "common/automaticbackup.h"

#include "common/settings.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace mercanta::AutomaticBackup {

namespace {

// Decides what prune may delete. The pattern is anchored at both ends, so a copy with anything
// added before or after the name is not matched and stays.
const QRegularExpression &automaticName()
{
    static const QRegularExpression pattern(QStringLiteral("^Mercanta-\\d{4}-\\d{2}-\\d{2}\\.mdb$"));
    return pattern;
}

} // namespace

QString defaultFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Mercanta Backups"));
}

QString folder()
{
    const QString chosen = settings::AutomaticBackupFolder.read().trimmed();
    return chosen.isEmpty() ? defaultFolder() : chosen;
}

int kept()
{
    // Bounded on reading too, whatever the settings hold: 0 counts as 1 and 5000 as 999.
    return qBound(1, settings::AutomaticBackupsKept.read(), MaximumKept);
}

QString storeChoice(const QString &chosen, int count)
{
    const QString dir = QDir::cleanPath(chosen.trimmed());
    // Both paths are cleaned before comparing, so a trailing slash still counts as the default
    // folder. The default is stored by removing the setting, so it is worked out afresh at each
    // read.
    const bool isDefault = chosen.trimmed().isEmpty() || dir == QDir::cleanPath(defaultFolder());
    if (!isDefault) {
        // Both checks run before anything is written, so a refusal leaves the old folder and count
        // in place. A relative path would depend on the working directory.
        if (QDir::isRelativePath(dir))
            return QStringLiteral("The automatic-backup folder \"%1\" is not a full path; please choose a folder.")
                .arg(chosen.trimmed());
        if (!QDir().mkpath(dir))
            return QStringLiteral("The automatic-backup folder \"%1\" cannot be made; please choose another.")
                .arg(QDir::toNativeSeparators(dir));
    }
    if (isDefault)
        settings::AutomaticBackupFolder.remove();
    else
        settings::AutomaticBackupFolder.write(dir);
    settings::AutomaticBackupsKept.write(qBound(1, count, MaximumKept));
    return QString();
}

QString failureMessage(const QString &reason)
{
    return QStringLiteral("Today's automatic backup could not be made. Your data is as it was, but it has no "
                          "backup of today yet; Mercanta tries again at its next start, or use File, \"Back "
                          "Up...\".\n\n%1")
        .arg(reason);
}

QStringList prune(const QString &dir, int keep)
{
    QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
    names.removeIf([](const QString &n) { return !automaticName().match(n).hasMatch(); });
    QStringList removed;
    // The names sort by their dates.
    while (names.size() > keep) {
        // takeFirst shortens the list even when the file cannot be removed, so the loop ends; such
        // a file stays and is missing from the result. With five names and keep 3, the first two
        // are tried.
        const QString oldest = QDir(dir).filePath(names.takeFirst());
        if (QFile::remove(oldest))
            removed << oldest;
    }
    return removed;
}

bool isDue(const QDate &today)
{
    return !QFileInfo::exists(QDir(folder()).filePath(DatabaseBackup::fileNameFor(today)));
}

Outcome runIfDue(QSqlDatabase db, const QDate &today, DatabaseBackup::Control *control)
{
    Outcome out;
    const QString dir = folder();
    const QString target = QDir(dir).filePath(DatabaseBackup::fileNameFor(today));
    if (!isDue(today))
        return out;
    QString reason;
    if (!QDir().mkpath(dir)) {
        reason = QStringLiteral("The folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(dir));
    } else {
        const DatabaseBackup::Outcome written = DatabaseBackup::backUp(db, target, control);
        if (written.result == DatabaseBackup::Result::Done) {
            out.result = Outcome::Result::Done;
            out.file = target;
            // Pruned only after the new backup is written, so a failed attempt costs no older one.
            out.removed = prune(dir, kept());
            settings::AutomaticBackupFailureTold.remove();
            return out;
        }
        // Returns ahead of the failure steps: a cancelled backup gives no message and does not
        // touch the day last told.
        if (written.result == DatabaseBackup::Result::Cancelled) {
            out.result = Outcome::Result::Cancelled;
            return out;
        }
        reason = written.message;
    }
    out.result = Outcome::Result::Failed;
    out.message = failureMessage(reason);
    // Told on the first start that fails each day; later starts of the same
    // day try again without telling it again.
    const QString day = today.toString(Qt::ISODate);
    // Read before the write below: the first failure of a day finds another day or none and is
    // told, the next finds the same day and is not. The message is filled in either way.
    out.tell = settings::AutomaticBackupFailureTold.read() != day;
    if (out.tell)
        settings::AutomaticBackupFailureTold.write(day);
    return out;
}

} // namespace mercanta::AutomaticBackup
