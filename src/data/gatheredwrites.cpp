#include "data/gatheredwrites.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>

namespace mercanta::GatheredWrites {

namespace {

// The layer below writes at most 128 KiB less a byte in one call; 64 KiB a
// write costs the file no more than a megabyte would.
constexpr int Capacity = 1 << 16;

sqlite3_vfs *below = nullptr; // the engine's default layer, which does the work

// The engine's file object, and the one below it right after it.
struct File {
    sqlite3_file base;
    sqlite3_file *real;
    bool gathers;   // the database file itself; its logs go straight through
    char *held;     // Capacity bytes, made on the first write
    sqlite3_int64 start;
    int length;     // bytes held, from start
};
constexpr size_t RealOffset = (sizeof(File) + 15) & ~size_t(15);

File *fileOf(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f);
}

int writeHeld(File *p)
{
    if (p->length == 0)
        return SQLITE_OK;
    const int length = p->length;
    p->length = 0;
    return p->real->pMethods->xWrite(p->real, p->held, length, p->start);
}

int xClose(sqlite3_file *f)
{
    File *p = fileOf(f);
    // Every path that keeps the file has written what was held before;
    // what is left here belongs to a copy that is being given up.
    writeHeld(p);
    sqlite3_free(p->held);
    p->held = nullptr;
    return p->real->pMethods->xClose(p->real);
}

int xRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    File *p = fileOf(f);
    if (const int rc = writeHeld(p); rc != SQLITE_OK)
        return rc;
    return p->real->pMethods->xRead(p->real, buffer, amount, offset);
}

int xWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    File *p = fileOf(f);
    if (!p->gathers)
        return p->real->pMethods->xWrite(p->real, data, amount, offset);
    if (p->length > 0 && offset == p->start + p->length && p->length + amount <= Capacity) {
        std::memcpy(p->held + p->length, data, size_t(amount));
        p->length += amount;
        return SQLITE_OK;
    }
    if (const int rc = writeHeld(p); rc != SQLITE_OK)
        return rc;
    if (!p->held && amount <= Capacity)
        p->held = static_cast<char *>(sqlite3_malloc(Capacity));
    if (!p->held || amount > Capacity)
        return p->real->pMethods->xWrite(p->real, data, amount, offset);
    std::memcpy(p->held, data, size_t(amount));
    p->start = offset;
    p->length = amount;
    return SQLITE_OK;
}

int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    File *p = fileOf(f);
    if (const int rc = writeHeld(p); rc != SQLITE_OK)
        return rc;
    return p->real->pMethods->xTruncate(p->real, size);
}

int xSync(sqlite3_file *f, int flags)
{
    File *p = fileOf(f);
    if (const int rc = writeHeld(p); rc != SQLITE_OK)
        return rc;
    return p->real->pMethods->xSync(p->real, flags);
}

int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    File *p = fileOf(f);
    if (const int rc = writeHeld(p); rc != SQLITE_OK)
        return rc;
    return p->real->pMethods->xFileSize(p->real, size);
}

int xLock(sqlite3_file *f, int level)
{
    return fileOf(f)->real->pMethods->xLock(fileOf(f)->real, level);
}

// Another connection may read the file once the lock is given up.
int xUnlock(sqlite3_file *f, int level)
{
    File *p = fileOf(f);
    const int rc = writeHeld(p);
    const int unlocked = p->real->pMethods->xUnlock(p->real, level);
    return rc != SQLITE_OK ? rc : unlocked;
}

int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return fileOf(f)->real->pMethods->xCheckReservedLock(fileOf(f)->real, out);
}

int xFileControl(sqlite3_file *f, int op, void *arg)
{
    File *p = fileOf(f);
    if (op == WriteHeldOp)
        return writeHeld(p);
    return p->real->pMethods->xFileControl(p->real, op, arg);
}

int xSectorSize(sqlite3_file *f)
{
    return fileOf(f)->real->pMethods->xSectorSize(fileOf(f)->real);
}

int xDeviceCharacteristics(sqlite3_file *f)
{
    return fileOf(f)->real->pMethods->xDeviceCharacteristics(fileOf(f)->real);
}

int xShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    return fileOf(f)->real->pMethods->xShmMap(fileOf(f)->real, region, size, extend, out);
}

int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return fileOf(f)->real->pMethods->xShmLock(fileOf(f)->real, offset, n, flags);
}

void xShmBarrier(sqlite3_file *f)
{
    fileOf(f)->real->pMethods->xShmBarrier(fileOf(f)->real);
}

int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return fileOf(f)->real->pMethods->xShmUnmap(fileOf(f)->real, deleteFlag);
}

// A page read through the mapping must be the page written.
int xFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    File *p = fileOf(f);
    if (const int rc = writeHeld(p); rc != SQLITE_OK)
        return rc;
    return p->real->pMethods->xFetch(p->real, offset, amount, out);
}

int xUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *page)
{
    return fileOf(f)->real->pMethods->xUnfetch(fileOf(f)->real, offset, page);
}

const sqlite3_io_methods methods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    File *p = fileOf(f);
    std::memset(p, 0, sizeof(File));
    p->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(f) + RealOffset);
    const int rc = below->xOpen(below, name, p->real, flags, outFlags);
    // The layer below leaves no methods on a file it could not open; nor
    // does this one, so the engine does not close it. One of an older
    // kind (no shared memory, no mapping) keeps its own.
    if (!p->real->pMethods || p->real->pMethods->iVersion < 3) {
        p->base.pMethods = nullptr;
        if (p->real->pMethods)
            p->real->pMethods->xClose(p->real);
        return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
    }
    p->gathers = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    p->base.pMethods = &methods;
    return rc;
}

// The rest is the layer below's.
int xDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return below->xDelete(below, name, syncDir);
}
int xAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return below->xAccess(below, name, flags, out);
}
int xFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return below->xFullPathname(below, name, size, out);
}
void *xDlOpen(sqlite3_vfs *, const char *name)
{
    return below->xDlOpen(below, name);
}
void xDlError(sqlite3_vfs *, int size, char *out)
{
    below->xDlError(below, size, out);
}
void (*xDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return below->xDlSym(below, handle, symbol);
}
void xDlClose(sqlite3_vfs *, void *handle)
{
    below->xDlClose(below, handle);
}
int xRandomness(sqlite3_vfs *, int size, char *out)
{
    return below->xRandomness(below, size, out);
}
int xSleep(sqlite3_vfs *, int microseconds)
{
    return below->xSleep(below, microseconds);
}
int xCurrentTime(sqlite3_vfs *, double *out)
{
    return below->xCurrentTime(below, out);
}
int xGetLastError(sqlite3_vfs *, int size, char *out)
{
    return below->xGetLastError ? below->xGetLastError(below, size, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return below->xCurrentTimeInt64(below, out);
}

} // namespace

const char *vfsName()
{
    static constexpr const char *name = "mercanta-gathered";
    static sqlite3_vfs vfs;
    static std::once_flag once;
    std::call_once(once, [] {
        below = sqlite3_vfs_find(nullptr);
        if (!below || below->iVersion < 2)
            return;
        vfs.iVersion = 2;
        vfs.szOsFile = int(RealOffset) + below->szOsFile;
        vfs.mxPathname = below->mxPathname;
        vfs.zName = name;
        vfs.xOpen = xOpen;
        vfs.xDelete = xDelete;
        vfs.xAccess = xAccess;
        vfs.xFullPathname = xFullPathname;
        vfs.xDlOpen = xDlOpen;
        vfs.xDlError = xDlError;
        vfs.xDlSym = xDlSym;
        vfs.xDlClose = xDlClose;
        vfs.xRandomness = xRandomness;
        vfs.xSleep = xSleep;
        vfs.xCurrentTime = xCurrentTime;
        vfs.xGetLastError = xGetLastError;
        vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        sqlite3_vfs_register(&vfs, 0);
    });
    // Without a layer below of a known kind, the engine's own.
    return vfs.zName;
}

} // namespace mercanta::GatheredWrites
