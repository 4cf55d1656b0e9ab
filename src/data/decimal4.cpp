/*
 * Reads and prints Decimal4 by way of Money, whose units are taken over unchanged in both
 * directions, so the two types share one reading and one formatting.
 */
#include "data/decimal4.h"

#include "data/money.h"

#include <QLocale>

namespace mercanta {

std::optional<Decimal4> Decimal4::parse(const QString &text)
{
    // The same four-decimal, half-even reading as amounts.
    const auto m = Money::parse(text);
    if (!m)
        return std::nullopt;
    return fromUnits(m->units());
}

std::optional<Decimal4> Decimal4::fromVariant(const QVariant &value)
{
    const auto m = Money::fromVariant(value);
    if (!m)
        return std::nullopt;
    return fromUnits(m->units());
}

QString Decimal4::toText() const
{
    QString s = Money::fromUnits(m_units).toSqlText();
    // Needs the decimal point in the text to stop at: "10.0000" shrinks to "10." and then to "10",
    // so the zero of the ten survives.
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QString Decimal4::format(const QLocale &locale) const
{
    return Money::fromUnits(m_units).format(locale);
}

} // namespace mercanta
