#include "data/cleanclose.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace mercanta::CleanClose {

FileState stateOf(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

QString recordPath(const QString &databasePath)
{
    // One record per file, named after the file's full path, so two program
    // folders never share one.
    const QByteArray key = QFile::encodeName(QFileInfo(databasePath).absoluteFilePath());
    const QString name = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/closed/") + name;
}

std::optional<FileState> recorded(const QString &databasePath)
{
    QFile f(recordPath(databasePath));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> parts = f.readAll().trimmed().split(' ');
    bool sizeOk = false, timeOk = false;
    if (parts.size() != 2)
        return std::nullopt;
    const FileState s{parts[0].toLongLong(&sizeOk), parts[1].toLongLong(&timeOk)};
    if (!sizeOk || !timeOk)
        return std::nullopt;
    return s;
}

bool record(const QString &databasePath)
{
    const FileState now = stateOf(databasePath);
    if (now.size < 0)
        return false;
    const QString path = recordPath(databasePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written without waiting for the disk: a record lost or cut short by a
    // crash only costs the next start a whole check.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray line = QByteArray::number(now.size) + ' ' + QByteArray::number(now.modified) + '\n';
    return f.write(line) == line.size();
}

void forget(const QString &databasePath)
{
    QFile::remove(recordPath(databasePath));
}

bool wholeCheckNeeded(const std::optional<FileState> &recorded, const FileState &now, bool logLeftBehind)
{
    return logLeftBehind || !recorded || *recorded != now;
}

} // namespace mercanta::CleanClose
