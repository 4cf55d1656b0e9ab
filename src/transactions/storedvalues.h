#pragma once

#include "data/decimal4.h"
#include "data/money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace mercanta {

// What a stored TRXSTATUS means. Only 0 and 1 are ever written; an empty
// value is the column's default, 0. Anything else came from another tool,
// and whether its stock was posted cannot be known.
enum class StoredStatus { Open, Processed, Unknown };
StoredStatus storedStatusOf(const QVariant &stored);

// Reads the values of one stored row strictly, as the reader hands them
// (whole number, floating point, or the stored text when it is neither): a
// value that is not what its column must hold is never taken as 0 or cut to
// what it begins with, but named in problems(), so that nobody computes with it.
class StoredValues
{
public:
    // `where` names the row in each problem ("Invoice 12", "Line 2 (product 100)").
    explicit StoredValues(QString where) : m_where(std::move(where)) {}

    // An empty value gives ifEmpty; what is not a whole number in range is a problem.
    int whole(const QVariant &stored, const QString &what, int ifEmpty = 0, qint64 low = INT_MIN,
              qint64 high = INT_MAX);
    bool flag(const QVariant &stored, const QString &what);
    // An empty amount is 0; so is an unreadable one, which is a problem.
    Money money(const QVariant &stored, const QString &what);
    Decimal4 decimal(const QVariant &stored, const QString &what);
    // A day, perhaps with a time of day after it; empty gives no date (a
    // header stored before its date was chosen), which is no problem.
    QDate date(const QVariant &stored, const QString &what);

    // The last value read was not what its column must hold.
    bool lastUnreadable() const { return m_lastUnreadable; }
    // A stored value as text, for showing it as it is.
    static QString text(const QVariant &stored);

    void add(const QString &problem) { m_problems << m_where + QStringLiteral(": ") + problem; }
    const QStringList &problems() const { return m_problems; }

private:
    void unreadable(const QVariant &stored, const QString &what, const QString &expected);

    QString m_where;
    QStringList m_problems;
    bool m_lastUnreadable = false;
};

} // namespace mercanta
