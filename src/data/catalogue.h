#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace mercanta {

// ODBC SQL data type codes as the catalogue reports them.
namespace OdbcType {
constexpr int Char = 1, Numeric = 2, Decimal = 3, Integer = 4, SmallInt = 5, Float = 6, Real = 7, Double = 8,
              Date = 9, Time = 10, Timestamp = 11, VarChar = 12, LongVarChar = -1, Binary = -2, VarBinary = -3,
              LongVarBinary = -4, BigInt = -5, TinyInt = -6, Bit = -7, TypeDate = 91, TypeTime = 92,
              TypeTimestamp = 93;
}

struct ColumnInfo {
    QString name;
    int odbcType = 0;  // as the program treats it: money columns are Numeric
    int size = 0;      // column size; for text its maximum length
    QString typeName;  // the database's own type name
    bool isMoney() const { return odbcType == OdbcType::Numeric || odbcType == OdbcType::Decimal; }
    bool isText() const;
};

// A table's column definitions, in definition order, from the data source's
// catalogue. Money is declared NUMERIC/DECIMAL, which the SQLite driver
// reports as a floating type; the declared type name puts it right.
class Catalogue
{
public:
    static QList<ColumnInfo> columns(const QSqlDatabase &db, const QString &table, QString *error = nullptr);
    // The longest text each column takes, where the back end refuses a longer
    // one (the server); empty where declared lengths are not enforced (the file).
    static QHash<QString, int> enforcedTextLengths(const QSqlDatabase &db, const QString &table,
                                                   QString *error = nullptr);
    // Maps what the driver reported to the type the program works with.
    static ColumnInfo normalise(const QString &name, int driverType, int size, const QString &typeName);
};

} // namespace mercanta
