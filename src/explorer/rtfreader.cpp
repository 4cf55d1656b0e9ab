#include "explorer/rtfreader.h"

#include <QHash>
#include <QStringView>
#include <algorithm>

namespace mercanta {

bool RtfRun::sameFormat(const RtfRun &o) const
{
    // Compares the formatting only; text and paragraphEnd are left for the caller to check.
    return bold == o.bold && italic == o.italic && underline == o.underline && font == o.font
        && halfPoints == o.halfPoints && colour == o.colour;
}

QString RtfText::plainText() const
{
    QString out;
    for (const RtfRun &run : runs) {
        // Works on a copy, so the run keeps its separator. Line breaks and paragraph ends both
        // come out as a newline.
        out += QString(run.text).replace(QChar::LineSeparator, QLatin1Char('\n'));
        if (run.paragraphEnd)
            out += QLatin1Char('\n');
    }
    return out;
}

namespace {

// Deeper nesting than any real document uses; beyond it braces are only counted.
constexpr int MaxDepth = 256;
// Keeps the digit loop from overflowing however long the number is, and lets the result fit the
// int that controlWord() takes.
constexpr qint64 ParamLimit = 1000000000;
// In half points, so 1638 points at most.
constexpr int MaxHalfPoints = 3276;

// Where the current group's characters go: into the runs, into font names, into the colour table,
// where just the semicolons count, or nowhere.
enum class Destination { Text, FontTable, ColourTable, Skip };

// What a group inherits from its parent and gives back at its closing brace. The destination is
// part of it, so a skipped group ends with its own brace.
struct GroupState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int font = -1;  // -1: the document's default font
    // 12 points, RTF's default size.
    int halfPoints = 24;
    int colour = -1; // index into the colour table; -1 automatic
    int unicodeSkip = 1; // \uc
    Destination destination = Destination::Text;
};

// Windows-1252, the code page of \ansi, for the bytes where it differs from Latin-1.
QChar fromAnsi(int byte)
{
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Byte 0x80 takes entry 0, the euro sign; byte 0xE9 lies outside the range and stays U+00E9.
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(high[byte - 0x80]);
    return QChar(char16_t(byte));
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// ASCII only, because an accented letter ends a control word and is text itself.
bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiDigit(QChar c)
{
    const char16_t u = c.unicode();
    return u >= '0' && u <= '9';
}

// Groups whose content is never shown.
bool isSkippedDestination(QStringView word)
{
    static const QStringList words = {
        QStringLiteral("stylesheet"), QStringLiteral("info"), QStringLiteral("pict"),
        QStringLiteral("object"), QStringLiteral("header"), QStringLiteral("headerl"),
        QStringLiteral("headerr"), QStringLiteral("headerf"), QStringLiteral("footer"),
        QStringLiteral("footerl"), QStringLiteral("footerr"), QStringLiteral("footerf"),
        QStringLiteral("footnote"), QStringLiteral("fldinst"), QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"), QStringLiteral("revtbl"), QStringLiteral("rsidtbl"),
        QStringLiteral("filetbl"), QStringLiteral("xmlnstbl"), QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"), QStringLiteral("datastore"), QStringLiteral("latentstyles"),
        QStringLiteral("generator"), QStringLiteral("bkmkstart"), QStringLiteral("bkmkend"),
    };
    return words.contains(word);
}

bool isDestination(QStringView word)
{
    return word == QLatin1String("fonttbl") || word == QLatin1String("colortbl") || isSkippedDestination(word);
}

// Good for one run, since run() moves the result out. It holds a reference to the input, which
// must outlive it.
class Parser
{
public:
    explicit Parser(const QString &input) : m_in(input) {}

    RtfText run()
    {
        const qsizetype n = m_in.size();
        while (m_pos < n) {
            const QChar c = m_in.at(m_pos);
            if (c == QLatin1Char('{')) {
                ++m_pos;
                openGroup();
            } else if (c == QLatin1Char('}')) {
                ++m_pos;
                closeGroup();
            } else if (c == QLatin1Char('\\')) {
                ++m_pos;
                readControl();
            } else {
                ++m_pos;
                if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                    continue; // line ends in RTF source carry no meaning
                if (c == QLatin1Char('\t')) {
                    text(QStringLiteral("\t"));
                    continue;
                }
                if (c.unicode() < 0x20)
                    continue;
                text(QString(c));
            }
        }
        // A member is not moved on return by itself; without std::move the runs would be copied.
        return std::move(m_out);
    }

private:
    void openGroup()
    {
        // A fallback does not reach across a brace, so what is left of the count is dropped.
        m_pendingSkip = 0;
        if (m_stack.size() >= MaxDepth) {
            ++m_overflow;
            return;
        }
        m_stack.append(m_state);
    }

    void closeGroup()
    {
        m_pendingSkip = 0;
        if (m_overflow > 0) {
            // The innermost braces are the uncounted ones, so they close first; otherwise the
            // stack would be popped too early.
            --m_overflow;
            return;
        }
        if (m_stack.isEmpty())
            return; // a stray closing brace
        // Saves a font name that had no semicolon before the brace.
        if (m_state.destination == Destination::FontTable)
            commitFont();
        m_state = m_stack.takeLast();
    }

    // Reads what follows a backslash: a word of letters, an optional signed number and one
    // optional space. In "\fs24 x" the word is fs, the number 24, the space is consumed and x is
    // left as text.
    void readControl()
    {
        const qsizetype n = m_in.size();
        if (m_pos >= n)
            return;
        const QChar c = m_in.at(m_pos);
        if (!isAsciiLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < n && isAsciiLetter(m_in.at(m_pos)))
            ++m_pos;
        const QStringView word = QStringView(m_in).mid(start, m_pos - start);
        bool hasParam = false;
        qint64 param = 0;
        bool negative = false;
        // A hyphen is a sign only before a digit; in "\b-x" it stays in the text.
        if (m_pos + 1 < n && m_in.at(m_pos) == QLatin1Char('-') && isAsciiDigit(m_in.at(m_pos + 1))) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < n && isAsciiDigit(m_in.at(m_pos))) {
            hasParam = true;
            param = std::min<qint64>(param * 10 + m_in.at(m_pos).digitValue(), ParamLimit);
            ++m_pos;
        }
        if (negative)
            param = -param;
        if (m_pos < n && m_in.at(m_pos) == QLatin1Char(' '))
            ++m_pos; // the delimiter belongs to the control word
        // Handled before the fallback check, because the raw data must be jumped over even there;
        // its bytes could look like braces. The jump stops at the end of the input.
        if (word == QLatin1String("bin")) {
            // Raw binary data follows; never shown.
            m_pos = std::min<qint64>(m_pos + std::max<qint64>(param, 0), n);
            return;
        }
        if (m_pendingSkip > 0 && word != QLatin1String("u")) {
            --m_pendingSkip;
            return;
        }
        controlWord(word, hasParam, int(param));
    }

    // Symbols that stand for a character go through text(), which counts them against a pending
    // fallback; line ends and unknown symbols do that count here.
    void controlSymbol(QChar c)
    {
        switch (c.unicode()) {
        case '\\':
        case '{':
        case '}':
            text(QString(c));
            return;
        case '\'': {
            const qsizetype n = m_in.size();
            const int hi = m_pos < n ? hexValue(m_in.at(m_pos)) : -1;
            const int lo = m_pos + 1 < n ? hexValue(m_in.at(m_pos + 1)) : -1;
            if (hi < 0 || lo < 0) {
                // In "\'4g" the 4 is dropped and g follows as text.
                if (hi >= 0)
                    ++m_pos; // the one hex digit belonged to the broken escape
                return;
            }
            m_pos += 2;
            // "\'e9" gives 14 * 16 + 9 = 233, which is U+00E9.
            text(QString(fromAnsi(hi * 16 + lo)));
            return;
        }
        case '*':
            // Hides the rest of the group, though a \fonttbl or \colortbl after it still sets its
            // own destination. Outside a group no brace would end the skipping, so the mark is
            // ignored.
            if (!m_stack.isEmpty())
                m_state.destination = Destination::Skip;
            return;
        case '~':
            text(QString(QChar(0x00A0)));
            return;
        case '_':
            text(QString(QChar(0x2011)));
            return;
        case '\r':
        case '\n':
            if (m_pendingSkip > 0) {
                --m_pendingSkip;
                return;
            }
            // A backslash before a line end acts as \par. With CR LF the CR lands here and run()
            // drops the LF, so just one paragraph ends.
            paragraph();
            return;
        default:
            if (m_pendingSkip > 0)
                --m_pendingSkip;
            return; // \- and other symbols show nothing
        }
    }

    void controlWord(QStringView word, bool hasParam, int param)
    {
        // \b and \b1 switch on, \b0 switches off.
        const bool on = !hasParam || param != 0;
        GroupState &s = m_state;
        // Tables are flattened: \cell gives a tab and \row ends the paragraph, so a row of two
        // cells reads as two texts, each followed by a tab.
        if (word == QLatin1String("par") || word == QLatin1String("sect") || word == QLatin1String("page")
            || word == QLatin1String("row")) {
            paragraph();
        } else if (word == QLatin1String("line")) {
            text(QString(QChar::LineSeparator));
        } else if (word == QLatin1String("tab") || word == QLatin1String("cell")) {
            text(QStringLiteral("\t"));
        } else if (word == QLatin1String("b")) {
            s.bold = on;
        } else if (word == QLatin1String("i")) {
            s.italic = on;
        } else if (word == QLatin1String("ul") || word == QLatin1String("uld") || word == QLatin1String("uldb")
                   || word == QLatin1String("uldash") || word == QLatin1String("ulw")
                   || word == QLatin1String("ulth") || word == QLatin1String("ulwave")) {
            s.underline = on;
        } else if (word == QLatin1String("ulnone")) {
            s.underline = false;
        } else if (word == QLatin1String("plain")) {
            s.bold = s.italic = s.underline = false;
            s.font = -1;
            s.halfPoints = 24;
            s.colour = -1;
        } else if (word == QLatin1String("f")) {
            // Inside the font table \f opens an entry, so the one before it is stored first;
            // elsewhere it selects a font.
            if (s.destination == Destination::FontTable) {
                commitFont();
                m_fontNumber = hasParam ? param : -1;
            } else if (hasParam && param >= 0) {
                s.font = param;
            }
        } else if (word == QLatin1String("fs")) {
            if (hasParam && param > 0)
                s.halfPoints = std::min(param, MaxHalfPoints);
        } else if (word == QLatin1String("cf")) {
            if (hasParam && param >= 0)
                s.colour = param;
        } else if (word == QLatin1String("u")) {
            unicode(param);
        } else if (word == QLatin1String("uc")) {
            if (hasParam && param >= 0)
                s.unicodeSkip = std::min(param, 16);
        } else if (word == QLatin1String("deff")) {
            if (hasParam && param >= 0)
                m_defaultFont = param;
        } else if (word == QLatin1String("deftab")) {
            if (hasParam && param > 0)
                m_out.defaultTabTwips = std::min(param, 32767);
        } else if (m_stack.isEmpty() && isDestination(word)) {
            // Outside every group a destination would swallow the rest; ignore it.
        } else if (word == QLatin1String("fonttbl")) {
            // Clears the entry in progress; fonts already stored are kept.
            s.destination = Destination::FontTable;
            m_fontNumber = -1;
            m_fontName.clear();
        } else if (word == QLatin1String("colortbl")) {
            s.destination = Destination::ColourTable;
            m_red = m_green = m_blue = 0;
            m_colourGiven = false;
        } else if (word == QLatin1String("red") || word == QLatin1String("green") || word == QLatin1String("blue")) {
            if (s.destination == Destination::ColourTable && hasParam) {
                // Out-of-range parts are clamped so that they cannot spill into a neighbouring
                // byte when the colour is packed.
                const int v = std::clamp(param, 0, 255);
                (word == QLatin1String("red") ? m_red : word == QLatin1String("green") ? m_green : m_blue) = v;
                m_colourGiven = true;
            }
        } else if (word == QLatin1String("emdash")) {
            text(QString(QChar(0x2014)));
        } else if (word == QLatin1String("endash")) {
            text(QString(QChar(0x2013)));
        } else if (word == QLatin1String("bullet")) {
            text(QString(QChar(0x2022)));
        } else if (word == QLatin1String("lquote")) {
            text(QString(QChar(0x2018)));
        } else if (word == QLatin1String("rquote")) {
            text(QString(QChar(0x2019)));
        } else if (word == QLatin1String("ldblquote")) {
            text(QString(QChar(0x201C)));
        } else if (word == QLatin1String("rdblquote")) {
            text(QString(QChar(0x201D)));
        } else if (isSkippedDestination(word)) {
            s.destination = Destination::Skip;
        }
        // Every other control word changes nothing that is shown.
    }

    void unicode(int value)
    {
        int code = value < 0 ? value + 65536 : value;
        if (code < 0 || code > 0xFFFF)
            code = 0xFFFD;
        // Raw UTF-16 units: a surrogate pair comes as two \u words.
        if (m_state.destination == Destination::Text || m_state.destination == Destination::FontTable)
            append(QString(QChar(char16_t(code))));
        m_pendingSkip = m_state.unicodeSkip;
    }

    // Ordinary characters, which an \uN fallback may swallow.
    void text(const QString &s)
    {
        // One call counts as one fallback character, whether it came from a plain character, a hex
        // escape or a word such as \emdash.
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        append(s);
    }

    void append(const QString &s)
    {
        switch (m_state.destination) {
        case Destination::Text:
            break;
        case Destination::FontTable:
            // A semicolon ends a font's name: "\f0 Arial;" stores Arial as font 0.
            for (QChar c : s) {
                if (c == QLatin1Char(';'))
                    commitFont();
                else
                    m_fontName += c;
            }
            return;
        case Destination::ColourTable:
            for (QChar c : s) {
                if (c == QLatin1Char(';')) {
                    // Packed as 0xRRGGBB: 255, 128, 0 gives 0xFF8000. An entry without any part
                    // becomes -1, automatic, yet keeps its place so that later indexes stay right:
                    // in ";\red255;" index 0 is automatic and index 1 is red.
                    m_colours.append(m_colourGiven ? (m_red << 16) | (m_green << 8) | m_blue : -1);
                    m_red = m_green = m_blue = 0;
                    m_colourGiven = false;
                }
            }
            return;
        case Destination::Skip:
            return;
        }
        RtfRun format = currentFormat();
        if (!m_out.runs.isEmpty()) {
            RtfRun &last = m_out.runs.last();
            // Characters arrive one at a time, so text of equal format extends the last run. A run
            // that ends a paragraph is closed and is not extended.
            if (!last.paragraphEnd && last.sameFormat(format)) {
                last.text += s;
                return;
            }
        }
        format.text = s;
        m_out.runs.append(format);
    }

    void paragraph()
    {
        // A \par inside a table or a skipped group must not break the visible text.
        if (m_state.destination != Destination::Text)
            return;
        // The paragraph end is a run of its own with empty text, so an empty paragraph keeps its
        // font and size. "a\par b" gives three runs: a, the end, b.
        RtfRun run = currentFormat();
        run.paragraphEnd = true;
        m_out.runs.append(run);
    }

    void commitFont()
    {
        const QString name = m_fontName.trimmed();
        // The first definition of a number wins; an entry without a number or a name is dropped.
        if (m_fontNumber >= 0 && !name.isEmpty() && !m_fonts.contains(m_fontNumber))
            m_fonts.insert(m_fontNumber, name);
        // The number stays set, so stray text after the semicolon is gathered under it and then
        // refused as a duplicate.
        m_fontName.clear();
    }

    RtfRun currentFormat() const
    {
        RtfRun r;
        r.bold = m_state.bold;
        r.italic = m_state.italic;
        r.underline = m_state.underline;
        // A number missing from the font table gives an empty name.
        r.font = m_fonts.value(m_state.font < 0 ? m_defaultFont : m_state.font);
        r.halfPoints = m_state.halfPoints;
        // An index beyond the colours read so far falls back to automatic.
        r.colour = m_state.colour >= 0 && m_state.colour < m_colours.size() ? m_colours.at(m_state.colour) : -1;
        return r;
    }

    const QString &m_in;
    qsizetype m_pos = 0;
    GroupState m_state;
    // The states of the enclosing groups; m_state itself is the current one.
    QList<GroupState> m_stack;
    // Open braces beyond MaxDepth, whose state was not saved.
    int m_overflow = 0;
    // Fallback characters still to be dropped.
    int m_pendingSkip = 0;
    int m_defaultFont = 0;
    QHash<int, QString> m_fonts;
    // The font table entry being read, -1 before the first.
    int m_fontNumber = -1;
    QString m_fontName;
    QList<int> m_colours;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourGiven = false;
    RtfText m_out;
};

} // namespace

RtfText RtfReader::parse(const QString &rtf)
{
    // A new parser for each call, so no font, colour or open group carries over from one text to
    // the next.
    return Parser(rtf).run();
}

} // namespace mercanta
