#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

class QLocale;

namespace mercanta {

// A currency amount: fixed point with four decimals. Every conversion into
// Money rounds to the nearest ten-thousandth, halves to even.
class Money
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { Money m; m.m_units = units; return m; }

    // Decimal text with "." as the point, an optional sign and any number of
    // decimals; nullopt when it is not a number or does not fit.
    static std::optional<Money> parse(const QString &text);
    // Through the value's shortest decimal form, so 2.675 counts as 2.675.
    static std::optional<Money> fromDouble(double value);
    // A database value: number or numeric text; null/invalid gives nullopt.
    static std::optional<Money> fromVariant(const QVariant &value);

    // The largest amount the database file keeps exactly as typed: its money
    // columns hold binary floating point, exact to four decimals for 15
    // significant digits. Larger amounts are refused before they are stored.
    static constexpr Money largestStored() { return fromUnits(999'999'999'999'900); } // 99,999,999,999.99
    constexpr bool isStorable() const
    {
        return m_units >= -largestStored().m_units && m_units <= largestStored().m_units;
    }

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    bool isZero() const { return m_units == 0; }

    // Plain decimal text with four decimals and "." ("1234.5000"), for SQL text.
    QString toSqlText() const;
    // The one way an amount is shown: "##,##0.00" (group separators as the
    // locale's options say, the locale's symbols), or another number of
    // decimals (0..4). The shown digit rounds half away from zero, as a
    // printed pattern does; the value itself is never rounded by showing it.
    QString format(const QLocale &locale, int decimals = 2) const;

    Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money operator-() const { return fromUnits(-m_units); }
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    Money operator*(std::int64_t n) const { return fromUnits(m_units * n); }
    // Rounded to a number of decimals (0..4), half to even.
    Money rounded(int decimals) const;

    auto operator<=>(const Money &) const = default;

private:
    std::int64_t m_units = 0;
};

} // namespace mercanta
