/*
 * Reads a table's columns over the raw ODBC handle behind a Qt connection and reduces their types
 * to those the program tells apart. columns() asks the driver for the catalogue rows, passes each
 * through normalise() and returns them by ordinal. enforcedTextLengths() builds on that list and
 * keeps the text limits, for the server back end only. The optional error text is left untouched
 * on success, so the caller should pass it in empty.
 */
#include "data/catalogue.h"

#include "data/datasource.h"
#include "data/dialect.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

namespace mercanta {

bool ColumnInfo::isText() const
{
    return odbcType == OdbcType::Char || odbcType == OdbcType::VarChar || odbcType == OdbcType::LongVarChar;
}

ColumnInfo Catalogue::normalise(const QString &name, int driverType, int size, const QString &typeName)
{
    ColumnInfo c{name, driverType, size, typeName};
    static const QRegularExpression money(QStringLiteral("^\\s*(NUMERIC|DECIMAL|CURRENCY|MONEY)\\s*(\\(\\s*(\\d+))?"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = money.match(typeName);
    // The declared name wins over the driver's code: NUMERIC(10,2) gives Numeric with size 10, and
    // MONEY, with no digits to capture, gives size 19. Other names keep the driver's code and size
    // at this point.
    if (m.hasMatch()) {
        c.odbcType = OdbcType::Numeric;
        c.size = m.captured(3).isEmpty() ? 19 : m.captured(3).toInt();
    }
    switch (c.odbcType) { // the ODBC 3 date codes count as the older ones
    case OdbcType::TypeDate: c.odbcType = OdbcType::Date; break;
    case OdbcType::TypeTime: c.odbcType = OdbcType::Time; break;
    case OdbcType::TypeTimestamp: c.odbcType = OdbcType::Timestamp; break;
    // ODBC's FLOAT is a double, as the server's driver names DOUBLE PRECISION.
    case OdbcType::Float: c.odbcType = OdbcType::Double; break;
    // A Unicode driver (the server's) reports its texts as wide ones.
    case SQL_WCHAR: c.odbcType = OdbcType::Char; break;
    case SQL_WVARCHAR: c.odbcType = OdbcType::VarChar; break;
    case SQL_WLONGVARCHAR: c.odbcType = OdbcType::LongVarChar; break;
    default: break;
    }
    return c;
}

QList<ColumnInfo> Catalogue::columns(const QSqlDatabase &db, const QString &table, QString *error)
{
    QList<ColumnInfo> result;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The handle is cast to an ODBC one below, so its type is checked first; another driver's
    // handle would be misread.
    if (!db.isOpen() || !handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>()) {
        if (error)
            *error = QStringLiteral("The connection is not an open ODBC connection.");
        return result;
    }
    SQLHDBC dbc = *static_cast<const SQLHDBC *>(handle.data());
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt))) {
        if (error)
            *error = QStringLiteral("The catalogue could not be read.");
        return result;
    }
    // The server keeps unquoted names in lower case, and gives them so.
    const bool server = DataSource::backendOf(db) == Backend::Server;
    const QByteArray tableName = server ? table.toLower().toUtf8() : table.toUtf8();
    SQLRETURN rc = SQLColumns(stmt, nullptr, 0, nullptr, 0,
                              reinterpret_cast<SQLCHAR *>(const_cast<char *>(tableName.constData())), SQL_NTS,
                              nullptr, 0);
    struct Row { int ordinal; ColumnInfo info; };
    QList<Row> rows;
    // rc is still the answer of SQLColumns, so a failed call reads no rows and is reported after
    // the loop.
    while (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(SQLFetch(stmt))) {
        char name[256] = {0};
        char typeName[256] = {0};
        SQLSMALLINT dataType = 0;
        SQLINTEGER size = 0;
        SQLINTEGER ordinal = 0;
        SQLLEN ind = 0;
        // The numbers are positions in the SQLColumns result: name, type code, type name, size,
        // ordinal. They are read in rising order because some drivers allow no going back.
        SQLGetData(stmt, 4, SQL_C_CHAR, name, sizeof name, &ind);
        SQLGetData(stmt, 5, SQL_C_SSHORT, &dataType, 0, &ind);
        SQLGetData(stmt, 6, SQL_C_CHAR, typeName, sizeof typeName, &ind);
        if (!SQL_SUCCEEDED(SQLGetData(stmt, 7, SQL_C_SLONG, &size, 0, &ind)) || ind == SQL_NULL_DATA)
            size = 0;
        // Without an ordinal the row takes its place of arrival, so the third row gets 3.
        if (!SQL_SUCCEEDED(SQLGetData(stmt, 17, SQL_C_SLONG, &ordinal, 0, &ind)) || ind == SQL_NULL_DATA)
            ordinal = int(rows.size()) + 1;
        QString columnName = QString::fromUtf8(name);
        if (server)
            columnName = dialect::spelledName(table, columnName);
        rows.append({int(ordinal), normalise(columnName, dataType, int(size), QString::fromUtf8(typeName))});
    }
    if (!SQL_SUCCEEDED(rc) && error)
        *error = QStringLiteral("The columns of %1 could not be read.").arg(table);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.ordinal < b.ordinal; });
    for (const Row &r : rows)
        result.append(r.info);
    return result;
}

QHash<QString, int> Catalogue::enforcedTextLengths(const QSqlDatabase &db, const QString &table, QString *error)
{
    QHash<QString, int> lengths;
    if (DataSource::backendOf(db) != Backend::Server)
        return lengths;
    // Keys are in lower case, so lookups must be too. A text column with size 0 is left out, which
    // means no known limit rather than a limit of 0.
    for (const ColumnInfo &c : columns(db, table, error)) {
        if (c.isText() && c.size > 0)
            lengths.insert(c.name.toLower(), c.size);
    }
    return lengths;
}

} // namespace mercanta
