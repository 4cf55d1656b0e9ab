#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace mercanta {

// One running copy per desktop user. A lock file tells whether another copy
// runs; a local socket named after the main window's caption lets the second
// copy ask the first to bring its window forward.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the only one; it then holds the lock.
    bool acquire();
    // The second copy: ask the one that runs to raise the window with this caption.
    // False when no window of that caption answered.
    static bool activateRunning(const QString &caption, int timeoutMs = 1000);
    // The first copy: answer under this caption from now on.
    bool listen(const QString &caption);

    static QString socketPath(const QString &caption);
    static QString runtimeDir();

signals:
    void activationRequested();

private:
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace mercanta
