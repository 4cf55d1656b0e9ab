#include "auxiliary/tips.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>

namespace mercanta {

namespace {

QString decode(const QByteArray &content)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(content);
    // Older tips files were written in a Western code page.
    if (utf8.hasError())
        text = QString::fromLatin1(content);
    return text;
}

} // namespace

QStringList parseTips(const QByteArray &content)
{
    const QString text = decode(content);
    QStringList lines = text.split(QLatin1Char('\n'));
    // Every piece but the last one ended in a line feed, so a final line ending
    // leaves an empty last piece that is no tip.
    const bool lastEnded = text.endsWith(QLatin1Char('\n'));
    if (lastEnded || text.isEmpty())
        lines.removeLast();
    const qsizetype ended = lastEnded ? lines.size() : lines.size() - 1;
    for (qsizetype i = 0; i < ended; ++i) {
        if (lines[i].endsWith(QLatin1Char('\r')))
            lines[i].chop(1);
    }
    return lines;
}

bool readTipsFile(const QString &path, QStringList *tips)
{
    tips->clear();
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *tips = parseTips(file.readAll());
    return true;
}

QString missingTipsText()
{
    const QString name = QString::fromLatin1(TipsFileName);
    return QStringLiteral("That the ") + name + QStringLiteral(" file was not found?") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Create a text file named ") + name + QStringLiteral(" using NotePad with 1 tip per line.")
        + QStringLiteral("Then place it in the same directory as the application.");
}

int TipDraw::next(int count, QRandomGenerator &random)
{
    m_previous = m_current;
    if (count <= 0) {
        m_current = 0;
    } else if (m_previous < 1 || m_previous > count) {
        m_current = int(random.bounded(count)) + 1;
    } else if (count == 1) {
        m_current = 1; // the only tip there is
    } else {
        // Uniform over the others: the same as drawing again until it differs.
        const int n = int(random.bounded(count - 1)) + 1;
        m_current = n >= m_previous ? n + 1 : n;
    }
    return m_current;
}

} // namespace mercanta
