/*
 * Feeds RTF text to the reader and compares the resulting runs, plain text and QTextDocument with
 * what is expected. Parsed runs are flattened by a helper into one line of text, so a table row
 * can state input and result side by side, and a second helper checks the rules that hold for any
 * input, however broken. Page-like inputs are built from a shared prolog and tail with the values
 * placed between them. The escaping side is tested as a round trip: a value is escaped, put into
 * such a page, parsed again and compared. The tests keep no state between them, so their order
 * does not matter.
 */
#include "explorer/rtfescape.h"
#include "explorer/rtfreader.h"
#include "explorer/ui/rtfdocument.h"
#include "support/testenv.h"

#include <QApplication>
#include <QColor>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace mercanta;

namespace {

// One run as "<flags,font,points[,#rrggbb]>text", a paragraph end as a
// trailing "¶"; runs joined by " | ".
QString describe(const RtfText &t)
{
    // The format always shows all three leading fields, so a run with no flags and no known font
    // at 12 points reads "<,,12>". The colour is added only when it is set, since a negative value
    // means automatic.
    QStringList parts;
    for (const RtfRun &r : t.runs) {
        QString flags;
        if (r.bold)
            flags += QLatin1Char('b');
        if (r.italic)
            flags += QLatin1Char('i');
        if (r.underline)
            flags += QLatin1Char('u');
        // The two strings go in with one arg() call and the number with a second, because the form
        // with several arguments takes strings only. Half sizes stay visible: 21 half points print
        // as 10.5.
        QString head = QStringLiteral("<%1,%2,%3").arg(flags, r.font).arg(r.pointSize());
        // Padded to six hex digits so that a colour with little or no red keeps its zeros: red 0,
        // green 128, blue 0 prints as #008000.
        if (r.colour >= 0)
            head += QStringLiteral(",#%1").arg(r.colour, 6, 16, QLatin1Char('0'));
        parts << head + QLatin1Char('>') + r.text + (r.paragraphEnd ? QStringLiteral("¶") : QString());
    }
    return parts.join(QStringLiteral(" | "));
}

// Ends in a bare \b, so whatever is appended must start with a blank, a brace or a backslash. A
// letter would join the control word, and a blank is taken as its delimiter and does not show in
// the text.
const QString pageProlog = QStringLiteral(
    "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}"
    "{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\froman Times New Roman;}{\\f3\\fswiss\\fprq2 Arial;}}"
    "{\\colortbl\\red0\\green0\\blue0;}\\deflang1033\\pard\\plain\\f3\\fs20\\b");
// Ends the last value's paragraph, then adds an empty one in Times New Roman at 10 points. Plain
// text of a whole page therefore ends in two line breaks.
const QString pageTail = QStringLiteral("\\par \\plain\\f2\\fs20 \\par }");

// Every run carries text or ends a paragraph; merged runs differ in format.
void checkRunsWellFormed(const RtfText &t)
{
    // QVERIFY returns from this helper only, not from the test that called it. A caller that loops
    // has to ask QTest::currentTestFailed() if it wants to stop at the first failure.
    for (int i = 0; i < t.runs.size(); ++i) {
        const RtfRun &r = t.runs[i];
        QVERIFY2(!r.text.isEmpty() || r.paragraphEnd, qPrintable(QStringLiteral("empty run %1").arg(i)));
        // The upper bound is 1638 points counted in halves, the same limit that the row with the
        // huge \fs parameter reaches.
        QVERIFY(r.halfPoints >= 1 && r.halfPoints <= 3276);
        QVERIFY(r.colour >= -1 && r.colour <= 0xFFFFFF);
        // Paragraph ends are left out on both sides because they stay runs of their own even in an
        // unchanged format: "one\par" gives "one" and then "¶", both at 12 points.
        if (i > 0 && !t.runs[i - 1].paragraphEnd && !r.paragraphEnd)
            QVERIFY2(!t.runs[i - 1].sameFormat(r), qPrintable(QStringLiteral("unmerged run %1").arg(i)));
    }
}

} // namespace

// Qt Test calls the private slots one by one, and runs a slot once for each row of the _data slot
// that shares its name.
class tst_Rtf : public QObject
{
    Q_OBJECT
private slots:
    void parsesToRuns_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("runs");

        QTest::newRow("plain text") << "{\\rtf1 Hello}" << "<,,12>Hello";
        QTest::newRow("font table and default font")
            << "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}Hi}" << "<,Arial,12>Hi";
        // Here the entries sit directly in the table's group, so the semicolon and the next \f
        // number are all that separate Courier New from Verdana.
        QTest::newRow("font table without subgroups")
            << "{\\rtf1{\\fonttbl\\f0\\fnil Courier New;\\f1\\fnil Verdana;}\\f1 x}" << "<,Verdana,12>x";
        QTest::newRow("font entry without semicolon") << "{\\rtf1{\\fonttbl{\\f0 Arial}}y}" << "<,Arial,12>y";
        // A number missing from the table gives an empty font name; it does not fall back to font
        // 0.
        QTest::newRow("unknown font number") << "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f7 z}" << "<,,12>z";
        QTest::newRow("bold on and off") << "{\\rtf1 a\\b b\\b0 c}" << "<,,12>a | <b,,12>b | <,,12>c";
        QTest::newRow("italic and underline")
            << "{\\rtf1\\i a\\i0\\ul b\\ul0 c\\ul d\\ulnone e}"
            << "<i,,12>a | <u,,12>b | <,,12>c | <u,,12>d | <,,12>e";
        QTest::newRow("group restores format") << "{\\rtf1 a{\\i b{\\b c}}d}"
                                               << "<,,12>a | <i,,12>b | <bi,,12>c | <,,12>d";
        // \plain returns to the default font, which is font 0 when no \deff is given, and to 12
        // points. It does not return to the format that the group started with.
        QTest::newRow("plain resets character format")
            << "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}\\f1\\b\\i\\ul\\fs40 x\\plain y}"
            << "<biu,Symbol,20>x | <,Arial,12>y";
        // \pard resets the paragraph alone, so both letters stay bold and merge into one run.
        QTest::newRow("pard keeps character format") << "{\\rtf1\\b a\\pard b}" << "<b,,12>ab";
        // \fs21 is 10.5 points. \fs0 is ignored, so b keeps that size and joins the run of a.
        QTest::newRow("font size in half points") << "{\\rtf1\\fs21 a\\fs0 b}" << "<,,10.5>ab";
        QTest::newRow("paragraphs") << "{\\rtf1 one\\par two\\par}"
                                    << "<,,12>one | <,,12>¶ | <,,12>two | <,,12>¶";
        // A paragraph without text still yields a run, carrying the format in force at its \par.
        // The first is bold, and the second comes after \plain.
        QTest::newRow("empty paragraphs keep their format") << "{\\rtf1\\b\\par\\plain\\par}"
                                                            << "<b,,12>¶ | <,,12>¶";
        // \line is a line separator within the paragraph, so the run goes on and no paragraph end
        // appears.
        QTest::newRow("tab and line") << "{\\rtf1 a\\tab b\\line c}"
                                      << QStringLiteral("<,,12>a\tb") + QChar(QChar::LineSeparator) + "c";
        // The leading semicolon makes entry 0 empty, which stands for the automatic colour. \cf9
        // lies beyond the table and is automatic too, so a and x end up in one run.
        QTest::newRow("colour table")
            << "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\\cf1 r\\cf2 g\\cf0 a\\cf9 x}"
            << "<,,12,#ff0000>r | <,,12,#008000>g | <,,12>ax";
        // Without a leading semicolon entry 0 is a real colour. Its parts are held to 0 through
        // 255: 300 becomes ff, -4 becomes 00 and 7 stays 07.
        QTest::newRow("colour out of range clamped") << "{\\rtf1{\\colortbl\\red300\\green-4\\blue7;}\\cf0 c}"
                                                     << "<,,12,#ff0007>c";
        // One blank ends the control word and is dropped; the second is already text.
        QTest::newRow("control word delimiter") << "{\\rtf1\\b  two blanks}" << "<b,,12> two blanks";
        QTest::newRow("hex escapes in Windows-1252") << "{\\rtf1 caf\\'e9 \\'80\\'93}"
                                                    << QStringLiteral("<,,12>café €") + QChar(0x201C);
        // When no hex digits follow, just the escape itself is lost and "zz" is read as text. A
        // single digit before the brace yields nothing.
        QTest::newRow("broken hex escape") << "{\\rtf1 a\\'zz b\\'4}" << "<,,12>azz b";
        QTest::newRow("unicode with fallback") << "{\\rtf1 \\u1055?\\u1088?}" << "<,,12>Пр";
        // Parameters are signed 16-bit numbers, so 65536 is added to negative ones: -3913 becomes
        // 0xF0B7. The other two become 0xD83D and 0xDE00, a surrogate pair that must join into one
        // character.
        QTest::newRow("unicode negative and surrogates")
            << "{\\rtf1 \\u-3913?\\u-10179?\\u-8704?}"
            << QStringLiteral("<,,12>") + QChar(0xF0B7) + QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("uc2 skips two") << "{\\rtf1\\uc2 \\u1055??x}" << "<,,12>Пx";
        QTest::newRow("uc0 skips none") << "{\\rtf1\\uc0 \\u1055 x}" << "<,,12>Пx";
        // The four characters of \'e9 count as one fallback character, so the x after it survives.
        QTest::newRow("hex escape counts as one skipped") << "{\\rtf1 \\u233\\'e9x}" << "<,,12>éx";
        // Three characters are due to be skipped, but the opening brace ends the skipping at once
        // and x and y are both kept.
        QTest::newRow("skip ends at a brace") << "{\\rtf1\\uc3 \\u233{x}y}" << "<,,12>éxy";
        // Closing the inner group brings back the count of one. If 2 stayed in force, the z would
        // be skipped along with the question mark.
        QTest::newRow("uc is kept per group") << "{\\rtf1{\\uc2 \\u233??}\\u233?z}" << "<,,12>ééz";
        QTest::newRow("unicode out of range") << "{\\rtf1 \\u99999999?}" << QStringLiteral("<,,12>") + QChar(0xFFFD);
        QTest::newRow("escaped symbols") << "{\\rtf1 a\\\\b\\{c\\}}" << "<,,12>a\\b{c}";
        QTest::newRow("special characters")
            << "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~\\_\\-}"
            << QStringLiteral("<,,12>") + QChar(0x2014) + QChar(0x2013) + QChar(0x2022) + QChar(0x2018)
                   + QChar(0x2019) + QChar(0x201C) + QChar(0x201D) + QChar(0x00A0) + QChar(0x2011);
        QTest::newRow("unknown control words ignored") << "{\\rtf1 \\foo123 a\\bar-5 b\\zz c}" << "<,,12>abc";
        QTest::newRow("skipped destinations")
            << "{\\rtf1{\\*\\generator Foo;}{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\*\\unknown q}text}"
            << "<,,12>text";
        QTest::newRow("field keeps its result")
            << "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}}" << "<,,12>shown";
        // The blank ends \bin2 and the next two characters are data. The braces among them must
        // not open or close a group, or b would be read at another level.
        QTest::newRow("binary data skipped") << "{\\rtf1 a\\bin2 {}b}" << "<,,12>ab";
        // The length is cut to what is left of the input, so nothing after the word is text and
        // reading ends normally.
        QTest::newRow("binary length beyond the end") << "{\\rtf1 a\\bin999 xyz" << "<,,12>a";
        // Closing braces with no group to close are ignored, and the text after them is still
        // read.
        QTest::newRow("stray closing braces") << "{\\rtf1 a}}b}" << "<,,12>ab";
        QTest::newRow("missing closing braces") << "{\\rtf1{\\b a" << "<b,,12>a";
        QTest::newRow("no header at all") << "just text" << "<,,12>just text";
        // A destination word normally makes the rest of its group disappear. With no group around
        // it there is nothing to skip, so x is kept, while the group that starts with \* is
        // dropped.
        QTest::newRow("destination outside every group") << "\\fonttbl x{\\*y}z" << "<,,12>xz";
        QTest::newRow("backslash at the end") << "{\\rtf1 a\\" << "<,,12>a";
        QTest::newRow("source line breaks ignored") << "{\\rtf1 a\r\nb\n}" << "<,,12>ab";
        // A backslash before the line break makes it the same as \par, unlike the bare breaks in
        // the row above.
        QTest::newRow("escaped line break is a paragraph") << "{\\rtf1 a\\\nb}" << "<,,12>a | <,,12>¶ | <,,12>b";
        // The number does not fit an integer, so it has to be limited while its digits are read.
        // The size then stops at 3276 half points, shown as 1638.
        QTest::newRow("huge parameters clamped") << "{\\rtf1\\fs99999999999999999999 x}" << "<,,1638>x";
        QTest::newRow("information pane page")
            << pageProlog + " Code:\\tab \\tab 12\\par Description:\\tab Soap" + pageTail
            << "<b,Arial,10>Code:\t\t12 | <b,Arial,10>¶ | <b,Arial,10>Description:\tSoap | <b,Arial,10>¶ | "
               "<,Times New Roman,10>¶";
        // Formatting with no text and no \par produces no run at all.
        QTest::newRow("empty information page") << pageProlog + "}" << "";
    }
    void parsesToRuns()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, runs);
        const RtfText text = RtfReader::parse(rtf);
        QCOMPARE(describe(text), runs);
        checkRunsWellFormed(text);
    }

    void readsDefaultTab()
    {
        // The second input shows that the value is taken from \deftab and is not fixed. A width of
        // 0 is refused and gives 720 again.
        QCOMPARE(RtfReader::parse(pageProlog + "}").defaultTabTwips, 720);
        QCOMPARE(RtfReader::parse("{\\rtf1\\deftab360 x}").defaultTabTwips, 360);
        QCOMPARE(RtfReader::parse("{\\rtf1\\deftab0 x}").defaultTabTwips, 720);
    }

    void plainTextJoinsParagraphs()
    {
        const RtfText t = RtfReader::parse("{\\rtf1 a\\tab b\\par c\\line d\\par}");
        // Both a paragraph end and a \line come out as a line break, so plain text no longer tells
        // them apart.
        QCOMPARE(t.plainText(), QStringLiteral("a\tb\nc\nd\n"));
    }

    void escapedValuesReadBack_data()
    {
        // The two columns differ only where escaping changes the value on purpose: line breaks
        // become one kind and control characters vanish.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << "Body Lotion 250ml" << "Body Lotion 250ml";
        QTest::newRow("backslash and braces") << "C:\\path {a} }{ \\par" << "C:\\path {a} }{ \\par";
        QTest::newRow("trailing backslash") << "ends with \\" << "ends with \\";
        QTest::newRow("latin accents") << "Crème brûlée à la façon" << "Crème brûlée à la façon";
        QTest::newRow("greek cyrillic cjk") << "Ωμέγα Привет 日本語" << "Ωμέγα Привет 日本語";
        QTest::newRow("outside the basic plane") << QString::fromUtf8("Smile \xF0\x9F\x98\x80!")
                                                 << QString::fromUtf8("Smile \xF0\x9F\x98\x80!");
        QTest::newRow("high code units") << QStringLiteral("\uFB01 \uFFFD \u8000")
                                         << QStringLiteral("\uFB01 \uFFFD \u8000");
        // The question mark belongs to the value and must survive next to the escaped letters;
        // skipping one character too many after an escape would lose it.
        QTest::newRow("question mark after unicode") << "é?é" << "é?é";
        // If the escape left its number open, the digits 123 would be read as part of the
        // character code.
        QTest::newRow("digits after unicode") << "é123" << "é123";
        // A CR LF pair counts as one break, and a lone LF or CR as one each.
        QTest::newRow("tab and line breaks") << "a\tb\r\nc\nd\re" << "a\tb\nc\nd\ne";
        QTest::newRow("other control characters dropped") << QStringLiteral("a\u0001b\u007Fc") << "abc";
        QTest::newRow("leading blanks kept") << "  two" << "  two";
        QTest::newRow("empty") << "" << "";
    }
    void escapedValuesReadBack()
    {
        QFETCH(QString, value);
        QFETCH(QString, readBack);
        const QString escaped = rtf::escaped(value);
        // Printable ASCII alone may come out, so tabs, line breaks and accented letters all have
        // to be written as control words or escapes.
        for (QChar c : escaped)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7F, qPrintable(escaped));
        // As a page value: right after a control word's delimiter.
        const RtfText t = RtfReader::parse(pageProlog + QStringLiteral(" Label:\\tab ") + escaped + pageTail);
        // The first break ends the value's own paragraph, and the second comes from the empty
        // paragraph of the page tail.
        QCOMPARE(t.plainText(), QStringLiteral("Label:\t") + readBack + QStringLiteral("\n\n"));
    }

    void malformedInputNeverBreaks()
    {
        // Cuts of a page with plain ASCII values read as a prefix of the whole.
        const QString page = pageProlog + " Code:\\tab \\tab 42\\par Description:\\tab A \\{b\\} \\\\c\\par Category:"
                                          "\\tab \\'41B" + pageTail;
        const QString full = RtfReader::parse(page).plainText();
        // Pins the whole text first, since the cuts below are judged against it. It covers escaped
        // braces, a backslash and \'41, which is A.
        QCOMPARE(full, QStringLiteral("Code:\t\t42\nDescription:\tA {b} \\c\nCategory:\tAB\n\n"));
        // Runs from the empty string up to and including the whole page. The run rules are checked
        // at each cut, the prefix rule just where the cut does not fall before a letter or digit.
        for (int n = 0; n <= page.size(); ++n) {
            const RtfText t = RtfReader::parse(page.left(n));
            checkRunsWellFormed(t);
            // A cut inside a word may make another one (\pard becomes \par).
            if (n < page.size() && page.at(n).isLetterOrNumber())
                continue;
            QVERIFY2(full.startsWith(t.plainText()), qPrintable(page.left(n)));
        }
        // Random mixtures of the characters that mean something in RTF.
        QRandomGenerator rng(20240611);
        const QString alphabet = QStringLiteral("{}\\\\\\'?;0123456789-abfipu x\r\n\t\u00e9");
        const QStringList words = {"par", "b", "i", "ul", "u", "uc", "fs", "f", "cf", "plain", "pard", "tab",
                                   "fonttbl", "colortbl", "red", "*", "bin", "'", "deff", "line", "rtf"};
        for (int round = 0; round < 2000; ++round) {
            QString s;
            const int len = int(rng.bounded(1, 120));
            for (int i = 0; i < len; ++i) {
                // About one piece in four is a whole control word, because single characters would
                // seldom spell one. The words ' and * give the hex escape and the ignorable
                // destination mark.
                if (rng.bounded(4) == 0)
                    s += QLatin1Char('\\') + words.at(int(rng.bounded(words.size())));
                else
                    s += alphabet.at(int(rng.bounded(alphabet.size())));
            }
            const RtfText t = RtfReader::parse(s);
            checkRunsWellFormed(t);
            // A failed check inside the helper does not leave this loop. Stopping here prints the
            // one input that broke the rules.
            if (QTest::currentTestFailed()) {
                qWarning() << "input" << s;
                return;
            }
        }
    }

    void deepNestingIsSafe()
    {
        // Far more groups than a reader could follow by calling itself once per brace without
        // risking the stack.
        const int depth = 100000;
        const RtfText t = RtfReader::parse(QString(depth, QLatin1Char('{')) + "\\b x" + QString(depth, QLatin1Char('}'))
                                           + "y");
        // Compares text alone: the groups must still balance, so that y after the last brace is
        // read, but nothing is claimed about its format.
        QCOMPARE(t.plainText(), QStringLiteral("xy"));
        // Formatting below the nesting limit still closes with its group.
        const RtfText shallow = RtfReader::parse("{{{\\b a}}b}");
        QCOMPARE(describe(shallow), QStringLiteral("<b,,12>a | <,,12>b"));
    }

    void buildsTextDocument()
    {
        QTextDocument doc;
        RtfDocument::fill(&doc, pageProlog + " Code:\\tab \\tab 12\\par {\\i\\cf1 it}\\par" + pageTail);
        // The four \par, two in the body and two in the tail, make four breaks and therefore five
        // blocks, the last of them empty.
        QCOMPARE(doc.toPlainText(), QStringLiteral("Code:\t\t12\nit\n\n\n"));
        QCOMPARE(doc.blockCount(), 5);
        QTextCursor c(doc.firstBlock());
        // A cursor reports the format of the character before it, so it has to step over the first
        // one.
        c.movePosition(QTextCursor::NextCharacter);
        const QTextCharFormat first = c.charFormat();
        QCOMPARE(first.fontWeight(), int(QFont::Bold));
        QCOMPARE(first.fontFamilies().toStringList(), QStringList{"Arial"});
        QCOMPARE(first.fontPointSize(), 10.0);
        QVERIFY(!first.fontItalic());
        QTextCursor second(doc.firstBlock().next());
        second.movePosition(QTextCursor::NextCharacter);
        QVERIFY(second.charFormat().fontItalic());
        // The bold set in the prolog carries into the inner group, which adds italic to it.
        QVERIFY(second.charFormat().fontWeight() == int(QFont::Bold));
        // \cf1 names no entry of the one-colour table: automatic colour.
        QVERIFY(!second.charFormat().hasProperty(QTextFormat::ForegroundBrush));
        // Tab stops every 720 twips: half an inch.
        QCOMPARE(doc.defaultTextOption().tabStopDistance(), 48.0);

        // Fills the same document again. The leading semicolon leaves entry 0 empty, so \cf1 is
        // the colour given here.
        RtfDocument::fill(&doc, QStringLiteral("{\\rtf1{\\colortbl;\\red10\\green20\\blue30;}\\cf1 c}"));
        QTextCursor col(doc.firstBlock());
        col.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(col.charFormat().foreground().color(), QColor(10, 20, 30));
        QCOMPARE(doc.toPlainText(), QStringLiteral("c"));
        // Refilling replaces the content.
        RtfDocument::fill(&doc, QStringLiteral("{\\rtf1 new}"));
        QCOMPARE(doc.toPlainText(), QStringLiteral("new"));
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
MERCANTA_TEST_MAIN(tst_Rtf)
#include "tst_rtf.moc"
