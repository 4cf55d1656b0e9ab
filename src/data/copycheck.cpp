/*
 * Looks for damage in a database file by sharing the table checks among threads, while one of the
 * tasks collects the pages that the trees hold. pagesAndRows() asks one connection what there is
 * to check, then the threads draw tasks from a common counter and the first damage reported is
 * kept. When the tables pass, the free list is read straight from the file and joined to the tree
 * pages for a count of the whole file. Where pages cannot be counted this way, one thread runs the
 * undivided check.
 */
#include "data/copycheck.h"

#include "data/datasql.h"
#include "data/engineconnection.h"

#include <QFile>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace mercanta::CopyCheck {

namespace {

// The file stores these numbers with the highest byte first, whatever the machine: the bytes 00 00
// 10 00 give 4096.
quint32 bigEndian(const unsigned char *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The pages of the free list, read from the file's header and trunk pages;
// empty and `error` set when the list is not well formed.
std::vector<qint64> freePages(const QString &path, qint64 pageCount, qint64 *pageSizeOut, QString *error)
{
    std::vector<qint64> pages;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("the file cannot be read");
        return pages;
    }
    unsigned char header[100];
    if (::pread(fd, header, sizeof header, 0) != qint64(sizeof header)) {
        ::close(fd);
        *error = QStringLiteral("the file's header cannot be read");
        return pages;
    }
    // Two bytes cannot hold 65536, so the value 1 stands for it: 10 00 is read as 4096 and 00 01
    // as 65536.
    const quint32 size = (quint32(header[16]) << 8) | header[17];
    const qint64 pageSize = size == 1 ? 65536 : size;
    *pageSizeOut = pageSize;
    // A power of two has a single bit set, so 4096 & 4095 is 0 while 5000 & 4999 is not.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        ::close(fd);
        *error = QStringLiteral("the file's page size is invalid");
        return pages;
    }
    const qint64 usable = pageSize - header[20];
    const qint64 total = bigEndian(header + 36);
    qint64 trunk = bigEndian(header + 32);
    std::vector<unsigned char> page(static_cast<size_t>(pageSize));
    // Each trunk is one page of the list; a loop shows as a page listed twice.
    while (trunk != 0 && qint64(pages.size()) <= std::min(total, pageCount)) {
        // Pages count from 1, so page 3 of 4096 bytes starts at 8192. A page cut short by the end
        // of the file counts as invalid too.
        if (trunk < 1 || trunk > pageCount
            || ::pread(fd, page.data(), size_t(pageSize), (trunk - 1) * pageSize) != pageSize) {
            *error = QStringLiteral("Freelist: invalid page number %1").arg(trunk);
            break;
        }
        pages.push_back(trunk);
        const qint64 leaves = bigEndian(page.data() + 4);
        // A trunk page opens with the next trunk and the number of leaves, four bytes each, and
        // the leaves follow. With 4096 usable bytes there are 1024 such places and so room for
        // 1022 leaves; the limit keeps the loop below inside the buffer.
        if (leaves > usable / 4 - 2) {
            *error = QStringLiteral("Freelist: trunk page %1 lists too many pages").arg(trunk);
            break;
        }
        for (qint64 i = 0; i < leaves; ++i)
            pages.push_back(bigEndian(page.data() + 8 + 4 * i));
        trunk = bigEndian(page.data());
    }
    ::close(fd);
    // A list that ends early is reported here, and so is a circular one, which leaves the loop
    // once it has outgrown the header's total or the file.
    if (error->isEmpty() && qint64(pages.size()) != total)
        *error = QStringLiteral("Freelist: size is %1 but should be %2").arg(pages.size()).arg(total);
    return pages;
}

// Every page from 1 to the page count in exactly one tree or the free list
// (the page of the lock bytes, in files past a gigabyte, in none).
QString accountFor(std::vector<qint64> pages, const std::vector<qint64> &free, qint64 pageCount, qint64 pageSize)
{
    pages.insert(pages.end(), free.begin(), free.end());
    // The engine leaves the page that holds the byte at 1 GiB unused. With pages of 4096 bytes
    // that is 1073741824 / 4096 + 1 = 262145; it is counted as taken so that it is not reported as
    // never used.
    const qint64 lockPage = pageSize > 0 ? 1073741824 / pageSize + 1 : 0;
    if (lockPage <= pageCount)
        pages.push_back(lockPage);
    std::vector<bool> seen(size_t(pageCount + 1), false);
    for (const qint64 p : pages) {
        if (p < 1 || p > pageCount)
            return QStringLiteral("invalid page number %1").arg(p);
        if (seen[size_t(p)])
            return QStringLiteral("2nd reference to page %1").arg(p);
        seen[size_t(p)] = true;
    }
    for (qint64 p = 1; p <= pageCount; ++p) {
        if (!seen[size_t(p)])
            return QStringLiteral("Page %1: never used").arg(p);
    }
    return QString();
}

// An answer without rows becomes a text that equals neither "ok" nor "0", so silence does not pass
// for a good answer.
QString firstOf(const QStringList &rows)
{
    return rows.isEmpty() ? QStringLiteral("no answer") : rows.first();
}

} // namespace

Outcome pagesAndRows(const QString &uri, const QString &path)
{
    Outcome out;
    EngineConnection first;
    QStringList tables, vacuum, count;
    if (!first.open(uri, EngineConnection::Access::Read) || !first.exec(datasql::tableNames(), &tables)
        || !first.exec(datasql::autoVacuum(), &vacuum) || !first.exec(datasql::pageCount(), &count)) {
        out.ran = first.isOpen();
        out.damage = first.error();
        return out;
    }
    out.ran = true;
    // Pointer-map pages have an accounting of their own, and an engine
    // built without the page list cannot count: the whole form then.
    const bool split = firstOf(vacuum) == QLatin1String("0") && first.prepares(datasql::treePages());
    const qint64 pageCount = firstOf(count).toLongLong();

    // The tasks: each table's check (the schema's own among them, which
    // brings the free list's), and the page accounting.
    struct Task {
        QString table; // empty: the accounting
    };
    std::vector<Task> tasks;
    if (split) {
        tasks.push_back({QString()});
        tasks.push_back({QStringLiteral("sqlite_schema")});
        for (const QString &t : tables)
            tasks.push_back({t});
    }
    QMutex lock;
    QString damage;
    std::vector<qint64> treePages;
    bool accountingRan = false;
    auto report = [&](const QString &what) {
        QMutexLocker hold(&lock);
        if (damage.isEmpty())
            damage = what;
    };
    std::atomic<size_t> next{0};
    auto work = [&] {
        EngineConnection c;
        if (!c.open(uri, EngineConnection::Access::Read)) {
            report(c.error());
            return;
        }
        c.exec(datasql::mapFile());
        // Each thread takes the next number when it becomes free, so one large table does not hold
        // up the rest. The counter moves in one step, so no task is drawn twice.
        for (size_t i = next++; i < tasks.size(); i = next++) {
            if (tasks[i].table.isEmpty()) {
                std::vector<qint64> pages;
                if (c.numbers(datasql::treePages(), &pages)) {
                    QMutexLocker hold(&lock);
                    treePages = std::move(pages);
                    accountingRan = true;
                } else {
                    report(c.error());
                }
                continue;
            }
            QStringList rows;
            if (!c.exec(datasql::quickCheckOf(), &rows, tasks[i].table))
                report(c.error());
            else if (firstOf(rows) != QLatin1String("ok"))
                report(rows.join(QLatin1Char('\n')));
        }
    };
    if (split) {
        // The calling thread works too, so the pool gets one thread less: with 8 tasks and 4
        // threads the loop below starts 3.
        const int threads = std::clamp(QThread::idealThreadCount(), 1, int(tasks.size()));
        std::vector<std::unique_ptr<QThread>> pool;
        for (int i = 1; i < threads; ++i) {
            pool.emplace_back(QThread::create(work));
            pool.back()->start();
        }
        work();
        for (auto &t : pool)
            t->wait();
    }
    if (!split) {
        // No page list from this engine: the whole form, on one thread.
        QStringList rows;
        if (!first.exec(datasql::quickCheck(), &rows))
            out.damage = first.error();
        else if (firstOf(rows) != QLatin1String("ok"))
            out.damage = rows.join(QLatin1Char('\n'));
        return out;
    }
    // Without the tree pages the count below would call sound pages unused, so it is not made
    // then.
    if (!damage.isEmpty() || !accountingRan) {
        out.damage = damage.isEmpty() ? QStringLiteral("its pages could not be counted") : damage;
        return out;
    }
    QString error;
    qint64 pageSize = 0;
    const std::vector<qint64> free = freePages(path, pageCount, &pageSize, &error);
    if (!error.isEmpty()) {
        out.damage = error;
        return out;
    }
    out.damage = accountFor(std::move(treePages), free, pageCount, pageSize);
    return out;
}

} // namespace mercanta::CopyCheck
