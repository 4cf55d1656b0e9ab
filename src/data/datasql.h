#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mercanta {

// One step of the schema's history: the statements that bring a database of
// version (version - 1) to `version`.
struct Migration {
    int version;
    QString summary;
    QStringList statements;
};

// The data layer's own SQL text: the schema's versions and the checks made
// on a database file when it is opened.
namespace datasql {

// Every schema change, oldest first; see datasql.cpp.
const QList<Migration> &migrations();
// The version this program's schema has: the last migration's.
int schemaVersion();

// A statement that only a Mercanta database answers.
QString probe();
QString readVersion();
// PRAGMA takes no bound values; the version is the program's own number.
QString writeVersion(int version);
// One row: busy, frames in the log, frames copied into the file.
QString checkpointTruncate();
QString quickCheck();

} // namespace datasql
} // namespace mercanta
