/*
 * Builds the whole text line by line, passing each header and cell through the same quoting step
 * before the tabs go in.
 */
#include "explorer/clipboardtext.h"

namespace mercanta {

namespace {

QString field(const QString &text)
{
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QLatin1Char('"')))
        return text;
    // The text 5" pipe comes out as "5"" pipe". The replacement works on a copy, as replace()
    // changes its string in place.
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString line(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &f : fields)
        out.append(field(f));
    return out.join(QLatin1Char('\t'));
}

} // namespace

QString tabSeparatedText(const QStringList &headers, const QList<QStringList> &rows)
{
    QString text = line(headers) + QLatin1Char('\n');
    for (const QStringList &r : rows)
        text += line(r) + QLatin1Char('\n');
    return text;
}

} // namespace mercanta
