#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QRandomGenerator;

namespace mercanta {

inline constexpr const char *TipsFileName = "TIPOFDAY.TXT";

// The tips of a tips file's content: one per line, lines ending in CR LF or
// LF; an empty line is an empty tip, a final line ending adds none. Text that
// is not valid UTF-8 is read as Latin-1.
QStringList parseTips(const QByteArray &content);

// Reads the tips file; false (and no tips) for an empty path or a file that
// does not exist or cannot be read.
bool readTipsFile(const QString &path, QStringList *tips);

// What the tip area says when there is no tips file.
QString missingTipsText();

// Which tip is shown: numbers from 1, 0 before the first draw.
class TipDraw
{
public:
    // Draws the next tip of count tips, never the one shown now while there
    // are others to choose; returns the new current number (0 without tips).
    int next(int count, QRandomGenerator &random);

    int current() const { return m_current; }
    int previous() const { return m_previous; }

private:
    int m_current = 0;
    int m_previous = 0;
};

} // namespace mercanta
