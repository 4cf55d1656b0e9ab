#include "app/singleinstance.h"

#include "common/programinfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace mercanta {

namespace {
const QByteArray RaiseRequest = "raise\n";
}

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server.nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().contains(RaiseRequest.trimmed()))
                    emit activationRequested();
            });
        }
    });
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QString SingleInstance::runtimeDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/mercanta-%1").arg(::getuid());
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}

QString SingleInstance::socketPath(const QString &caption)
{
    // The caption holds the company name, which may hold any character; a
    // socket path must also stay short.
    QString safe;
    for (const QChar c : caption)
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char(' ') || c == QLatin1Char('.')
                        || c == QLatin1Char('-')
                    ? c
                    : QLatin1Char('_');
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    return runtimeDir() + QLatin1Char('/') + safe.left(40) + QLatin1Char('.') + hash;
}

bool SingleInstance::acquire()
{
    m_lock = std::make_unique<QLockFile>(runtimeDir() + QLatin1Char('/') + QLatin1String(ProgramInfo::title)
                                         + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0); // a lock is stale only when its process is gone
    if (m_lock->tryLock(0))
        return true;
    m_lock.reset();
    return false;
}

bool SingleInstance::activateRunning(const QString &caption, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(caption));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(RaiseRequest);
    const bool ok = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return ok;
}

bool SingleInstance::listen(const QString &caption)
{
    const QString path = socketPath(caption);
    if (m_server.isListening()) {
        if (m_server.fullServerName() == path)
            return true;
        m_server.close(); // renamed: answer under the new caption only
    }
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server.listen(path))
        return true;
    // Left behind by a copy that ended abnormally: we hold the lock, so it is ours to clear.
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

} // namespace mercanta
