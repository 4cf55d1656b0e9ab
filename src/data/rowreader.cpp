#include "data/rowreader.h"

#include "data/variants.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QVariant>

#include <QStringDecoder>

#include <algorithm>
#include <langinfo.h>
#include <cstring>

#include <sql.h>
#include <sqlext.h>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use UTF-16 wide characters");
static_assert(sizeof(SQLLEN) == sizeof(long), "bound lengths are kept as long");
static_assert(sizeof(SQLULEN) == sizeof(unsigned long), "fetched rows are counted as unsigned long");
static_assert(sizeof(SQLUSMALLINT) == sizeof(unsigned short), "row states are kept as unsigned short");

namespace mercanta {

namespace {

QString diagnostics(SQLSMALLINT type, SQLHANDLE handle, QString *firstNative)
{
    QString text;
    SQLCHAR state[6] = {0};
    SQLCHAR message[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1;
         SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length)); ++i) {
        if (i == 1)
            *firstNative = QString::number(native);
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QString::fromUtf8(reinterpret_cast<const char *>(message));
    }
    return text;
}

// The SQL types whose text is plain digits, signs, a decimal point or an
// exponent: bound as narrow text, which the driver copies as it has it.
bool isNumber(SQLSMALLINT type)
{
    switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL: return true;
    default: return false;
    }
}

// The texts bound when their declared width is known.
bool isShortText(SQLSMALLINT type)
{
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP: return true;
    default: return false;
    }
}

bool isWholeNumberType(SQLSMALLINT type)
{
    return type == SQL_SMALLINT || type == SQL_INTEGER || type == SQL_BIGINT;
}

// Appends UTF-8 text, widening it in place while it is ASCII (as numbers
// and most texts are): the list calls this for most of its cells, and a
// general append costs it more than the copy. False, with nothing
// appended, for bytes that are not UTF-8.
bool appendNarrow(QString &out, const char *text, qsizetype length)
{
    const qsizetype at = out.size();
    if (out.capacity() < at + length)
        out.reserve(std::max(at + length, 2 * out.capacity()));
    out.resize(at + length);
    char16_t *to = reinterpret_cast<char16_t *>(out.data()) + at;
    unsigned char high = 0;
    for (qsizetype k = 0; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        high |= c;
        to[k] = char16_t(c);
    }
    if (!(high & 0x80))
        return true;
    out.truncate(at);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(QByteArrayView(text, length));
    if (decoder.hasError())
        return false;
    out.append(decoded);
    return true;
}

void appendNumber(QString &out, qint64 n)
{
    char digits[24];
    char *end = digits + sizeof digits;
    char *p = end;
    // Negated as unsigned: the smallest value has no positive counterpart.
    quint64 rest = n < 0 ? 0 - quint64(n) : quint64(n);
    do {
        *--p = char('0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (n < 0)
        *--p = '-';
    appendNarrow(out, p, end - p);
}

// Whether the driver hands narrow text as the UTF-8 the database keeps,
// which then needs no conversion to wide characters in the driver. The
// file's driver does. The server's Unicode driver speaks UTF-8 with the
// server and converts narrow text to the locale's encoding, which is
// UTF-8 too unless the locale or PGCLIENTENCODING says otherwise; there
// the driver converts, as it does for wide text.
bool handsUtf8(SQLHDBC dbc)
{
    char driver[64] = {0};
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DRIVER_NAME, driver, sizeof driver, nullptr)))
        return false;
    const QByteArray name = QByteArray(driver).toLower();
    if (name.contains("sqlite3odbc"))
        return true;
    if (!name.startsWith("psqlodbcw") || qEnvironmentVariableIsSet("PGCLIENTENCODING"))
        return false;
    const char *codeset = nl_langinfo(CODESET);
    return codeset && (qstricmp(codeset, "UTF-8") == 0 || qstricmp(codeset, "utf8") == 0);
}

// Wider declared columns are read by request: a binding that wide would
// mostly be copied around empty.
constexpr SQLULEN WidestBoundText = 2000;

// Rows fetched in one driver call when every column is bound.
constexpr int RowsPerFetch = 64;

} // namespace

RowReader::RowReader(const QSqlDatabase &db) : m_db(db) {}

RowReader::~RowReader()
{
    if (m_stmt)
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
}

void RowReader::fail(const QString &what)
{
    m_native.clear();
    const QString detail = m_stmt ? diagnostics(SQL_HANDLE_STMT, m_stmt, &m_native) : QString();
    m_databaseText = detail;
    m_error = detail.isEmpty() ? what : what + QLatin1Char(' ') + detail;
}

bool RowReader::exec(const QString &sql)
{
    return execBound(sql, QVariantList());
}

bool RowReader::exec(const QString &sql, const QStringList &values)
{
    QVariantList bound;
    bound.reserve(values.size());
    for (const QString &v : values)
        bound.append(v);
    return execBound(sql, bound);
}

bool RowReader::execBound(const QString &sql, const QVariantList &values)
{
    m_error.clear();
    const QVariant handle = m_db.driver() ? m_db.driver()->handle() : QVariant();
    if (!m_db.isOpen() || !handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>()) {
        m_error = QStringLiteral("The database connection is not open.");
        return false;
    }
    SQLHDBC dbc = *static_cast<const SQLHDBC *>(handle.data());
    if (m_stmt) {
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        m_stmt = nullptr;
    }
    m_bindings.clear();
    m_rowset = 1;
    m_fetchedRows = 0;
    m_row = 0;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt))) {
        m_stmt = nullptr;
        m_error = QStringLiteral("The database could not be queried.");
        return false;
    }
    m_boundNumbers.assign(values.size(), 0);
    m_boundLengths.assign(values.size(), 0);
    m_boundTexts.clear();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        SQLRETURN bound;
        if (isWholeNumber(v)) {
            m_boundNumbers[i] = v.toLongLong();
            bound = SQLBindParameter(m_stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                     &m_boundNumbers[i], 0, nullptr);
        } else {
            m_boundTexts.append(v.toString());
            const QString &text = m_boundTexts.last();
            m_boundLengths[i] = SQLLEN(text.size() * sizeof(SQLWCHAR));
            bound = SQLBindParameter(m_stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                     SQLULEN(std::max<qsizetype>(text.size(), 1)), 0,
                                     const_cast<ushort *>(text.utf16()), m_boundLengths[i],
                                     reinterpret_cast<SQLLEN *>(&m_boundLengths[i]));
        }
        if (!SQL_SUCCEEDED(bound)) {
            fail(QStringLiteral("A value could not be bound:"));
            return false;
        }
    }
    SQLRETURN rc = SQLExecDirectW(m_stmt, const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(sql.utf16())),
                                  SQLINTEGER(sql.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        fail(QStringLiteral("The query failed:"));
        return false;
    }
    SQLSMALLINT n = 0;
    SQLNumResultCols(m_stmt, &n);
    m_columns = n;
    m_names.clear();
    m_types.clear();
    m_sizes.clear();
    for (SQLSMALLINT i = 1; i <= n; ++i) {
        SQLWCHAR name[256] = {0};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeColW(m_stmt, SQLUSMALLINT(i), name, 255, &nameLength, &type, &size, &digits, &nullable);
        m_names.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(name), std::min<int>(nameLength, 255)));
        m_types.append(type);
        m_sizes.append(size);
    }
    bindColumns(dbc);
    return true;
}

void RowReader::bindColumns(void *dbc)
{
    // A value too long for its binding is read again by request, and a
    // column left unbound may come before a bound one: both need a driver
    // that reads bound columns and any column on request.
    SQLUINTEGER extensions = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))
        || !(extensions & SQL_GD_BOUND) || !(extensions & SQL_GD_ANY_COLUMN))
        return;
    // The server's whole-number columns hold nothing else, so they come as
    // numbers, which the driver hands without making text of them; the
    // file's may hold any value, whose text is kept as the driver gives it.
    char dbms[32] = {0};
    const bool typed = SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DBMS_NAME, dbms, sizeof dbms, nullptr))
                       && qstrnicmp(dbms, "PostgreSQL", 10) == 0;
    const bool utf8 = handsUtf8(dbc);
    m_bindings.assign(m_columns, Binding());
    for (int i = 0; i < m_columns; ++i) {
        const SQLSMALLINT type = m_types.at(i);
        const SQLULEN size = m_sizes.at(i);
        Binding &b = m_bindings[i];
        if (typed && isWholeNumberType(type)) {
            b.cType = SQL_C_SBIGINT;
            b.bytes = qsizetype(sizeof(qint64));
        } else if (isNumber(type)) {
            // Room for every digit, a sign, a point and an exponent.
            b.cType = SQL_C_CHAR;
            b.bytes = qsizetype(std::max<SQLULEN>(size, 48) + 16);
        } else if (isShortText(type) && size > 0 && size <= WidestBoundText && utf8) {
            // Up to four bytes a character.
            b.cType = SQL_C_CHAR;
            b.bytes = qsizetype(4 * std::max<SQLULEN>(size, 32) + 1);
        } else if (isShortText(type) && size > 0 && size <= WidestBoundText) {
            // A character beyond the first plane takes two units; the
            // declared width counts it once.
            b.cType = SQL_C_WCHAR;
            b.bytes = qsizetype(2 * std::max<SQLULEN>(size, 32) + 1) * qsizetype(sizeof(SQLWCHAR));
        }
    }
    // Several rows at a time when every column is bound and the driver can
    // position on one of them to read a value that outgrew its binding.
    bool allBound = m_columns > 0;
    for (const Binding &b : m_bindings)
        allBound = allBound && b.bytes > 0;
    if (allBound && (extensions & SQL_GD_BLOCK)
        && SQL_SUCCEEDED(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0))
        && SQL_SUCCEEDED(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                                        reinterpret_cast<SQLPOINTER>(SQLULEN(RowsPerFetch)), 0))) {
        m_rowset = RowsPerFetch;
        m_rowStatus.assign(size_t(m_rowset), SQL_ROW_NOROW);
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &m_fetchedRows, 0))
            || !SQL_SUCCEEDED(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_STATUS_PTR, m_rowStatus.data(), 0))) {
            SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
            m_rowset = 1;
        }
    }
    qsizetype total = 0;
    for (Binding &b : m_bindings) {
        if (b.bytes == 0)
            continue;
        b.offset = total;
        total += (b.bytes * m_rowset + 7) / 8 * 8;
    }
    m_fetched.assign(size_t(total), 0);
    m_fetchedLengths.assign(size_t(m_columns) * size_t(m_rowset), SQL_NULL_DATA);
    for (int i = 0; i < m_columns; ++i) {
        Binding &b = m_bindings[i];
        if (b.bytes == 0)
            continue;
        if (!SQL_SUCCEEDED(SQLBindCol(m_stmt, SQLUSMALLINT(i + 1), b.cType, m_fetched.data() + b.offset,
                                      SQLLEN(b.bytes),
                                      reinterpret_cast<SQLLEN *>(&m_fetchedLengths[size_t(i) * size_t(m_rowset)])))) {
            // Read by request, as an unbound column: one row at a time then.
            SQLBindCol(m_stmt, SQLUSMALLINT(i + 1), b.cType, nullptr, 0, nullptr);
            b = Binding();
            if (m_rowset > 1) {
                SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
                m_rowset = 1;
                for (int k = 0; k < i; ++k)
                    SQLBindCol(m_stmt, SQLUSMALLINT(k + 1), m_bindings[k].cType, nullptr, 0, nullptr);
                m_bindings.assign(m_columns, Binding());
                return;
            }
        }
    }
}

bool RowReader::next()
{
    if (!m_stmt || hasError())
        return false;
    if (m_rowset > 1 && m_row + 1 < int(m_fetchedRows)) {
        ++m_row;
    } else {
        m_row = 0;
        const SQLRETURN rc = SQLFetch(m_stmt);
        if (rc == SQL_NO_DATA)
            return false;
        if (!SQL_SUCCEEDED(rc)) {
            fail(QStringLiteral("Reading the rows failed:"));
            return false;
        }
        if (m_rowset > 1 && m_fetchedRows == 0)
            return false;
    }
    if (m_rowset > 1 && m_rowStatus[size_t(m_row)] == SQL_ROW_ERROR) {
        fail(QStringLiteral("Reading the rows failed:"));
        return false;
    }
    return true;
}

bool RowReader::appendFetched(int column, QString &out, bool *done) const
{
    *done = false;
    if (column < 0 || size_t(column) >= m_bindings.size() || m_bindings[column].bytes == 0)
        return false;
    const Binding &b = m_bindings[column];
    const SQLLEN length = m_fetchedLengths[size_t(column) * size_t(m_rowset) + size_t(m_row)];
    if (length == SQL_NULL_DATA) {
        *done = true;
        return false;
    }
    const char *data = m_fetched.data() + b.offset + b.bytes * m_row;
    if (b.cType == SQL_C_SBIGINT) {
        qint64 n;
        std::memcpy(&n, data, sizeof n);
        appendNumber(out, n);
        *done = true;
        return true;
    }
    // Longer than its binding (or of a length the driver did not tell):
    // read again by request.
    const SQLLEN terminator = b.cType == SQL_C_WCHAR ? SQLLEN(sizeof(SQLWCHAR)) : 1;
    if (length < 0 || length > SQLLEN(b.bytes) - terminator)
        return false;
    if (b.cType == SQL_C_WCHAR) {
        out.append(reinterpret_cast<const QChar *>(data), qsizetype(length / SQLLEN(sizeof(SQLWCHAR))));
    } else if (!appendNarrow(out, data, qsizetype(length))) {
        // Not UTF-8: the driver's own conversion decides, as for any other
        // value it is asked for.
        return false;
    }
    *done = true;
    return true;
}

bool RowReader::appendCell(int column, QString &out)
{
    bool done = false;
    const bool any = appendFetched(column, out, &done);
    return done ? any : getData(column, out);
}

bool RowReader::getData(int column, QString &out)
{
    // Of several rows fetched together, the driver reads from the one it
    // is positioned on.
    if (m_rowset > 1
        && !SQL_SUCCEEDED(SQLSetPos(m_stmt, SQLSETPOSIROW(m_row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE))) {
        fail(QStringLiteral("Reading a value failed:"));
        return false;
    }
    // The driver converts the whole value again on every call, so a value
    // longer than the first chunk is read in one more call into room for all
    // of the rest: two conversions whatever the length, never one per chunk.
    constexpr SQLLEN Chunk = 512;
    SQLWCHAR first[Chunk];
    SQLWCHAR *buffer = first;
    SQLLEN room = Chunk; // characters, the terminating zero included
    qsizetype at = -1;   // where the buffer lies inside `out`, once it does
    bool any = false;
    for (;;) {
        SQLLEN indicator = 0;
        ++m_dataCalls;
        const SQLRETURN rc = SQLGetData(m_stmt, SQLUSMALLINT(column + 1), SQL_C_WCHAR, buffer,
                                        room * SQLLEN(sizeof(SQLWCHAR)), &indicator);
        if (rc == SQL_NO_DATA) {
            if (at >= 0)
                out.truncate(at);
            return any;
        }
        if (!SQL_SUCCEEDED(rc)) {
            if (at >= 0)
                out.truncate(at);
            fail(QStringLiteral("Reading a value failed:"));
            return false;
        }
        if (indicator == SQL_NULL_DATA)
            return false;
        // The buffer holds what fits less its terminating zero; the
        // indicator tells what was left before this call, when known.
        const SQLLEN capacity = room - 1;
        SQLLEN chars = indicator == SQL_NO_TOTAL ? capacity : indicator / SQLLEN(sizeof(SQLWCHAR));
        if (chars > capacity)
            chars = capacity;
        if (at >= 0)
            out.truncate(at + chars);
        else
            out.append(reinterpret_cast<const QChar *>(buffer), chars);
        any = true;
        if (rc == SQL_SUCCESS)
            return true;
        // More follows: read it straight into `out`, all of it when the
        // length is known, else twice the last room.
        room = indicator == SQL_NO_TOTAL ? 2 * room : indicator / SQLLEN(sizeof(SQLWCHAR)) - chars + 1;
        at = out.size();
        const qsizetype needed = at + qsizetype(room);
        if (out.capacity() < needed)
            out.reserve(std::max(needed, 2 * out.capacity()));
        out.resize(needed);
        buffer = reinterpret_cast<SQLWCHAR *>(out.data() + at);
    }
}

QString RowReader::cell(int column)
{
    QString s;
    appendCell(column, s);
    return s;
}

QSqlError RowReader::sqlError() const
{
    if (m_error.isEmpty())
        return QSqlError();
    return QSqlError(m_databaseText.isEmpty() ? m_error : m_databaseText, m_error, QSqlError::StatementError,
                     m_native);
}

QVariant RowReader::value(int column)
{
    QString text;
    if (!appendCell(column, text))
        return QVariant();
    switch (m_types.value(column)) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT: {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant(text);
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        return ok ? QVariant(d) : QVariant(text);
    }
    default:
        return text;
    }
}

QSqlRecord RowReader::record()
{
    QSqlRecord r;
    for (int i = 0; i < m_columns; ++i) {
        const QVariant v = value(i);
        QSqlField f(m_names.value(i), v.metaType());
        f.setValue(v);
        r.append(f);
    }
    return r;
}

} // namespace mercanta
