/*
 * Checks the parsing of a tips file, the random draw of tip numbers and the dialog that shows the
 * tips. Bytes go through parseTips into a list, TipDraw picks a number counted from 1, and frmTip
 * puts that entry into its label; the tests try these stages alone and then through the window's
 * buttons. A dialog test prepares the program directory before it constructs the window, because
 * the text is already loaded when the constructor returns. The settings store outlives a single
 * test, so it is reset before each one.
 */
#include "common/settingsstore.h"
#include "auxiliary/tips.h"
#include "auxiliary/ui/frmtip.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

using namespace mercanta;
using mercanta::test::TestEnv;

namespace {

// The file is opened without text mode, so CR, LF and invalid UTF-8 reach the reader exactly as
// the test gives them. Empty content still creates the file, which keeps "empty file" apart from
// "missing file".
QString programDirWithTips(const QByteArray &content)
{
    const QString dir = TestEnv::newProgramDir(false);
    QFile f(QDir(dir).filePath(QStringLiteral("TIPOFDAY.TXT")));
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return dir;
}

// The fallback text differs from both stored values, "0" and "1", so a setting that was not
// written at all cannot pass for one that was switched off.
QString showTipsSetting()
{
    return SettingsStore::read(QString::fromLatin1(SettingsStore::Options), QStringLiteral("Show Tips at Startup"),
                               QStringLiteral("(absent)"));
}

// Finds a child by type and object name and gives null when nothing matches both. windowLayout
// checks the pointers for null; the other tests use them directly and so depend on the names it
// verifies.
template <typename T> T *control(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

class TestTip : public QObject
{
    Q_OBJECT
private slots:
    // Opening the dialog writes the startup setting, so without this reset one test would start
    // with the tick left by another.
    void init() { TestEnv::resetSettings(); }

    void parse_data();
    void parse();
    void readFile();
    void missingText();
    void drawNeverRepeats_data();
    void drawNeverRepeats();
    void drawFewTips();

    void windowLayout();
    void threeTipsNeverTwiceInARow();
    void fewTipsNextTipEnds_data();
    void fewTipsNextTipEnds();
    void missingFile();
    void checkBoxWritesSetting();
    void okAndEscapeClose();
    void deliveredTips();
};

// The rows fix two rules. A line ending closes a tip and does not start another, so "\n\n" gives
// two empty tips and not three, and a lone CR is ordinary text. Bytes are read as UTF-8 with the
// byte order mark dropped, but content that is not valid UTF-8 is read as Latin-1, so a single
// 0xE9 still becomes an accented e.
void TestTip::parse_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("tips");
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("crlf lines") << QByteArray("one\r\ntwo\r\nthree\r\n") << QStringList{"one", "two", "three"};
    QTest::newRow("no final line ending") << QByteArray("one\r\ntwo") << QStringList{"one", "two"};
    QTest::newRow("lf lines") << QByteArray("one\ntwo\n") << QStringList{"one", "two"};
    QTest::newRow("mixed endings") << QByteArray("one\ntwo\r\nthree") << QStringList{"one", "two", "three"};
    QTest::newRow("empty line is a tip") << QByteArray("one\r\n\r\nthree\r\n") << QStringList{"one", "", "three"};
    QTest::newRow("only a line ending") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("two empty lines") << QByteArray("\n\n") << QStringList{"", ""};
    QTest::newRow("carriage return inside a line") << QByteArray("a\rb\r\n") << QStringList{"a\rb"};
    QTest::newRow("blanks kept") << QByteArray("  indented \r\n") << QStringList{"  indented "};
    QTest::newRow("utf-8") << QByteArray("Caf\xc3\xa9 prices \xe2\x82\xac\r\n")
                           << QStringList{QStringLiteral("Caf\u00e9 prices \u20ac")};
    QTest::newRow("utf-8 byte order mark") << QByteArray("\xef\xbb\xbfone\r\n") << QStringList{"one"};
    QTest::newRow("latin-1") << QByteArray("Caf\xe9\r\nna\xefve\r\n")
                             << QStringList{QStringLiteral("Caf\u00e9"), QStringLiteral("na\u00efve")};
}

void TestTip::parse()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, tips);
    QCOMPARE(parseTips(content), tips);
}

void TestTip::readFile()
{
    // The list starts with a stale entry to show that a failed read empties it, so a caller cannot
    // go on showing tips from an earlier file.
    QStringList tips{QStringLiteral("stale")};
    QVERIFY(!readTipsFile(QString(), &tips));
    QVERIFY(tips.isEmpty());

    const QString dir = TestEnv::newProgramDir(false);
    tips = {QStringLiteral("stale")};
    QVERIFY(!readTipsFile(QDir(dir).filePath(QStringLiteral("TIPOFDAY.TXT")), &tips));
    QVERIFY(tips.isEmpty());
    QVERIFY(!readTipsFile(dir, &tips)); // a folder is no tips file

    const QString withTips = programDirWithTips("first\r\nsecond\r\n");
    QVERIFY(readTipsFile(QDir(withTips).filePath(QStringLiteral("TIPOFDAY.TXT")), &tips));
    QCOMPARE(tips, (QStringList{"first", "second"}));
}

void TestTip::missingText()
{
    QCOMPARE(missingTipsText(),
             QStringLiteral("That the TIPOFDAY.TXT file was not found?\r\n\r\nCreate a text file named TIPOFDAY.TXT "
                            "using NotePad with 1 tip per line.Then place it in the same directory as the "
                            "application."));
}

void TestTip::drawNeverRepeats_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("two tips") << 2 << 1u;
    QTest::newRow("three tips") << 3 << 7u;
    QTest::newRow("three tips, other seed") << 3 << 12345u;
    QTest::newRow("thirty tips") << 30 << 99u;
}

// Follows the draw step by step with a seeded generator, which makes a failure repeatable. Before
// the first draw the current number is 0, meaning no tip yet, and that 0 then becomes the previous
// number.
void TestTip::drawNeverRepeats()
{
    QFETCH(int, count);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    TipDraw draw;
    QCOMPARE(draw.current(), 0);
    // Indexed by tip number, so slot 0 stays unused and count + 1 entries are needed.
    QList<int> seen(count + 1, 0);
    int last = draw.next(count, random);
    QVERIFY(last >= 1 && last <= count);
    QCOMPARE(draw.previous(), 0);
    // An average of 300 draws for each tip: three tips get 900 draws, and the last check asks for
    // more than 150 of each, half the expected share. A draw that avoided repeats by favouring
    // some tips would fail there.
    const int draws = 300 * count;
    for (int i = 0; i < draws; ++i) {
        const int n = draw.next(count, random);
        QVERIFY2(n >= 1 && n <= count, qPrintable(QString::number(n)));
        QVERIFY2(n != last, qPrintable(QStringLiteral("tip %1 twice at draw %2").arg(n).arg(i)));
        QCOMPARE(draw.previous(), last);
        QCOMPARE(draw.current(), n);
        ++seen[n];
        last = n;
    }
    // Every tip turns up, about equally often.
    for (int n = 1; n <= count; ++n)
        QVERIFY2(seen[n] > draws / count / 2, qPrintable(QStringLiteral("tip %1: %2").arg(n).arg(seen[n])));
}

// With one tip a repeat cannot be avoided, so 1 comes back each time; with no tips the answer is
// 0. Neither case may loop in search of a different number.
void TestTip::drawFewTips()
{
    QRandomGenerator random(3);
    TipDraw one;
    for (int i = 0; i < 5; ++i)
        QCOMPARE(one.next(1, random), 1);
    TipDraw none;
    for (int i = 0; i < 5; ++i)
        QCOMPARE(none.next(0, random), 0);
    // A list that became shorter than the tip shown still gives a valid tip.
    TipDraw shrunk;
    // Draws until the tip shown is 6 or higher, so its number lies outside the list of three used
    // next.
    while (shrunk.next(10, random) < 6) {
    }
    const int n = shrunk.next(3, random);
    QVERIFY(n >= 1 && n <= 3);
}

void TestTip::windowLayout()
{
    frmTip tip(programDirWithTips("only\r\n"), nullptr);
    QCOMPARE(tip.windowTitle(), QStringLiteral("Tip of the Day"));
    QVERIFY(!tip.isModal());
    QCOMPARE(tip.size(), QSize(361, 219));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(tip.minimumSize(), tip.maximumSize());
    QVERIFY(!(tip.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    auto *heading = control<QLabel>(&tip, "lblHeading");
    auto *text = control<QLabel>(&tip, "lblTipText");
    auto *ok = control<QPushButton>(&tip, "cmdOK");
    auto *next = control<QPushButton>(&tip, "cmdNextTip");
    auto *check = control<QCheckBox>(&tip, "chkLoadTipsAtStartup");
    QVERIFY(heading && text && ok && next && check);
    QCOMPARE(heading->text(), QStringLiteral("Did you know..."));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    QCOMPARE(next->text(), QStringLiteral("&Next Tip"));
    QCOMPARE(check->text(), QStringLiteral("&Show Tips at Startup"));
    QCOMPARE(text->size(), QSize(217, 109));
    QCOMPARE(ok->size(), QSize(81, 25));
    QCOMPARE(next->size(), QSize(81, 25));
    QVERIFY(text->wordWrap());
    // Plain text keeps a tip containing angle brackets or ampersands from being rendered as
    // markup.
    QCOMPARE(text->textFormat(), Qt::PlainText);
}

void TestTip::threeTipsNeverTwiceInARow()
{
    const QStringList three{"Press F5 to refresh.", "Drag a column header.", "Use the side bar."};
    frmTip tip(programDirWithTips("Press F5 to refresh.\r\nDrag a column header.\r\nUse the side bar.\r\n"), nullptr);
    QCOMPARE(tip.tips(), three);
    auto *text = control<QLabel>(&tip, "lblTipText");
    auto *next = control<QPushButton>(&tip, "cmdNextTip");
    QVERIFY(three.contains(text->text()));
    // currentTip counts from 1 while the list counts from 0, hence the subtraction.
    QCOMPARE(text->text(), three.at(tip.currentTip() - 1));

    QSet<QString> shown{text->text()};
    QString last = text->text();
    for (int i = 0; i < 300; ++i) {
        next->click();
        QVERIFY(three.contains(text->text()));
        QVERIFY2(text->text() != last, qPrintable(QStringLiteral("same tip twice at click %1").arg(i)));
        last = text->text();
        shown.insert(last);
    }
    // With 300 clicks and no immediate repeats, all three texts must have turned up, so the draw
    // does not just swap between two of them.
    QCOMPARE(shown.size(), 3);
    QVERIFY(!QApplication::overrideCursor()); // the hourglass went away each time
}

void TestTip::fewTipsNextTipEnds_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one tip") << QByteArray("The only tip.\r\n") << QStringLiteral("The only tip.");
    QTest::newRow("one empty tip") << QByteArray("\r\n") << QString();
    QTest::newRow("empty file") << QByteArray() << QString();
}

// With fewer than two tips there is nothing else to show, so repeated clicks leave the text as it
// was. The number stays 1 for a single tip, even an empty one, and 0 for an empty file.
void TestTip::fewTipsNextTipEnds()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    frmTip tip(programDirWithTips(content), nullptr);
    auto *text = control<QLabel>(&tip, "lblTipText");
    QCOMPARE(text->text(), shown);
    for (int i = 0; i < 5; ++i)
        control<QPushButton>(&tip, "cmdNextTip")->click();
    QCOMPARE(text->text(), shown);
    QCOMPARE(tip.currentTip(), content.isEmpty() ? 0 : 1);
}

void TestTip::missingFile()
{
    const QString dir = TestEnv::newProgramDir(false);
    frmTip tip(dir, nullptr);
    // The window is shown first because isVisible on the heading is false while its parent is
    // hidden.
    tip.show();
    QVERIFY(tip.tips().isEmpty());
    auto *heading = control<QLabel>(&tip, "lblHeading");
    auto *text = control<QLabel>(&tip, "lblTipText");
    QCOMPARE(text->text(), missingTipsText());
    QCOMPARE(heading->text(), QStringLiteral("Did you know..."));
    QVERIFY(heading->isVisible());
    QVERIFY(heading->geometry().bottom() <= text->geometry().top());
    // "&Next Tip" leaves the explanation standing.
    control<QPushButton>(&tip, "cmdNextTip")->click();
    QCOMPARE(text->text(), missingTipsText());

    QVERIFY(!tip.LoadTips(QString()));
    QVERIFY(!tip.LoadTips(QDir(dir).filePath(QStringLiteral("TIPOFDAY.TXT"))));
    QVERIFY(tip.tips().isEmpty());

    // A program directory that is not known at all.
    frmTip nowhere(QString(), nullptr);
    QCOMPARE(control<QLabel>(&nowhere, "lblTipText")->text(), missingTipsText());
}

void TestTip::checkBoxWritesSetting()
{
    SettingsStore::write(QString::fromLatin1(SettingsStore::Options), QStringLiteral("Show Tips at Startup"),
                         QStringLiteral("0"));
    // The stored "0" is overwritten by constructing the dialog, before it is shown or clicked.
    frmTip tip(programDirWithTips("a\r\nb\r\n"), nullptr);
    auto *check = control<QCheckBox>(&tip, "chkLoadTipsAtStartup");
    QVERIFY(check->isChecked());
    QCOMPARE(showTipsSetting(), QStringLiteral("1")); // every opening ticks it

    check->click();
    QVERIFY(!check->isChecked());
    QCOMPARE(showTipsSetting(), QStringLiteral("0"));
    check->click();
    QCOMPARE(showTipsSetting(), QStringLiteral("1"));
    check->click();
    // Closing must leave the last choice alone, so the unticked state is still stored afterwards.
    tip.close();
    QCOMPARE(showTipsSetting(), QStringLiteral("0"));

    TestEnv::resetSettings();
    frmTip again(programDirWithTips("a\r\n"), nullptr);
    QCOMPARE(showTipsSetting(), QStringLiteral("1"));
}

void TestTip::okAndEscapeClose()
{
    // Each block builds its own window, because the one before has been closed by the way out
    // under test: the OK button, Escape, and Return, which reaches OK as the default button.
    const QString dir = programDirWithTips("a\r\nb\r\n");
    {
        frmTip tip(dir, nullptr);
        tip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tip));
        control<QPushButton>(&tip, "cmdOK")->click();
        QVERIFY(!tip.isVisible());
    }
    {
        frmTip tip(dir, nullptr);
        tip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tip));
        QTest::keyClick(&tip, Qt::Key_Escape);
        QVERIFY(!tip.isVisible());
    }
    {
        frmTip tip(dir, nullptr);
        tip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tip));
        QTest::keyClick(&tip, Qt::Key_Return);
        QVERIFY(!tip.isVisible());
    }
}

void TestTip::deliveredTips()
{
    // The tips file shipped beside the program.
    QFile source(QStringLiteral(MERCANTA_SOURCE_DIR "/resources/TIPOFDAY.TXT"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray content = source.readAll();
    // Equal counts of LF and CRLF prove that no line ends in a bare LF.
    QCOMPARE(content.count('\n'), content.count("\r\n"));
    QVERIFY(content.endsWith("\r\n"));

    frmTip tip(TestEnv::buildAppDir(), nullptr);
    QCOMPARE(tip.tips(), parseTips(content));
    QVERIFY(tip.tips().size() >= 20);
    auto *text = control<QLabel>(&tip, "lblTipText");
    // Measured with the label's own font and width. The 10000 pixel height only gives the wrapped
    // text room, so the result is the height the tip needs and can be compared with the label's
    // height.
    const QFontMetrics metrics(text->font());
    for (const QString &t : tip.tips()) {
        QVERIFY(!t.trimmed().isEmpty());
        // Every tip fits the tip area.
        const QRect needed = metrics.boundingRect(QRect(0, 0, text->width(), 10000), Qt::TextWordWrap, t);
        QVERIFY2(needed.height() <= text->height(), qPrintable(t));
    }
}

MERCANTA_TEST_MAIN(TestTip)
#include "tst_tip.moc"
