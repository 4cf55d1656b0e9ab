/*
 * Turns the cells of a stored row into typed values and notes what does not fit. Each typed reader
 * first clears m_lastUnreadable, returns its default for an empty cell, then converts; a value
 * that fails goes to unreadable(), which sets the flag and adds a sentence to the problems. The
 * reader still returns a default then, so a caller must look at lastUnreadable() or problems()
 * before relying on the result.
 */
#include "transactions/storedvalues.h"

#include "data/variants.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace mercanta {

namespace {

// The value as stored, short enough for a message.
QString shown(const QVariant &stored)
{
    // Text longer than 30 characters is cut to 29 plus an ellipsis, so 30 is the most that is
    // quoted.
    QString text = StoredValues::text(stored);
    if (text.size() > 30)
        text = text.left(29) + QChar(0x2026);
    return QLatin1Char('"') + text + QLatin1Char('"');
}

std::optional<qint64> wholeNumber(const QVariant &stored)
{
    if (isWholeNumber(stored))
        return stored.toLongLong();
    if (stored.typeId() == QMetaType::Double) {
        const double d = stored.toDouble();
        // A double counts when it holds an exact integer: 12.0 gives 12, 12.5 gives nothing. Below
        // 9.0e15 a double still represents every integer, and the cast cannot overflow.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return qint64(d);
        return std::nullopt;
    }
    // With at most 18 digits the conversion below cannot overflow 64 bits. Text such as "12 pcs"
    // gives no number rather than 12.
    static const QRegularExpression integer(QStringLiteral("^\\s*[-+]?\\d{1,18}\\s*$"));
    const QString text = stored.toString();
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toLongLong();
}

// Whether the stored value is a number at all, however large.
bool isNumber(const QVariant &stored)
{
    if (isWholeNumber(stored) || stored.typeId() == QMetaType::Double)
        return true;
    bool ok = false;
    stored.toString().trimmed().toDouble(&ok);
    return ok;
}

} // namespace

QString StoredValues::text(const QVariant &stored)
{
    // Fifteen digits keep binary rounding out of the text: the sum of 0.1 and 0.2 reads 0.3, not
    // 0.30000000000000004.
    return stored.typeId() == QMetaType::Double ? QString::number(stored.toDouble(), 'g', 15) : stored.toString();
}

StoredStatus storedStatusOf(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return StoredStatus::Open;
    const auto n = wholeNumber(stored);
    if (!n)
        return StoredStatus::Unknown;
    switch (*n) {
    case 0: return StoredStatus::Open;
    case 1: return StoredStatus::Processed;
    default: return StoredStatus::Unknown;
    }
}

void StoredValues::unreadable(const QVariant &stored, const QString &what, const QString &expected)
{
    m_lastUnreadable = true;
    // One arg() call fills the three places together, so a "%3" inside the stored text is not
    // taken for a placeholder.
    add(QStringLiteral("the %1 is stored as %2, which is not %3.").arg(what, shown(stored), expected));
}

int StoredValues::whole(const QVariant &stored, const QString &what, int ifEmpty, qint64 low, qint64 high)
{
    m_lastUnreadable = false;
    if (!stored.isValid() || stored.isNull())
        return ifEmpty;
    const auto n = wholeNumber(stored);
    if (!n) {
        unreadable(stored, what, QStringLiteral("a whole number"));
        return ifEmpty;
    }
    if (*n < low || *n > high) {
        unreadable(stored, what,
                   QStringLiteral("a whole number from %1 to %2").arg(QLocale().toString(low), QLocale().toString(high)));
        return ifEmpty;
    }
    // The cast keeps the value as long as low and high lie within int, as the default range does.
    return int(*n);
}

bool StoredValues::flag(const QVariant &stored, const QString &what)
{
    m_lastUnreadable = false;
    if (!stored.isValid() || stored.isNull())
        return false;
    const auto n = wholeNumber(stored);
    if (!n) {
        unreadable(stored, what, QStringLiteral("yes (1) or no (0)"));
        return false;
    }
    return *n != 0;
}

Money StoredValues::money(const QVariant &stored, const QString &what)
{
    m_lastUnreadable = false;
    if (!stored.isValid() || stored.isNull())
        return Money();
    const auto m = Money::fromVariant(stored);
    if (m && m->isStorable())
        return *m;
    // A number that was refused is answered with the limit, other text just with what was
    // expected.
    unreadable(stored, what,
               isNumber(stored) ? QStringLiteral("an amount of at most %1").arg(Money::largestStored().format(QLocale()))
                                : QStringLiteral("an amount"));
    return Money();
}

Decimal4 StoredValues::decimal(const QVariant &stored, const QString &what)
{
    m_lastUnreadable = false;
    if (!stored.isValid() || stored.isNull())
        return Decimal4();
    const auto m = Money::fromVariant(stored);
    // Read through Money so that the same storable limit applies; its units are then taken over
    // unchanged.
    if (m && m->isStorable())
        return Decimal4::fromUnits(m->units());
    unreadable(stored, what,
               isNumber(stored) ? QStringLiteral("a number of at most %1").arg(Money::largestStored().format(QLocale()))
                                : QStringLiteral("a number"));
    return Decimal4();
}

QDate StoredValues::date(const QVariant &stored, const QString &what)
{
    m_lastUnreadable = false;
    if (!stored.isValid() || stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QDate || stored.typeId() == QMetaType::QDateTime) {
        if (stored.toDate().isValid())
            return stored.toDate();
    } else {
        // A day as the program writes it, perhaps with a time of day after it.
        static const QRegularExpression day(QStringLiteral("^\\s*(\\d{4}-\\d{2}-\\d{2})([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?\\s*$"));
        const QRegularExpressionMatch m = day.match(stored.toString());
        // The pattern checks the shape, fromString the calendar: 2023-02-30 matches the pattern
        // but is no day.
        const QDate d = m.hasMatch() ? QDate::fromString(m.captured(1), Qt::ISODate) : QDate();
        if (d.isValid())
            return d;
    }
    unreadable(stored, what, QStringLiteral("a date"));
    return {};
}

} // namespace mercanta
