/*
 * Converts between the stored column text and its letters and widths. "C2250AJ1200" parses to the
 * letters CAJ with widths for C and J only, and text() writes the same string again.
 */
#include "common/storedcolumns.h"

namespace mercanta {

namespace {

// Far wider than any screen; a longer run of digits is no width of ours.
constexpr int MaxWidth = 150000;

} // namespace

StoredColumns StoredColumns::parse(const QString &text)
{
    StoredColumns out;
    for (qsizetype i = 0; i < text.size();) {
        const QChar letter = text.at(i++);
        qsizetype end = i;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        if (letter.isDigit())
            continue; // digits without a letter: not ours
        out.letters.append(letter);
        if (end > i) {
            bool ok = false;
            const int width = text.mid(i, end - i).toInt(&ok);
            // A width of 0, above MaxWidth or too long for an int is dropped, but its letter stays
            // and its digits are still skipped.
            if (ok && width > 0 && width <= MaxWidth)
                out.widths.insert(letter, width);
        }
        i = end;
    }
    return out;
}

QString StoredColumns::text() const
{
    QString out;
    for (const QChar letter : letters) {
        out.append(letter);
        // value() gives 0 for a letter without a width, and parse() stores no 0, so such a letter
        // is written alone.
        const int width = widths.value(letter);
        if (width > 0)
            out.append(QString::number(width));
    }
    return out;
}

StoredColumns StoredColumns::withLetters(const QString &newLetters) const
{
    StoredColumns out;
    out.letters = newLetters;
    for (const QChar letter : newLetters) {
        if (widths.contains(letter))
            out.widths.insert(letter, widths.value(letter));
    }
    return out;
}

} // namespace mercanta
