#include "data/databasefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <unistd.h>

namespace mercanta {

namespace {

constexpr char Magic[] = "SQLite format 3";
constexpr int HeaderSize = 100;

} // namespace

bool DatabaseFile::isWritable(const QString &path)
{
    // access() also knows read-only mounts and the immutable attribute, which
    // hold for the super-user too.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

DatabaseFile::Facts DatabaseFile::inspect(const QString &path)
{
    Facts facts;
    const QFileInfo info(path);
    facts.folderWritable = isWritable(info.absolutePath());
    if (!info.exists()) {
        facts.kind = Kind::Missing;
        return facts;
    }
    if (info.isDir()) {
        facts.kind = Kind::Folder;
        return facts;
    }
    facts.fileWritable = isWritable(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        facts.kind = Kind::Unreadable;
        return facts;
    }
    const qint64 size = file.size();
    const QByteArray header = file.read(HeaderSize);
    file.close();
    if (size == 0) {
        facts.kind = Kind::Empty;
        return facts;
    }
    if (header.count('\0') == header.size()) {
        facts.kind = Kind::Zeroed;
        return facts;
    }
    if (header.size() < HeaderSize || !header.startsWith(QByteArray(Magic, sizeof Magic))) {
        facts.kind = Kind::Foreign;
        return facts;
    }
    const QFileInfo log(path + QStringLiteral("-wal"));
    facts.hotLog = log.exists() && log.size() > 0;
    // Page size at 16 (1 stands for 65536); the page count at 28 holds when
    // the change counter at 24 equals the "valid for" number at 92. A log
    // left by a crash may hold the pages that make up the rest: a copy into
    // the file cut off midway is completed from it.
    const uchar *h = reinterpret_cast<const uchar *>(header.constData());
    qint64 pageSize = qFromBigEndian<quint16>(h + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = qFromBigEndian<quint32>(h + 28);
    const bool countValid = qFromBigEndian<quint32>(h + 24) == qFromBigEndian<quint32>(h + 92);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || size < pageSize
        || (!facts.hotLog && countValid && pages > 0 && size < qint64(pages) * pageSize)) {
        facts.kind = Kind::Truncated;
        return facts;
    }
    // The write and read versions at 18 and 19 are 2 in WAL mode; the user
    // version at 60.
    facts.walMode = h[18] == 2 && h[19] == 2;
    facts.userVersion = qFromBigEndian<qint32>(h + 60);
    facts.kind = Kind::Sqlite;
    return facts;
}

QStringList DatabaseFile::backupCopies(const QString &path)
{
    const QFileInfo info(path);
    const QFileInfoList found = QDir(info.absolutePath())
                                    .entryInfoList({info.fileName() + QStringLiteral(".bak*")},
                                                   QDir::Files, QDir::Time);
    QStringList out;
    for (const QFileInfo &f : found)
        out << f.absoluteFilePath();
    return out;
}

} // namespace mercanta
