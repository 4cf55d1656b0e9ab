/*
 * Small helpers for backup work: connection names unique in the process, error wording and
 * flushing a path to the disk.
 */
#include "data/backupfiles.h"

#include <QAtomicInt>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace mercanta::backupfiles {

QString uniqueConnectionName(const char *what)
{
    static QAtomicInt counter;
    return QStringLiteral("%1%2").arg(QLatin1String(what)).arg(counter.fetchAndAddRelaxed(1) + 1);
}

QString errorText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

bool flushToDisk(const QString &path)
{
    // Read-only access is enough for fsync and also lets a folder be opened, which cannot be
    // opened for writing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace mercanta::backupfiles
