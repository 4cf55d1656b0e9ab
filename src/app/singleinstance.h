#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

namespace mercanta {

// One running copy per desktop user. A lock held on a file tells whether
// another copy runs (the system lets go of it when a copy ends, however it
// ends); a local socket named after the main window's caption lets the second
// copy ask the first to bring its window forward. The socket is a plain
// POSIX one: the network library would cost every start more than this does.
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
    void close();
    void acceptWaiting();
    void readRequest(QSocketNotifier *client);

    int m_lockFd = -1;
    int m_listening = -1;
    QString m_path;
};

} // namespace mercanta
