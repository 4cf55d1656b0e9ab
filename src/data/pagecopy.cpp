#include "data/pagecopy.h"

#include "data/datasql.h"
#include "data/engineconnection.h"
#include "data/gatheredwrites.h"

#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace mercanta::PageCopy {

namespace {

// Pages per step: a cancel is heard within a few milliseconds.
constexpr int PagesPerStep = 256;

// Bytes 18 and 19 of the header: 2 and 2 in a file of the write-ahead
// log, 1 and 1 in one of the rollback journal.
QString markRollbackJournal(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    unsigned char versions[2] = {0, 0};
    QString error;
    if (::pread(fd, versions, 2, 18) != 2) {
        error = QStringLiteral("its header cannot be read");
    } else if (versions[0] == 2 && versions[1] == 2) {
        static const unsigned char rollback[2] = {1, 1};
        if (::pwrite(fd, rollback, 2, 18) != 2)
            error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ::close(fd);
    return error;
}

} // namespace

Outcome copy(const QString &source, const QString &target, const std::function<bool()> &cancelled)
{
    Outcome out;
    EngineConnection from;
    if (!from.open(source, EngineConnection::Access::Read)) {
        out.result = from.busy() ? Result::Busy : Result::Unavailable;
        out.error = from.error();
        return out;
    }
    // The read transaction is held by the connection across the steps, so
    // each step reads the same snapshot and none starts the copy over.
    from.exec(datasql::mapFile());
    if (!from.exec(datasql::beginRead()) || !from.exec(datasql::firstRead())) {
        out.result = from.busy() ? Result::Busy : Result::Unavailable;
        out.error = from.error();
        return out;
    }
    // Written from the first page to the last, the copy's pages go out
    // 64 KiB at a time.
    EngineConnection to;
    if (!to.open(target, EngineConnection::Access::Write, GatheredWrites::vfsName()) || !to.exec(datasql::noJournal())
        || !to.exec(datasql::setSynchronous(0))) {
        out.error = to.error();
        return out;
    }
    sqlite3_backup *backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup) {
        to.takeError(sqlite3_errcode(to.handle()));
        out.error = to.error();
        return out;
    }
    int rc = SQLITE_OK;
    bool stopped = false;
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (cancelled && cancelled()) {
            stopped = true;
            break;
        }
        rc = sqlite3_backup_step(backup, PagesPerStep);
        // A lock on the source outlasted its wait: the copy cannot start now.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            break;
    }
    const int finished = sqlite3_backup_finish(backup);
    from.exec(datasql::endRead());
    if (stopped) {
        out.result = Result::Cancelled;
        return out;
    }
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        out.result = Result::Busy;
        out.error = QString::fromUtf8(sqlite3_errstr(rc));
        return out;
    }
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        to.takeError(finished != SQLITE_OK ? finished : rc);
        out.error = to.error();
        return out;
    }
    // The last pages, still held, reach the file here, where a full disk
    // is told.
    if (const int written = sqlite3_file_control(to.handle(), "main", GatheredWrites::WriteHeldOp, nullptr);
        written != SQLITE_OK && written != SQLITE_NOTFOUND) {
        out.error = QString::fromUtf8(sqlite3_errstr(written));
        return out;
    }
    // The source's header came with its pages, and with it the mark of a
    // file that keeps a log beside it. The copy is one file: its mark is
    // set as the engine's switch of journal mode sets it, in the two bytes
    // of the file's format versions, without the log files that switch
    // would make and remove.
    to.close();
    if (const QString marked = markRollbackJournal(target); !marked.isEmpty()) {
        out.error = marked;
        return out;
    }
    out.result = Result::Done;
    return out;
}

} // namespace mercanta::PageCopy
