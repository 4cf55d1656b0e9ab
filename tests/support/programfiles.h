#pragma once

// The files the build lays out beside the program, copied into a test's
// own program directory.

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace mercanta::test {

// The delivered help book; false when a file could not be copied.
inline bool copyHelpBook(const QString &programDir)
{
    const QString from = QStringLiteral(MERCANTA_SOURCE_DIR "/resources/Help");
    QDir().mkpath(programDir + QStringLiteral("/Help"));
    bool ok = true;
    for (const QString &name : QDir(from).entryList(QDir::Files))
        ok = QFile::copy(from + QLatin1Char('/') + name, programDir + QStringLiteral("/Help/") + name) && ok;
    return ok;
}

// The report templates as built; false when a file could not be copied.
inline bool copyReportTemplates(const QString &programDir)
{
    const QString from = TestEnv::buildAppDir() + QStringLiteral("/Reports");
    QDir().mkpath(programDir + QStringLiteral("/Reports"));
    bool ok = true;
    for (const QString &name : QDir(from).entryList(QDir::Files))
        ok = QFile::copy(from + QLatin1Char('/') + name, programDir + QStringLiteral("/Reports/") + name) && ok;
    return ok;
}

} // namespace mercanta::test
