#pragma once

// Another program holding a database file's lock: the sqlite3 shell, kept
// running until the lock is released. Exclusive: in exclusive locking mode,
// so that nobody else can even read; otherwise the write lock of a
// transaction, which leaves readers of a WAL file alone.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

namespace mercanta::test {

class OutsideLock
{
public:
    // The shell is absent on some machines; tests then skip.
    static QString shell() { return QStandardPaths::findExecutable(QStringLiteral("sqlite3")); }

    // Starts the shell on the file and waits until it holds the lock; false
    // when it did not get it within some seconds.
    enum class Kind { Exclusive, Write };
    bool take(const QString &databasePath, Kind kind = Kind::Exclusive)
    {
        const QString signal = databasePath + QStringLiteral(".locked");
        QFile::remove(signal);
        m_shell.setProgram(shell());
        m_shell.setArguments({databasePath});
        m_shell.start();
        if (!m_shell.waitForStarted())
            return false;
        m_shell.write(kind == Kind::Exclusive ? "PRAGMA locking_mode = EXCLUSIVE;\nBEGIN EXCLUSIVE;\n"
                                              : "BEGIN IMMEDIATE;\nUPDATE CATEGORIES SET LISTVIEW = LISTVIEW;\n");
        m_shell.write(".shell touch '" + QFile::encodeName(signal) + "'\n");
        const bool signalled =
            QTest::qWaitFor([&] { return QFile::exists(signal) || m_shell.state() != QProcess::Running; }, 10000);
        const bool held = signalled && QFile::exists(signal) && m_shell.state() == QProcess::Running;
        QFile::remove(signal);
        return held;
    }

    bool isHeld() const { return m_shell.state() == QProcess::Running; }

    void release()
    {
        if (m_shell.state() != QProcess::Running)
            return;
        m_shell.write("ROLLBACK;\n.quit\n");
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(10000))
            m_shell.kill();
        m_shell.waitForFinished();
    }

    ~OutsideLock() { release(); }

private:
    QProcess m_shell;
};

} // namespace mercanta::test
