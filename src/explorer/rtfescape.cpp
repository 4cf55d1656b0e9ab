/*
 * Converts a plain string to RTF text in one pass over its UTF-16 units.
 */
#include "explorer/rtfescape.h"

namespace mercanta::rtf {

QString escaped(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        switch (c) {
        case '\\':
        case '{':
        case '}':
            out += QLatin1Char('\\');
            out += QChar(c);
            continue;
        case '\t':
            out += QLatin1String("\\tab ");
            continue;
        case '\r':
            // The CR writes nothing and the LF after it writes the break; a CR alone writes its
            // own.
            if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
                continue; // CR LF is one break
            out += QLatin1String("\\line ");
            continue;
        case '\n':
            out += QLatin1String("\\line ");
            continue;
        default:
            break;
        }
        if (c >= 0x20 && c < 0x7F) {
            out += QChar(c);
        } else if (c >= 0x80) {
            // \u takes a signed 16-bit number; surrogate pairs go unit by unit.
            out += QLatin1String("\\u") + QString::number(c >= 0x8000 ? int(c) - 65536 : int(c))
                + QLatin1Char('?');
        }
    }
    return out;
}

} // namespace mercanta::rtf
