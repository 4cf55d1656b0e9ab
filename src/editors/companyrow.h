#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

namespace mercanta {

// The company's own SYSTEMINFO row: the one whose CompanyName is the company
// name in use (the lowest ID, should a file hold several). Its details, tax
// settings and document counters are read from and written to this row
// alone, whatever row happens to have ID 1.
class CompanyRow
{
public:
    // The row's ID; nullopt when there is none or the read failed (error set).
    static std::optional<qint64> find(const QSqlDatabase &db, const QString &companyName, QSqlError *error = nullptr);

    // Gives the first row without a company name this name, when no row has
    // it yet (the details an unnamed company kept stay its own); false when
    // nothing was renamed.
    static bool adoptUnnamed(const QSqlDatabase &db, const QString &companyName);

    // The counter column of a transaction type: 1 "NEXTINVOICE", -1 "NEXTCREDIT",
    // 0 "NEXTORDER"; empty for any other code.
    static QString counterColumn(qint32 trxType);
    // The next number of the type in the company's row; nullopt when there is
    // no row, the type is unknown or the read failed. An empty counter, or one
    // that is not a whole number, counts as 1, the first number.
    static std::optional<qint32> nextNumber(const QSqlDatabase &db, const QString &companyName, qint32 trxType,
                                            QSqlError *error = nullptr);
    // The same from the row with this ID, found beforehand.
    static std::optional<qint32> nextNumber(const QSqlDatabase &db, qint64 rowId, qint32 trxType,
                                            QSqlError *error = nullptr);
    // Stores the type's next number in the row with this ID, on the caller's
    // connection (inside its database transaction, if one is open), and
    // records the row as changed; false when the row is gone or the database
    // refused.
    static bool storeNextNumber(const QSqlDatabase &db, qint64 rowId, qint32 trxType, qint32 next,
                                QSqlError *error = nullptr);
};

} // namespace mercanta
