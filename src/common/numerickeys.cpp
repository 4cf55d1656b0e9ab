#include "common/numerickeys.h"

namespace mercanta {

QChar numericKeyFilter(QChar typed, const QString &text)
{
    constexpr char16_t backspace = 8;
    if (typed.unicode() == backspace)
        return typed;
    // Only ASCII digits: other scripts' digits would not convert later.
    if (typed.unicode() >= u'0' && typed.unicode() <= u'9')
        return typed;
    if (typed == QLatin1Char('.') && !text.contains(QLatin1Char('.')))
        return typed;
    return QChar();
}

} // namespace mercanta
