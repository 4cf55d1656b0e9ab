#include "support/driverconnects.h"

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <dlfcn.h>

namespace {
std::atomic<int> connects{0};
}

// Exported by the test program (see tests/CMakeLists.txt), so the SQL
// plugin's call reaches this one first and is passed on unchanged.
extern "C" SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC dbc, SQLHWND window, SQLWCHAR *in, SQLSMALLINT inLength,
                                               SQLWCHAR *out, SQLSMALLINT outMax, SQLSMALLINT *outLength,
                                               SQLUSMALLINT completion)
{
    using Connect = SQLRETURN(SQL_API *)(SQLHDBC, SQLHWND, SQLWCHAR *, SQLSMALLINT, SQLWCHAR *, SQLSMALLINT,
                                         SQLSMALLINT *, SQLUSMALLINT);
    static const auto next = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "SQLDriverConnectW"));
    if (!next)
        return SQL_ERROR;
    connects.fetch_add(1, std::memory_order_relaxed);
    return next(dbc, window, in, inLength, out, outMax, outLength, completion);
}

int mercanta::test::driverConnects()
{
    return connects.load(std::memory_order_relaxed);
}
