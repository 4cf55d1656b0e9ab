/*
 * Lets one copy of the program at a time hold a file lock, and lets a later copy ask the first to
 * come forward over a local socket. acquire takes the lock; the holder calls listen, whose
 * notifiers lead through acceptWaiting and readRequest to the activationRequested signal. Another
 * copy calls activateRunning, which finds the socket because both sides derive its path from the
 * same caption. The lock must be held before listen, which removes a socket file that is in its
 * way. Requests are only noticed while a Qt event loop runs.
 */
#include "app/singleinstance.h"

#include "common/programinfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace mercanta {

namespace {

const QByteArray RaiseRequest = "raise\n";

// The socket address for a path; false when the path does not fit.
bool addressOf(const QString &path, sockaddr_un *address)
{
    const QByteArray encoded = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The path must leave room for a closing zero, which the memset has already put there: with
    // the 108 bytes Linux gives sun_path, 107 is the longest that fits.
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

// Waits until the socket is ready for the given events or the time is up.
bool waitFor(int fd, short events, const QElapsedTimer &clock, int timeoutMs)
{
    for (;;) {
        // Worked out anew on each round, so an interrupted poll does not start the wait over: 500
        // ms with 200 gone leaves 300. At exactly 0 the socket is still checked once, without
        // waiting.
        const int left = timeoutMs - int(clock.elapsed());
        if (left < 0)
            return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, left);
        if (r > 0)
            return (p.revents & events) != 0;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    // The socket file goes while the lock is still held, so it cannot be one that the next holder
    // has just made.
    close();
    if (m_lockFd >= 0)
        ::close(m_lockFd); // lets go of the lock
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
    // Keeps names apart that look alike once cleaned: "A/B" and "A_B" both become "A_B", but their
    // hashes are taken from the full caption and differ.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    // At most 54 bytes follow the folder: a slash, 40 characters of caption, a dot and 12 hash
    // digits, all ASCII.
    return runtimeDir() + QLatin1Char('/') + safe.left(40) + QLatin1Char('.') + hash;
}

bool SingleInstance::acquire()
{
    if (m_lockFd >= 0)
        return true;
    const QByteArray path =
        QFile::encodeName(runtimeDir() + QLatin1Char('/') + QLatin1String(ProgramInfo::title) + QStringLiteral(".lock"));
    // The file stays behind and its presence means nothing; only the lock on it counts, and the
    // kernel drops that when the process ends, however it ends.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    int r;
    do
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

bool SingleInstance::activateRunning(const QString &caption, int timeoutMs)
{
    sockaddr_un address;
    if (!addressOf(socketPath(caption), &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // One clock covers connecting and sending together, so the timeout limits the waiting of the
    // whole call.
    QElapsedTimer clock;
    clock.start();
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (!ok && (errno == EINPROGRESS || errno == EAGAIN) && waitFor(fd, POLLOUT, clock, timeoutMs)) {
        int error = 0;
        socklen_t length = sizeof error;
        // A writable socket only means that the attempt is over; SO_ERROR tells whether it
        // succeeded.
        ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    qsizetype sent = 0;
    while (ok && sent < RaiseRequest.size()) {
        // MSG_NOSIGNAL turns a connection closed by the other side into an error return instead of
        // a SIGPIPE that would end the program.
        const ssize_t n = ::send(fd, RaiseRequest.constData() + sent, size_t(RaiseRequest.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN)
            ok = waitFor(fd, POLLOUT, clock, timeoutMs);
        else
            ok = false;
    }
    ::close(fd);
    // True means the whole request was handed over; no answer is awaited.
    return ok;
}

bool SingleInstance::listen(const QString &caption)
{
    const QString path = socketPath(caption);
    if (m_listening >= 0) {
        if (m_path == path)
            return true;
        close(); // renamed: answer under the new caption only
    }
    sockaddr_un address;
    if (!addressOf(path, &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const auto bindTo = [&] { return ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0; };
    // Left behind by a copy that ended abnormally: we hold the lock, so it is ours to clear.
    bool bound = bindTo();
    if (!bound && errno == EADDRINUSE) {
        ::unlink(address.sun_path);
        bound = bindTo();
    }
    // Only this user may ask; the folder is the user's own as well.
    if (!bound || ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        if (bound)
            ::unlink(address.sun_path);
        ::close(fd);
        return false;
    }
    m_listening = fd;
    m_path = path;
    // A child of this object, because close finds the sockets to shut through its child notifiers.
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptWaiting);
    return true;
}

void SingleInstance::acceptWaiting()
{
    // Takes every connection waiting, since one activation may stand for several; the non-blocking
    // socket ends the loop with an error once none is left.
    for (;;) {
        const int fd = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return; // none left (or the peer gave up already)
        }
        auto *client = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(client, &QSocketNotifier::activated, this, [this, client] { readRequest(client); });
    }
}

void SingleInstance::readRequest(QSocketNotifier *client)
{
    const int fd = int(client->socket());
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (QByteArray::fromRawData(buffer, n).contains(RaiseRequest.trimmed()))
                emit activationRequested();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return; // more may follow
        // Reached at the end of the stream (a read of 0) or on a real error; both end the
        // connection.
        break;
    }
    // The asking copy is done: the connection goes, its notifier once
    // this signal has returned.
    client->setEnabled(false);
    // Without a parent the notifier is no longer found by close, which could otherwise run before
    // the deferred deletion and close the same descriptor number a second time.
    client->setParent(nullptr);
    client->deleteLater();
    ::close(fd);
}

void SingleInstance::close()
{
    // The listening socket and every connection still open.
    for (QSocketNotifier *notifier : findChildren<QSocketNotifier *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Read before the notifier is deleted; the notifier must go first, so that it never
        // watches a closed descriptor.
        const int fd = int(notifier->socket());
        delete notifier;
        ::close(fd);
    }
    // The listening descriptor was closed in the loop above through its notifier; what remains is
    // its file and the two fields.
    if (m_listening >= 0) {
        const QByteArray path = QFile::encodeName(m_path);
        ::unlink(path.constData());
        m_listening = -1;
        m_path.clear();
    }
}

} // namespace mercanta
