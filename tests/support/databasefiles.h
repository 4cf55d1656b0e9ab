#pragma once

// Database files as plain files: their contents compared before and after,
// and program directories holding a copy of a given file.

#include "support/testenv.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

namespace mercanta::test {

// The file's contents as a hash; empty when it cannot be read.
inline QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A program directory holding a writable copy of the given database file.
inline QString programDirWith(const QString &database)
{
    const QString dir = TestEnv::newProgramDir(false);
    QFile::copy(database, dir + "/Mercanta.mdb");
    QFile::setPermissions(dir + "/Mercanta.mdb", QFile::ReadOwner | QFile::WriteOwner);
    return dir;
}

} // namespace mercanta::test
