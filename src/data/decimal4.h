#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

class QLocale;

namespace mercanta {

// A plain decimal number with four decimals, for percentages and points:
// kept exact so that a discount of 10 % is exactly a tenth.
class Decimal4
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Decimal4() = default;
    static constexpr Decimal4 fromUnits(std::int64_t units) { Decimal4 d; d.m_units = units; return d; }
    static constexpr Decimal4 whole(std::int64_t n) { return fromUnits(n * Scale); }

    // Decimal text with "."; nullopt when it is not a number.
    static std::optional<Decimal4> parse(const QString &text);
    // A database value; null gives nullopt.
    static std::optional<Decimal4> fromVariant(const QVariant &value);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    bool isZero() const { return m_units == 0; }
    // Shortest text: "10", "12.5", "0.25".
    QString toText() const;
    // With exactly two decimals in the locale's symbols.
    QString format(const QLocale &locale) const;

    Decimal4 operator*(std::int64_t n) const { return fromUnits(m_units * n); }
    auto operator<=>(const Decimal4 &) const = default;

private:
    std::int64_t m_units = 0;
};

} // namespace mercanta
