#include "data/money.h"

#include "data/variants.h"

#include <QLocale>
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

std::optional<Money> Money::parse(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    // Exponent forms come from doubles; let the double path handle them.
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return fromDouble(d);
    }
    std::int64_t whole = 0;
    bool anyDigit = false;
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / (10 * Scale);
    for (; i < text.size() && text[i].isDigit(); ++i) {
        whole = whole * 10 + text[i].digitValue();
        anyDigit = true;
        if (whole > limit)
            return std::nullopt;
    }
    // Fraction digits: four kept, the fifth decides, the rest break ties.
    std::int64_t frac = 0;
    int fracDigits = 0;
    int roundDigit = -1;
    bool restNonZero = false;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        for (; i < text.size() && text[i].isDigit(); ++i) {
            anyDigit = true;
            const int d = text[i].digitValue();
            if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (roundDigit < 0) {
                roundDigit = d;
            } else if (d != 0) {
                restNonZero = true;
            }
        }
    }
    if (i != text.size() || !anyDigit)
        return std::nullopt;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    std::int64_t units = whole * Scale + frac;
    if (roundDigit > 5 || (roundDigit == 5 && (restNonZero || units % 2 != 0)))
        ++units;
    return fromUnits(negative ? -units : units);
}

std::optional<Money> Money::fromDouble(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 9.0e14)
        return std::nullopt;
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

QString Money::format(const QLocale &locale) const
{
    const std::int64_t cents = divRoundHalfEven(m_units, 100);
    const std::int64_t a = cents < 0 ? -cents : cents;
    QString whole = locale.toString(qlonglong(a / 100));
    const QString frac = QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return (cents < 0 ? locale.negativeSign() : QString()) + whole + locale.decimalPoint() + frac;
}

Money Money::scaled(double factor) const
{
    const long double exact = static_cast<long double>(m_units) * factor;
    const auto r = std::nearbyint(static_cast<double>(exact)); // default mode: ties to even
    return fromUnits(static_cast<std::int64_t>(r));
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
