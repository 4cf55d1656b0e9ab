#pragma once

#include <QString>

namespace mercanta::sql {

// A text value as a quoted SQL literal, every apostrophe doubled.
inline QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// The inside of a literal (apostrophes doubled, no quotes), for texts that
// are assembled around it.
inline QString escaped(const QString &text)
{
    return QString(text).replace(QLatin1Char('\''), QLatin1String("''"));
}

} // namespace mercanta::sql
