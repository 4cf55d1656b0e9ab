/*
 * Writes parsed rich text runs into a QTextDocument, replacing what it held. The string overload
 * parses and hands over to the other one, which sets the tab distance and then inserts run after
 * run at one cursor.
 */
#include "explorer/ui/rtfdocument.h"

#include "common/twips.h"

#include <QColor>
#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace mercanta {

namespace {

QTextCharFormat charFormat(const RtfRun &run)
{
    QTextCharFormat f;
    if (!run.font.isEmpty())
        f.setFontFamilies(QStringList{run.font});
    f.setFontPointSize(run.pointSize());
    f.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(run.italic);
    f.setFontUnderline(run.underline);
    // A negative colour means none was given, so the text keeps the default colour; otherwise the
    // value is read as 0xRRGGBB, so 0xFF0000 is red.
    if (run.colour >= 0)
        f.setForeground(QColor::fromRgb(QRgb(0xFF000000u | unsigned(run.colour))));
    return f;
}

} // namespace

void RtfDocument::fill(QTextDocument *document, const QString &rtf)
{
    fill(document, RtfReader::parse(rtf));
}

void RtfDocument::fill(QTextDocument *document, const RtfText &text)
{
    if (!document)
        return;
    document->clear();
    QTextOption option = document->defaultTextOption();
    option.setTabStopDistance(twipsToPixelDistance(text.defaultTabTwips));
    document->setDefaultTextOption(option);

    QTextCursor cursor(document);
    // One edit block groups the insertions, so the document is laid out once at the end and not
    // after each run.
    cursor.beginEditBlock();
    bool first = true;
    for (const RtfRun &run : text.runs) {
        const QTextCharFormat format = charFormat(run);
        if (first) {
            // The first block exists already; give it the run's format so an
            // empty first paragraph has the right height.
            cursor.setBlockCharFormat(format);
            first = false;
        }
        if (!run.text.isEmpty())
            cursor.insertText(run.text, format);
        // The document starts with one block, so two runs that both end a paragraph leave three
        // blocks, the last one empty.
        if (run.paragraphEnd)
            cursor.insertBlock(QTextBlockFormat(), format);
    }
    cursor.endEditBlock();
}

} // namespace mercanta
