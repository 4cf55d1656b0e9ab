#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace mercanta::test {

// What a run of the real program ended with.
struct ProgramRun {
    int status = -1; // -1: it did not end normally
    QString out, err;
};

// The program in that folder, with no display and no platform chosen, as a
// script or a terminal without a desktop starts it.
inline ProgramRun runWithoutDisplay(const QString &dir, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(dir + QStringLiteral("/mercanta"), args);
    if (!p.waitForFinished(60000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace mercanta::test
