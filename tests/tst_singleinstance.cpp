/*
 * Checks the two means by which a new copy of the program learns of a running one: a socket per
 * caption, over which the running copy is asked to come forward, and a lock that one copy at a
 * time can hold. listen() opens the socket, activateRunning() reports whether somebody answered
 * there, and acquire() takes the lock. Abnormal ends are played through too, with a socket file
 * nobody serves and a child process that is killed.
 */
#include "app/singleinstance.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

using mercanta::SingleInstance;
using mercanta::test::TestEnv;

namespace {

// What a copy that ended abnormally leaves: a socket file nobody listens on.
bool leaveDeadSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. The name must be smaller than it, not equal, so that the
    // copy fits and the zeroed structure still ends it with a null.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind() creates the file and close() does not remove it. As listen() is never called, a later
    // connection is refused.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void theRunningCopyIsAskedToComeForward()
    {
        SingleInstance first;
        QVERIFY(first.listen("Mercanta 1.0.0 - Acme"));
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QVERIFY(SingleInstance::activateRunning("Mercanta 1.0.0 - Acme"));
        QTRY_COMPARE(asked.count(), 1);
        // The second request shows that the socket goes on serving after the first.
        QVERIFY(SingleInstance::activateRunning("Mercanta 1.0.0 - Acme"));
        QTRY_COMPARE(asked.count(), 2);
        // Only this user may ask.
        QCOMPARE(QFileInfo(SingleInstance::socketPath("Mercanta 1.0.0 - Acme")).permissions()
                     & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    void nobodyAnswersAnotherCaption()
    {
        SingleInstance first;
        QVERIFY(first.listen("Mercanta 1.0.0 - Acme"));
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QVERIFY(!SingleInstance::activateRunning("Mercanta 1.0.0 - Other", 200));
        // Runs the event loop for a moment, so that a request delivered by mistake would have time
        // to reach the spy.
        QTest::qWait(50);
        QCOMPARE(asked.count(), 0);
    }

    void aSocketLeftBehindIsTakenOver()
    {
        const QString caption = "Mercanta 1.0.0 - Crashed & Co";
        const QString path = SingleInstance::socketPath(caption);
        QVERIFY(leaveDeadSocket(path));
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(!SingleInstance::activateRunning(caption, 200));
        SingleInstance next;
        // A Unix socket cannot be bound to a path that already exists, so the dead file has to be
        // cleared away first.
        QVERIFY(next.listen(caption));
        QSignalSpy asked(&next, &SingleInstance::activationRequested);
        QVERIFY(SingleInstance::activateRunning(caption));
        QTRY_COMPARE(asked.count(), 1);
    }

    void renamedAnswersUnderTheNewCaptionOnly()
    {
        SingleInstance first;
        QVERIFY(first.listen("Mercanta 1.0.0 - Old"));
        // Calling listen() again on the same object moves it: the old socket file goes and only
        // the new caption is served.
        QVERIFY(first.listen("Mercanta 1.0.0 - New"));
        QVERIFY(!QFileInfo::exists(SingleInstance::socketPath("Mercanta 1.0.0 - Old")));
        QVERIFY(!SingleInstance::activateRunning("Mercanta 1.0.0 - Old", 200));
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QVERIFY(SingleInstance::activateRunning("Mercanta 1.0.0 - New"));
        QTRY_COMPARE(asked.count(), 1);
    }

    void endingRemovesTheSocket()
    {
        const QString path = SingleInstance::socketPath("Mercanta 1.0.0 - Gone");
        {
            SingleInstance first;
            QVERIFY(first.listen("Mercanta 1.0.0 - Gone"));
            QVERIFY(QFileInfo::exists(path));
            // A connection still open when the copy ends.
            QVERIFY(SingleInstance::activateRunning("Mercanta 1.0.0 - Gone"));
        }
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!SingleInstance::activateRunning("Mercanta 1.0.0 - Gone", 200));
    }

    void oneCopyHoldsTheLock()
    {
        // Declared outside the block so that it outlives first. It is refused while first lives
        // and succeeds once first is destroyed, so a failed acquire() may be tried again.
        SingleInstance second;
        {
            SingleInstance first;
            QVERIFY(first.acquire());
            QVERIFY(!second.acquire());
        }
        QVERIFY(second.acquire());
    }

    void aCopyKilledLeavesNoLock()
    {
        const QByteArray path = QFile::encodeName(SingleInstance::runtimeDir() + "/Mercanta.lock");
        // The pipe tells the parent when the child has tried the lock; without it, next could ask
        // too early and get the lock itself.
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // Another copy: takes the lock, says so and waits to be killed.
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            // The child must not run on into the parent's checks, so it stays here until SIGKILL
            // ends it, with no chance to clean up.
            for (;;)
                ::pause();
        }
        QVERIFY(child > 0);
        ::close(ready[1]);
        char ok = 0;
        // Waits for the child's byte. The parent has closed its own writing end, so a child that
        // died early gives 0 here instead of an endless wait.
        QCOMPARE(::read(ready[0], &ok, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(ok, 'y');
        SingleInstance next;
        QVERIFY(!next.acquire());
        ::kill(child, SIGKILL);
        int status = 0;
        // kill() only sends the signal. The kernel drops the lock when the child's descriptor is
        // closed at its end, so that end has to be awaited before trying again.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(next.acquire());
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QCoreApplication app(argc, argv);
    tst_SingleInstance tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_singleinstance.moc"
