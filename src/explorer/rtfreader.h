#pragma once

#include <QList>
#include <QString>

namespace mercanta {

// One stretch of text in one character format. A run that ends a paragraph
// (\par) carries paragraphEnd and may have no text of its own; its format is
// the one in force at the break.
struct RtfRun {
    QString text; // \tab as '\t', \line as U+2028
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString font;         // family name from the font table; empty when none is known
    int halfPoints = 24;  // \fs: size in half points
    int colour = -1;      // 0xRRGGBB from the colour table; -1 for the automatic colour
    bool paragraphEnd = false;

    double pointSize() const { return halfPoints / 2.0; }
    bool sameFormat(const RtfRun &o) const;
    bool operator==(const RtfRun &o) const = default;
};

struct RtfText {
    QList<RtfRun> runs;
    int defaultTabTwips = 720; // \deftab

    // The text alone: paragraph ends and line breaks as '\n', tabs as '\t'.
    QString plainText() const;
};

// Reads the part of RTF that the program's own pages use: groups, the
// header, font and colour tables, character formatting, paragraphs, tabs,
// \'hh and \uN escapes. Anything else is skipped; no input makes it fail.
class RtfReader
{
public:
    static RtfText parse(const QString &rtf);
};

} // namespace mercanta
