#include "csv/csvnumbers.h"

#include <cmath>
#include <limits>

namespace mercanta {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool startsWithDigitOrPoint(const QString &s)
{
    return !s.isEmpty() && (isAsciiDigit(s.front()) || s.front() == QLatin1Char('.'));
}

// Money::toSqlText of an amount that is not negative.
QString sqlText(std::int64_t units)
{
    char buffer[32];
    char *end = buffer + sizeof buffer;
    char *p = end;
    std::int64_t fraction = units % Money::Scale;
    for (int i = 0; i < 4; ++i, fraction /= 10)
        *--p = char('0' + fraction % 10);
    *--p = '.';
    std::int64_t whole = units / Money::Scale;
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    return QString::fromLatin1(p, end - p);
}

} // namespace

// The sheet's reading (fieldtext::normalised) takes a text of digits and at
// most one "." as it stands unless the locale's signs begin with a digit or
// a point (a text would then begin with a sign), its decimal point is a
// longer text beginning with a point, or its group separator begins with a
// digit or a point (a "." would then separate groups, and the file's check
// of group separators would look at the text).
CsvNumberReader::CsvNumberReader(const QLocale &locale)
{
    const QString minus = locale.negativeSign();
    const QString point = locale.decimalPoint();
    m_plainReading = !minus.isEmpty() && !startsWithDigitOrPoint(minus)
                     && !startsWithDigitOrPoint(locale.positiveSign())
                     && (point == QLatin1String(".") || !point.startsWith(QLatin1Char('.')))
                     && !startsWithDigitOrPoint(locale.groupSeparator());
}

std::optional<CsvNumber> CsvNumberReader::readPlain(const QString &text, FieldKind kind) const
{
    if (!m_plainReading || text.isEmpty() || text.size() > 24)
        return std::nullopt;
    qsizetype point = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            if (point >= 0)
                return std::nullopt;
            point = i;
        } else if (!isAsciiDigit(c)) {
            return std::nullopt;
        }
    }
    const qsizetype wholeDigits = point < 0 ? text.size() : point;
    const qsizetype fractionDigits = point < 0 ? 0 : text.size() - point - 1;
    if (wholeDigits + fractionDigits == 0)
        return std::nullopt;
    CsvNumber n;
    switch (kind) {
    case FieldKind::Money: {
        // More decimals round, and more whole digits may not fit: the
        // sheet's reading decides those.
        if (fractionDigits > 4 || wholeDigits > 14)
            return std::nullopt;
        std::int64_t units = 0;
        for (qsizetype i = 0; i < wholeDigits; ++i)
            units = units * 10 + text[i].unicode() - '0';
        std::int64_t fraction = 0;
        for (qsizetype i = 0; i < 4; ++i)
            fraction = fraction * 10 + (i < fractionDigits ? text[point + 1 + i].unicode() - '0' : 0);
        units = units * Money::Scale + fraction;
        const Money amount = Money::fromUnits(units);
        if (!amount.isStorable())
            return std::nullopt;
        n.parsed.value = sqlText(units);
        n.amount = amount;
        return n;
    }
    case FieldKind::Whole:
    case FieldKind::Units: {
        if (point >= 0 || wholeDigits > 9)
            return std::nullopt;
        int whole = 0;
        for (qsizetype i = 0; i < wholeDigits; ++i)
            whole = whole * 10 + text[i].unicode() - '0';
        if (kind == FieldKind::Units && whole > std::numeric_limits<qint16>::max())
            return std::nullopt;
        n.parsed.value = whole;
        return n;
    }
    case FieldKind::Number: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        n.parsed.value = d;
        return n;
    }
    default:
        return std::nullopt;
    }
}

std::optional<Money> CsvNumberReader::amountOf(const fieldtext::Parsed &parsed)
{
    if (parsed.problem != fieldtext::Problem::None)
        return std::nullopt;
    return Money::fromVariant(parsed.value);
}

// A stored amount is read back through its shortest decimal text (fifteen
// digits), then rounded to four decimals. The nearest double to a storable
// amount, which has at most fifteen digits, gives that very amount back that
// way; so when the stored double is that double the two are the same. Below
// ten billion the reading moves a double by less than a ten-thousandth, so a
// double a thousandth or more away is another amount. Any other stored value
// takes the full comparison.
bool sameStoredAmount(const QVariant &stored, Money amount)
{
    if (stored.typeId() == QMetaType::Double) {
        const double d = stored.toDouble();
        const double a = amount.toDouble();
        if (d == a)
            return true;
        if (std::fabs(d) < 1e10 && std::fabs(d - a) >= 1e-3)
            return false;
    }
    return Money::fromVariant(stored).value_or(Money()) == amount;
}

} // namespace mercanta
