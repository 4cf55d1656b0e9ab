#include "data/pagecopy.h"

#include "data/datasql.h"
#include "data/engineconnection.h"

#include <sqlite3.h>

namespace mercanta::PageCopy {

namespace {

// Pages per step: a cancel is heard within a few milliseconds.
constexpr int PagesPerStep = 256;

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
    EngineConnection to;
    if (!to.open(target, EngineConnection::Access::Write) || !to.exec(datasql::noJournal())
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
    // The source's header came with its pages, and with it the mark of a
    // file that keeps a log beside it.
    if (!to.exec(datasql::rollbackJournal())) {
        out.error = to.error();
        return out;
    }
    out.result = Result::Done;
    return out;
}

} // namespace mercanta::PageCopy
