/*
 * Runs a statement directly through ODBC on the handle of an open Qt connection and reads its
 * result row by row. exec() allocates the statement, binds the values and runs it; next() then
 * moves to a row, and appendCell() or cell() fetches its text. A failure stores its message in
 * m_error, after which next() returns false.
 */
#include "explorer/rowreader.h"

#include <QSqlDriver>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use UTF-16 wide characters");

namespace mercanta {

namespace {

QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QString text;
    SQLCHAR state[6] = {0};
    SQLCHAR message[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Diagnostic records are numbered from 1; the loop ends when the driver has no further record.
    for (SQLSMALLINT i = 1;
         SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length)); ++i) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QString::fromUtf8(reinterpret_cast<const char *>(message));
    }
    return text;
}

} // namespace

RowReader::RowReader(const QSqlDatabase &db) : m_db(db) {}

RowReader::~RowReader()
{
    if (m_stmt)
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
}

void RowReader::fail(const QString &what)
{
    // The driver's details hang on the statement handle, so they are read while it still exists.
    const QString detail = m_stmt ? diagnostics(SQL_HANDLE_STMT, m_stmt) : QString();
    m_error = detail.isEmpty() ? what : what + QLatin1Char(' ') + detail;
}

bool RowReader::exec(const QString &sql)
{
    return exec(sql, {});
}

bool RowReader::exec(const QString &sql, const QStringList &values)
{
    m_error.clear();
    const QVariant handle = m_db.driver() ? m_db.driver()->handle() : QVariant();
    // The type check guards the cast below: a driver other than ODBC keeps a different kind of
    // handle in the variant.
    if (!m_db.isOpen() || !handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>()) {
        m_error = QStringLiteral("The database connection is not open.");
        return false;
    }
    SQLHDBC dbc = *static_cast<const SQLHDBC *>(handle.data());
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt))) {
        // Reset so that the destructor and next() see no statement.
        m_stmt = nullptr;
        m_error = QStringLiteral("The database could not be queried.");
        return false;
    }
    auto *text = const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(sql.utf16()));
    SQLRETURN rc = SQL_SUCCESS;
    if (values.isEmpty()) {
        rc = SQLExecDirectW(m_stmt, text, SQLINTEGER(sql.size()));
    } else {
        if (!SQL_SUCCEEDED(SQLPrepareW(m_stmt, text, SQLINTEGER(sql.size())))) {
            fail(QStringLiteral("The query failed:"));
            return false;
        }
        // The values and their lengths must stay where they are until the statement has run.
        const QStringList bound = values;
        // Sized once before binding, because the driver keeps the address of each element until
        // SQLExecute.
        QList<SQLLEN> lengths(bound.size());
        for (qsizetype i = 0; i < bound.size(); ++i) {
            const QString &v = bound.at(i);
            // The length counts bytes while the column size below counts characters: "abc" gives 6
            // and 3. An empty text has length 0 but a column size of 1.
            lengths[i] = SQLLEN(v.size() * qsizetype(sizeof(SQLWCHAR)));
            rc = SQLBindParameter(m_stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                  SQLULEN(qMax<qsizetype>(v.size(), 1)), 0,
                                  const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(v.utf16())),
                                  lengths[i], &lengths[i]);
            if (!SQL_SUCCEEDED(rc)) {
                fail(QStringLiteral("The query failed:"));
                return false;
            }
        }
        rc = SQLExecute(m_stmt);
    }
    // SQL_NO_DATA is what an update or delete that touches no rows returns, so it is no failure.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        fail(QStringLiteral("The query failed:"));
        return false;
    }
    SQLSMALLINT n = 0;
    SQLNumResultCols(m_stmt, &n);
    m_columns = n;
    return true;
}

bool RowReader::next()
{
    if (!m_stmt || hasError())
        return false;
    const SQLRETURN rc = SQLFetch(m_stmt);
    if (rc == SQL_NO_DATA)
        return false;
    if (!SQL_SUCCEEDED(rc)) {
        fail(QStringLiteral("Reading the rows failed:"));
        return false;
    }
    return true;
}

bool RowReader::appendCell(int column, QString &out)
{
    constexpr SQLLEN Chunk = 512;
    SQLWCHAR buffer[Chunk];
    bool any = false;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(m_stmt, SQLUSMALLINT(column + 1), SQL_C_WCHAR, buffer, sizeof buffer,
                                        &indicator);
        // The value was already read to its end. A second read of the same cell in the same row
        // ends here with nothing appended and returns false.
        if (rc == SQL_NO_DATA)
            return any;
        if (!SQL_SUCCEEDED(rc)) {
            fail(QStringLiteral("Reading a value failed:"));
            return false;
        }
        if (indicator == SQL_NULL_DATA)
            return false;
        // The chunk holds what fits less its terminating zero; a longer
        // value comes in further calls.
        const SQLLEN capacity = Chunk - 1;
        // The indicator tells the bytes that were left before this call, not those in the buffer.
        // A value of 1200 characters reports 2400 bytes, then 1378, then 356, and is appended as
        // 511, 511 and 178 characters. SQL_NO_TOTAL means the driver does not know the length, so
        // the chunk is taken as full.
        SQLLEN chars = indicator == SQL_NO_TOTAL ? capacity : indicator / SQLLEN(sizeof(SQLWCHAR));
        if (chars > capacity)
            chars = capacity;
        out.append(reinterpret_cast<const QChar *>(buffer), chars);
        any = true;
        // Plain success means the rest fitted; a truncated chunk returns SQL_SUCCESS_WITH_INFO and
        // the loop goes on.
        if (rc == SQL_SUCCESS)
            return true;
    }
}

QString RowReader::cell(int column)
{
    QString s;
    // A null and a failed read both give an empty text here; hasError() tells them apart.
    appendCell(column, s);
    return s;
}

} // namespace mercanta
