#include "data/catalogue.h"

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
    if (m.hasMatch()) {
        c.odbcType = OdbcType::Numeric;
        c.size = m.captured(3).isEmpty() ? 19 : m.captured(3).toInt();
    }
    switch (c.odbcType) { // the ODBC 3 date codes count as the older ones
    case OdbcType::TypeDate: c.odbcType = OdbcType::Date; break;
    case OdbcType::TypeTime: c.odbcType = OdbcType::Time; break;
    case OdbcType::TypeTimestamp: c.odbcType = OdbcType::Timestamp; break;
    default: break;
    }
    return c;
}

QList<ColumnInfo> Catalogue::columns(const QSqlDatabase &db, const QString &table, QString *error)
{
    QList<ColumnInfo> result;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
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
    const QByteArray tableName = table.toUtf8();
    SQLRETURN rc = SQLColumns(stmt, nullptr, 0, nullptr, 0,
                              reinterpret_cast<SQLCHAR *>(const_cast<char *>(tableName.constData())), SQL_NTS,
                              nullptr, 0);
    struct Row { int ordinal; ColumnInfo info; };
    QList<Row> rows;
    while (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(SQLFetch(stmt))) {
        char name[256] = {0};
        char typeName[256] = {0};
        SQLSMALLINT dataType = 0;
        SQLINTEGER size = 0;
        SQLINTEGER ordinal = 0;
        SQLLEN ind = 0;
        SQLGetData(stmt, 4, SQL_C_CHAR, name, sizeof name, &ind);
        SQLGetData(stmt, 5, SQL_C_SSHORT, &dataType, 0, &ind);
        SQLGetData(stmt, 6, SQL_C_CHAR, typeName, sizeof typeName, &ind);
        if (!SQL_SUCCEEDED(SQLGetData(stmt, 7, SQL_C_SLONG, &size, 0, &ind)) || ind == SQL_NULL_DATA)
            size = 0;
        if (!SQL_SUCCEEDED(SQLGetData(stmt, 17, SQL_C_SLONG, &ordinal, 0, &ind)) || ind == SQL_NULL_DATA)
            ordinal = int(rows.size()) + 1;
        rows.append({int(ordinal),
                     normalise(QString::fromUtf8(name), dataType, int(size), QString::fromUtf8(typeName))});
    }
    if (!SQL_SUCCEEDED(rc) && error)
        *error = QStringLiteral("The columns of %1 could not be read.").arg(table);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.ordinal < b.ordinal; });
    for (const Row &r : rows)
        result.append(r.info);
    return result;
}

} // namespace mercanta
