#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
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

    // The company name when the database holds rows of exactly one named
    // company; empty when it holds none, several, or could not be read.
    static QString onlyName(const QSqlDatabase &db);

    // Gives the first row without a company name this name, when no row has
    // it yet (the details an unnamed company kept stay its own); false when
    // nothing was renamed.
    static bool adoptUnnamed(const QSqlDatabase &db, const QString &companyName);

    // The counter column of a transaction type: 1 "NEXTINVOICE", -1 "NEXTCREDIT",
    // 0 "NEXTORDER"; empty for any other code.
    static QString counterColumn(qint32 trxType);

    // Document numbers run from 1 to this; a counter holds the next one.
    static constexpr qint32 LastNumber = 2147483647;

    // A counter as stored: a number from 1 to LastNumber; empty (NULL: never
    // set, so numbering starts at 1 while no document of the type is stored);
    // or anything else (empty text, 0, negative, a fraction, text, past 32
    // bits), which numbers nothing.
    struct Counter {
        enum class State { Number, Unset, Invalid };
        State state = State::Unset;
        qint32 next = 1;    // the number the next document receives (1 unless Number)
        QString storedText; // what an invalid counter holds, for the message
    };
    // The counter of the type in the row with this ID; nullopt when the row
    // is not there, the type is unknown or the read failed (error set).
    static std::optional<Counter> readCounter(const QSqlDatabase &db, qint64 rowId, qint32 trxType,
                                              QSqlError *error = nullptr);
    // How a stored counter value reads (best given as text: see readCounter).
    static Counter counterOf(const QVariant &stored);

    // The next number of the type in the company's row; nullopt when there is
    // no row, the type is unknown or the read failed. A counter that is empty
    // or invalid shows as 1 here; a save refuses the invalid one (readCounter).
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
