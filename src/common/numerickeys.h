#pragma once

#include <QChar>
#include <QString>

namespace mercanta {

// Key filter of the numeric fields: lets through the digits, one point "."
// (only while the text has none) and backspace. Anything else, minus sign,
// blank, comma and control characters included, gives the null character,
// meaning the key is swallowed.
QChar numericKeyFilter(QChar typed, const QString &text);

} // namespace mercanta
