#include "data/money.h"

#include "data/variants.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace mercanta {

namespace {

// Divides with rounding half to even; den > 0.
std::int64_t divRoundHalfEven(std::int64_t num, std::int64_t den)
{
    std::int64_t q = num / den;
    std::int64_t r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    const std::int64_t twice = 2 * r;
    if (twice > den || (twice == den && (q % 2 != 0)))
        ++q;
    return q;
}

} // namespace

namespace {

// Fixed point from the decimal digits before and after the point: four
// decimals kept, the fifth decides, the rest break ties.
std::optional<Money> fromDigits(bool negative, QStringView whole, QStringView fraction)
{
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / (10 * Money::Scale);
    std::int64_t integer = 0;
    for (const QChar c : whole) {
        integer = integer * 10 + c.digitValue();
        if (integer > limit)
            return std::nullopt;
    }
    std::int64_t frac = 0;
    int roundDigit = 0;
    bool restNonZero = false;
    for (qsizetype i = 0; i < fraction.size(); ++i) {
        const int d = fraction[i].digitValue();
        if (i < 4)
            frac = frac * 10 + d;
        else if (i == 4)
            roundDigit = d;
        else if (d != 0)
            restNonZero = true;
    }
    for (qsizetype i = fraction.size(); i < 4; ++i)
        frac *= 10;
    std::int64_t units = integer * Money::Scale + frac;
    if (roundDigit > 5 || (roundDigit == 5 && (restNonZero || units % 2 != 0)))
        ++units;
    return Money::fromUnits(negative ? -units : units);
}

} // namespace

std::optional<Money> Money::parse(const QString &input)
{
    const QString text = input.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // The mantissa's digits without the point, and how many stand before it.
    QString digits;
    qsizetype before = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
            if (!point)
                ++before;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.isEmpty())
        return std::nullopt;
    // An exponent, as the shortest text of a double has it ("1e-05"), moves
    // the point; it is read as text, so no value is too small or too large.
    qint64 exponent = 0;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
            expNegative = text[i] == QLatin1Char('-');
            ++i;
        }
        bool expDigit = false;
        for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
            expDigit = true;
            if (exponent < 1000000)
                exponent = exponent * 10 + text[i].digitValue();
        }
        if (!expDigit)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;

    // Leading zeros say nothing; without other digits the amount is zero.
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == QLatin1Char('0'))
        ++lead;
    if (lead == digits.size())
        return fromUnits(0);
    digits.remove(0, lead);
    const qint64 wholeDigits = qint64(before) - lead + exponent;
    if (wholeDigits > 19)
        return std::nullopt;
    if (wholeDigits < -4) // below half of the fourth decimal
        return fromUnits(0);
    if (wholeDigits <= 0)
        return fromDigits(negative, {}, QString(int(-wholeDigits), QLatin1Char('0')) + digits);
    if (wholeDigits >= digits.size())
        return fromDigits(negative, digits + QString(int(wholeDigits - digits.size()), QLatin1Char('0')), {});
    return fromDigits(negative, QStringView(digits).left(wholeDigits), QStringView(digits).mid(wholeDigits));
}

std::optional<Money> Money::fromDouble(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 9.0e14)
        return std::nullopt;
    // parse() reads the exponent form as text and never comes back here.
    return parse(QString::number(value, 'g', 15));
}

std::optional<Money> Money::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (isWholeNumber(value))
        return fromUnits(value.toLongLong() * Scale);
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return fromDouble(value.toDouble());
    return parse(value.toString());
}

QString Money::toSqlText() const
{
    const std::int64_t a = m_units < 0 ? -m_units : m_units;
    return QStringLiteral("%1%2.%3")
        .arg(m_units < 0 ? QStringLiteral("-") : QString())
        .arg(a / Scale)
        .arg(a % Scale, 4, 10, QLatin1Char('0'));
}

QString Money::format(const QLocale &locale, int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    std::uint64_t den = 1;
    for (int i = decimals; i < 4; ++i)
        den *= 10;
    std::uint64_t step = 1;
    for (int i = 0; i < decimals; ++i)
        step *= 10;
    // Unsigned, so that the magnitude of the most negative amount fits too.
    const std::uint64_t magnitude = m_units < 0 ? 0 - std::uint64_t(m_units) : std::uint64_t(m_units);
    const std::uint64_t shown = magnitude / den + (2 * (magnitude % den) >= den ? 1 : 0);
    QString text = locale.toString(qulonglong(shown / step));
    if (decimals > 0) {
        text += locale.decimalPoint();
        text += QStringLiteral("%1").arg(qulonglong(shown % step), decimals, 10, QLatin1Char('0'));
    }
    // An amount that shows as zero shows no sign.
    return (m_units < 0 && shown != 0 ? locale.negativeSign() : QString()) + text;
}

Money Money::rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    std::int64_t den = 1;
    for (int i = decimals; i < 4; ++i)
        den *= 10;
    return fromUnits(divRoundHalfEven(m_units, den) * den);
}

} // namespace mercanta
