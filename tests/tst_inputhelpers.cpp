/*
 * Checks the small helpers that react to typing and keys: the short date check, the numeric field
 * filter, Ctrl+Tab switching and completion in a recipient box. Plain functions are run through
 * tables of rows, and the objects that carry the same rules into widgets are then driven with
 * simulated key clicks. For the date check, a responder answers the message box and a throwaway
 * script stands in for the desktop's region settings program. Each test builds its own widgets and
 * temporary directories, so none depends on what another left behind.
 */
#include "common/numerickeys.h"
#include "common/recipientcompletion.h"
#include "common/recipientkeys.h"
#include "common/shortdate.h"
#include "common/tabswitch.h"
#include "common/ui/numerickeyfilter.h"
#include "common/ui/recipientboxkeys.h"
#include "common/ui/shortdatecheck.h"
#include "common/ui/tabkeyswitch.h"
#include "support/modalresponder.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace mercanta;
using mercanta::test::ModalResponder;

// The tabIndex table has a column of this type, and Qt Test can store a column only if its type is
// known to the meta-type system.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// A control that takes every key itself, as a grid or a rich-text box does.
class KeyEater : public QWidget
{
public:
    using QWidget::QWidget;
    QList<int> keys; // without the modifier keys themselves

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // QTest::keyClick() with modifiers also sends presses of the modifier keys themselves.
        // Dropping them here lets a test compare the list with just the keys it meant to send.
        if (e->key() != Qt::Key_Control && e->key() != Qt::Key_Shift && e->key() != Qt::Key_Alt)
            keys << e->key();
        // The base handler is not called and the event stays accepted, so the key ends here and
        // does not climb to the parent widget. A tab switch that relied on unhandled keys reaching
        // the window would therefore never see it.
        e->accept();
    }
};

// Writes a file and gives its owner the right to run it; the default content is a script that
// succeeds and does nothing. QVERIFY returns from the function it stands in, so this helper has to
// return void, and a failure here leaves only the helper, not the calling test.
void makeExecutable(const QString &path, const QByteArray &content = "#!/bin/sh\nexit 0\n")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot named like a test with
// _data added is not a test itself: it fills the table, and the test then runs once for each row.
class TestInputHelpers : public QObject
{
    Q_OBJECT
private slots:
    void fourDigitYear_data();
    void fourDigitYear();
    void shortDateMessageText();
    void shortDateCheckDialog_data();
    void shortDateCheckDialog();
    void regionToolSearch_data();
    void regionToolSearch();

    void numericKey_data();
    void numericKey();
    void numericFieldTyping();

    void tabIndex_data();
    void tabIndex();
    void tabWidgetSwitchSeesKeysFirst();
    void tabBarSwitch();
    void tabSwitchStaysInItsWindow();

    void recipientCompletion_data();
    void recipientCompletion();
    void recipientBoxCompletesWhatIsTyped();
    void recipientKey_data();
    void recipientKey();
    void recipientBoxDeleteAfterCompletion();
    void recipientBoxEnterAndBackspace();
};

// The rows fix the rule as a run of four y in either case. Day, month, separators and the position
// of the year make no difference.
void TestInputHelpers::fourDigitYear_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("fourDigits");
    QTest::newRow("dd/MM/yyyy") << "dd/MM/yyyy" << true;
    QTest::newRow("YYYY-MM-DD") << "YYYY-MM-DD" << true;
    QTest::newRow("d.M.yyyy") << "d.M.yyyy" << true;
    QTest::newRow("mixed case") << "M/d/YyYy" << true;
    QTest::newRow("dd/MM/yy") << "dd/MM/yy" << false;
    QTest::newRow("M/d/yy") << "M/d/yy" << false;
    QTest::newRow("three y") << "dd-MM-yyy" << false;
    // Four y in total, but only two in a row on each side, so counting the letters instead of
    // looking for a run would get this row wrong.
    QTest::newRow("split years") << "yy/MM/yy" << false;
    QTest::newRow("empty") << "" << false;
}

void TestInputHelpers::fourDigitYear()
{
    QFETCH(QString, pattern);
    QFETCH(bool, fourDigits);
    QCOMPARE(shortDateHasFourDigitYear(pattern), fourDigits);
}

// Compares the message to the letter, including the space before the blank line, so any rewording
// has to be made here as well.
void TestInputHelpers::shortDateMessageText()
{
    QCOMPARE(shortDateMessage(),
             QStringLiteral("It is recommended for 'Year 2000' compliancy that your Windows Short Date style displays "
                            "a four-digit year. \n\nClick OK to make this change now."));
}

// Each row pairs a pattern and the presence of a tool with the button that will be pressed. Answer
// and result travel as int, which spares both enums a meta-type declaration.
void TestInputHelpers::shortDateCheckDialog_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("withTool");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("expected");
    // OK is queued in this row too, but no message may come up to use it: the pattern alone
    // decides the result.
    QTest::newRow("four digits, no message") << "dd/MM/yyyy" << true << int(QMessageBox::Ok)
                                              << int(ShortDateCheckResult::FourDigitYear);
    QTest::newRow("upper-case pattern, no message") << "YYYY-MM-DD" << true << int(QMessageBox::Ok)
                                                     << int(ShortDateCheckResult::FourDigitYear);
    QTest::newRow("two digits, cancel") << "dd/MM/yy" << true << int(QMessageBox::Cancel)
                                        << int(ShortDateCheckResult::Cancelled);
    QTest::newRow("two digits, OK opens the tool") << "dd/MM/yy" << true << int(QMessageBox::Ok)
                                                   << int(ShortDateCheckResult::ToolStarted);
    // An empty pattern counts as one without a four-digit year, so the message does appear.
    // Pressing OK then has nothing to start, which is reported as a result of its own.
    QTest::newRow("empty pattern, OK without a tool") << "" << false << int(QMessageBox::Ok)
                                                      << int(ShortDateCheckResult::NoTool);
}

// Runs the whole check with a script in place of the real settings program. The script leaves a
// marker file holding its arguments, so the test can tell whether it was started and with what.
void TestInputHelpers::shortDateCheckDialog()
{
    QFETCH(QString, pattern);
    QFETCH(bool, withTool);
    QFETCH(int, answer);
    QFETCH(int, expected);

    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("opened"));
    // Stays empty when the row asks for no tool, which is how the check is told that none was
    // found.
    std::optional<RegionSettingsTool> tool;
    if (withTool) {
        const QString script = dir.filePath(QStringLiteral("region-tool"));
        // The shell's echo joins the arguments with blanks, so "region" and "two words" arrive in
        // the marker as "region two words" and a line end, which the reader below trims.
        makeExecutable(script, "#!/bin/sh\necho \"$@\" > \"" + QFile::encodeName(marker) + "\"\n");
        tool = RegionSettingsTool{script, {QStringLiteral("region"), QStringLiteral("two words")}};
    }

    ModalResponder responder;
    // The answer must be waiting before the check starts, because the call returns only after its
    // question has been answered.
    responder.queueButton(QMessageBox::StandardButton(answer));
    const ShortDateCheckResult result = runShortDateCheck(nullptr, pattern, tool);
    QCOMPARE(int(result), expected);

    if (expected == int(ShortDateCheckResult::FourDigitYear)) {
        QCOMPARE(responder.count(), 0);
    } else {
        // One message, not more: neither Cancel nor a missing tool may bring up a second box.
        QCOMPARE(responder.count(), 1);
        QCOMPARE(responder.texts().first(), shortDateMessage());
        QCOMPARE(responder.icons().first(), QMessageBox::Warning);
    }

    if (expected == int(ShortDateCheckResult::ToolStarted)) {
        const auto written = [&marker] {
            QFile f(marker);
            return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
        };
        // The script runs as a separate process and may finish after the check has returned, so
        // the comparison is repeated until it holds or times out. A marker that does not exist
        // yet, or that the shell has created but not filled, reads as empty and just leads to
        // another try.
        QTRY_COMPARE(written(), QByteArray("region two words"));
    } else {
        // That something does not happen cannot be waited for, so a script started by mistake gets
        // a tenth of a second to leave its marker before the test looks.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(marker));
    }
}

// The executables column says which programs exist, not which is preferred: "gnome first" lists
// kcmshell5 before gnome-control-center and still expects the latter. An empty program name means
// that no tool should be found.
void TestInputHelpers::regionToolSearch_data()
{
    QTest::addColumn<QStringList>("executables");
    QTest::addColumn<QStringList>("plainFiles");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList() << QStringList() << QString() << QStringList();
    QTest::newRow("gnome first") << QStringList{"kcmshell5", "gnome-control-center"} << QStringList()
                                 << "gnome-control-center" << QStringList{"region"};
    QTest::newRow("cinnamon before kde") << QStringList{"kcmshell5", "cinnamon-settings"} << QStringList()
                                         << "cinnamon-settings" << QStringList{"region"};
    QTest::newRow("plasma 6") << QStringList{"kcmshell6", "xfce4-settings-manager"} << QStringList()
                              << "kcmshell6" << QStringList{"kcm_regionandlang"};
    // The same region page has different names: kcmshell5 is given "formats", while kcmshell6 and
    // systemsettings are given "kcm_regionandlang".
    QTest::newRow("plasma 5") << QStringList{"kcmshell5"} << QStringList() << "kcmshell5"
                              << QStringList{"formats"};
    QTest::newRow("xfce") << QStringList{"xfce4-settings-manager"} << QStringList() << "xfce4-settings-manager"
                          << QStringList();
    // gnome-control-center would win by order, but here it is a file without the right to execute,
    // so the search has to go on to systemsettings.
    QTest::newRow("not executable is skipped") << QStringList{"systemsettings"}
                                               << QStringList{"gnome-control-center"} << "systemsettings"
                                               << QStringList{"kcm_regionandlang"};
}

void TestInputHelpers::regionToolSearch()
{
    QFETCH(QStringList, executables);
    QFETCH(QStringList, plainFiles);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    // Only this directory is handed to the search, so the programs installed on the machine
    // running the test have no influence.
    QTemporaryDir dir;
    for (const QString &name : executables)
        makeExecutable(dir.filePath(name));
    // Opening for writing creates an empty file, and a newly created file gets no execute
    // permission.
    for (const QString &name : plainFiles) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const auto tool = findRegionSettingsTool({dir.path()});
    if (program.isEmpty()) {
        QVERIFY(!tool.has_value());
        return;
    }
    QVERIFY(tool.has_value());
    // The program comes back with its full path in the searched directory, not as a bare name.
    QCOMPARE(tool->program, dir.filePath(program));
    QCOMPARE(tool->arguments, arguments);
}

// A row gives the text already in the field and the character typed next. The text matters only
// for the point, which is allowed once: it passes after "1" but not after "1.5".
void TestInputHelpers::numericKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("typed");
    QTest::addColumn<bool>("passes");
    for (char c = '0'; c <= '9'; ++c)
        QTest::addRow("digit %c", c) << "12.5" << QChar(QLatin1Char(c)) << true;
    QTest::newRow("first point") << "1" << QChar(u'.') << true;
    QTest::newRow("point into empty") << "" << QChar(u'.') << true;
    QTest::newRow("second point") << "1.5" << QChar(u'.') << false;
    QTest::newRow("minus") << "" << QChar(u'-') << false;
    QTest::newRow("minus after digits") << "15" << QChar(u'-') << false;
    QTest::newRow("comma") << "1" << QChar(u',') << false;
    QTest::newRow("blank") << "1" << QChar(u' ') << false;
    QTest::newRow("plus") << "" << QChar(u'+') << false;
    QTest::newRow("letter") << "" << QChar(u'e') << false;
    // Backspace reaches the filter as a character too. Refusing it along with the other control
    // characters would leave the user unable to correct the field.
    QTest::newRow("backspace") << "1.5" << QChar(u'\b') << true;
    QTest::newRow("backspace on empty") << "" << QChar(u'\b') << true;
    QTest::newRow("carriage return") << "1" << QChar(u'\r') << false;
    QTest::newRow("tab") << "1" << QChar(u'\t') << false;
    QTest::newRow("ctrl-v") << "1" << QChar(char16_t(22)) << false;
    // This is a digit to Unicode, and QChar::isDigit() would accept it. Only the ASCII digits 0 to
    // 9 may pass.
    QTest::newRow("arabic-indic digit") << "" << QChar(char16_t(0x0663)) << false;
}

void TestInputHelpers::numericKey()
{
    QFETCH(QString, text);
    QFETCH(QChar, typed);
    QFETCH(bool, passes);
    const QChar result = numericKeyFilter(typed, text);
    // A refused key is answered with the null character, an accepted one with itself unchanged.
    QCOMPARE(result, passes ? typed : QChar());
}

// Checks the same rule on a live field, where the filter sees key events and the line edit's own
// editing has to go on working.
void TestInputHelpers::numericFieldTyping()
{
    QLineEdit edit;
    new NumericKeyFilter(&edit);
    QTest::keyClicks(&edit, QStringLiteral("1.5"));
    QCOMPARE(edit.text(), QStringLiteral("1.5"));
    // Each of these five is refused for itself: a second point, a minus, a comma, a blank and a
    // letter.
    QTest::keyClicks(&edit, QStringLiteral(".-, a"));
    QCOMPARE(edit.text(), QStringLiteral("1.5"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("1."));
    // Takes away the point, leaving "1". A new point is then accepted again, because the rule
    // looks at the present text and not at what was typed before.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, QStringLiteral(".25"));
    QCOMPARE(edit.text(), QStringLiteral("1.25"));
    // Editing keys that type no character still work.
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QCOMPARE(edit.text(), QStringLiteral(".25"));
    // After Home and Delete the caret stands before ".25". The minus is dropped and the 0 goes in
    // at the caret, which gives "0.25".
    QTest::keyClicks(&edit, QStringLiteral("-0"));
    QCOMPARE(edit.text(), QStringLiteral("0.25"));
}

// Besides the new index, the rows say whether the key counts as a switch key at all. The two
// differ for "single tab stays" and "no tabs": the key is a switch key although the index does not
// move.
void TestInputHelpers::tabIndex_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("switchKey");
    // A row value must have exactly the type of its column. A bare Qt::ControlModifier is a single
    // enumerator and not a set of flags, hence these constants and the explicit conversions below.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("ctrl+tab next") << 6 << 2 << int(Qt::Key_Tab) << ctrl << 3 << true;
    // Six tabs have the indexes 0 to 5, so the step after 5 leads to 0 and, two rows on, the step
    // before 0 leads to 5.
    QTest::newRow("ctrl+tab wraps to first") << 6 << 5 << int(Qt::Key_Tab) << ctrl << 0 << true;
    QTest::newRow("ctrl+shift+tab previous") << 6 << 2 << int(Qt::Key_Tab) << ctrlShift << 1 << true;
    QTest::newRow("ctrl+shift+tab wraps to last") << 6 << 0 << int(Qt::Key_Tab) << ctrlShift << 5 << true;
    // Qt usually reports Tab with Shift held as Key_Backtab, but Key_Tab with the Shift modifier
    // can occur as well. Both forms have to step backwards.
    QTest::newRow("ctrl+backtab wraps to last") << 6 << 0 << int(Qt::Key_Backtab) << ctrlShift << 5 << true;
    QTest::newRow("ctrl+alt+tab like ctrl+tab") << 6 << 5 << int(Qt::Key_Tab)
                                                << (ctrl | Qt::AltModifier) << 0 << true;
    QTest::newRow("ctrl+alt+shift+tab like ctrl+shift+tab")
        << 4 << 0 << int(Qt::Key_Backtab) << (ctrlShift | Qt::AltModifier) << 3 << true;
    QTest::newRow("tab alone") << 6 << 2 << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << 2 << false;
    QTest::newRow("shift+tab alone") << 6 << 2 << int(Qt::Key_Backtab)
                                     << Qt::KeyboardModifiers(Qt::ShiftModifier) << 2 << false;
    QTest::newRow("alt+tab") << 6 << 2 << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::AltModifier) << 2 << false;
    QTest::newRow("ctrl+other key") << 6 << 2 << int(Qt::Key_PageDown) << ctrl << 2 << false;
    QTest::newRow("single tab stays") << 1 << 0 << int(Qt::Key_Tab) << ctrl << 0 << true;
    QTest::newRow("no tabs") << 0 << -1 << int(Qt::Key_Tab) << ctrl << -1 << true;
    QTest::newRow("none selected, next") << 3 << -1 << int(Qt::Key_Tab) << ctrl << 0 << true;
    // No selection needs care when going back: plain wrap-around arithmetic would give (-1 - 1 +
    // 3) % 3 = 1, but the last tab, 2, is expected.
    QTest::newRow("none selected, previous") << 3 << -1 << int(Qt::Key_Tab) << ctrlShift << 2 << true;
}

void TestInputHelpers::tabIndex()
{
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, expected);
    QFETCH(bool, switchKey);
    QCOMPARE(tabSwitchIndex(count, current, key, modifiers), expected);
    QCOMPARE(isTabSwitchKey(key, modifiers), switchKey);
}

// Puts a control that swallows keys on each page, so the tabs can change only if the switch sees
// the key before the control with the focus does.
void TestInputHelpers::tabWidgetSwitchSeesKeysFirst()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *tabs = new QTabWidget;
    layout->addWidget(tabs);
    QList<KeyEater *> eaters;
    for (int i = 0; i < 4; ++i) {
        eaters << new KeyEater;
        tabs->addTab(eaters.last(), QStringLiteral("Tab %1").arg(i + 1));
    }
    new TabKeySwitch(&window, tabs);
    QSignalSpy changed(tabs, &QTabWidget::currentChanged);

    tabs->setCurrentIndex(3);
    // Moving to the last tab was itself a change. Clearing the spy makes the counts below cover
    // the key clicks alone.
    changed.clear();
    // The control with the key would swallow it; the window acts first.
    QTest::keyClick(eaters[3], Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 0);
    // A click is a press and a release, and together they may move the tabs by one step only.
    QCOMPARE(changed.count(), 1);
    QTest::keyClick(eaters[0], Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(tabs->currentIndex(), 3);
    QTest::keyClick(eaters[3], Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(tabs->currentIndex(), 0);
    // One change for each of the three clicks: 3 to 0, 0 to 3 and 3 to 0 again.
    QCOMPARE(changed.count(), 3);
    QVERIFY(eaters[0]->keys.isEmpty());
    QVERIFY(eaters[3]->keys.isEmpty());

    // Other keys still reach the control and change nothing.
    QTest::keyClick(eaters[0], Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(eaters[0], Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(eaters[0]->keys, (QList<int>{Qt::Key_A, Qt::Key_PageDown}));
    QCOMPARE(tabs->currentIndex(), 0);
}

// The same switch works on a bare tab bar without pages. The keys are sent to the line edit beside
// it, so the bar needs no focus of its own.
void TestInputHelpers::tabBarSwitch()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *bar = new QTabBar;
    for (const char *caption : {"General", "Prices", "Stock"})
        bar->addTab(QString::fromLatin1(caption));
    auto *edit = new QLineEdit;
    layout->addWidget(bar);
    layout->addWidget(edit);
    new TabKeySwitch(&window, bar);
    // Adding the first tab already made it current, so the spy is set up afterwards and starts
    // from zero.
    QSignalSpy changed(bar, &QTabBar::currentChanged);

    QCOMPARE(bar->currentIndex(), 0);
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(bar->currentIndex(), 2);
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(bar->currentIndex(), 0);
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(bar->currentIndex(), 1);
    QCOMPARE(changed.count(), 3);

    // The plain helper does the same on a strip it is handed.
    QVERIFY(switchTab(bar, Qt::Key_Tab, Qt::ControlModifier));
    QCOMPARE(bar->currentIndex(), 2);
    // The result tells whether the key was a switch key. Ctrl+Right is not one, so the call
    // returns false and the bar stays on 2.
    QVERIFY(!switchTab(bar, Qt::Key_Right, Qt::ControlModifier));
    QCOMPARE(bar->currentIndex(), 2);
}

// A switch set on one window must leave the keys of another alone, or Ctrl+Tab there would turn
// pages out of the user's sight.
void TestInputHelpers::tabSwitchStaysInItsWindow()
{
    QWidget window;
    auto *tabs = new QTabWidget(&window);
    tabs->addTab(new QWidget, QStringLiteral("One"));
    tabs->addTab(new QWidget, QStringLiteral("Two"));
    new TabKeySwitch(&window, tabs);

    QWidget other;
    auto *eater = new KeyEater(&other);
    QTest::keyClick(eater, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 0);
    // Qt uses a plain Tab to move the focus but passes Ctrl+Tab on to keyPressEvent(), so the
    // control records it when no switch steps in.
    QCOMPARE(eater->keys, QList<int>{Qt::Key_Tab});
}

void TestInputHelpers::recipientCompletion_data()
{
    // The transaction window's recipient box and the wizard's three boxes
    // complete by this one rule.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found");
    const QStringList stores{"Abbot Stores", "Abel Traders", "Zed"};
    const QStringList companies{"Abacus", "Brill", "abel & Co", "Absolute"};
    // The search begins at the second entry and comes to the first one last. Both "Abbot Stores"
    // and "Abel Traders" begin with "ab", and the answer is 1, not 0.
    QTest::newRow("ab: the second entry") << stores << "ab" << 1;
    QTest::newRow("abb: the first entry, searched last") << stores << "abb" << 0;
    QTest::newRow("ABE: any case") << stores << "ABE" << 1;
    // "Abacus" at 0 would match but waits until the end, "Brill" at 1 does not match, so "abel &
    // Co" at 2 is found.
    QTest::newRow("from the second entry on") << companies << "ab" << 2;
    QTest::newRow("upper and lower case alike") << companies << "ABS" << 3;
    QTest::newRow("first entry last") << companies << "abac" << 0;
    QTest::newRow("none begins with it") << companies << "xyz" << -1;
    QTest::newRow("inside is not a beginning") << companies << "rill" << -1;
    // Every entry begins with the empty text, so this needs a case of its own; without one, an
    // emptied box would fill itself again.
    QTest::newRow("empty text") << companies << "" << -1;
    QTest::newRow("empty list") << QStringList() << "a" << -1;
    QTest::newRow("one entry") << QStringList{"Acme"} << "ac" << 0;
    QTest::newRow("apostrophe") << QStringList{"Brill", "O'Neil"} << "o'" << 1;
    QTest::newRow("wildcards are letters") << QStringList{"50% Off", "5_Star"} << "5_" << 1;
}

void TestInputHelpers::recipientCompletion()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, typed);
    QFETCH(int, found);
    // The test slot has the same name and hides the function inside this class, so the namespace
    // must be spelled out.
    QCOMPARE(mercanta::recipientCompletion(entries, typed), found);
}

void TestInputHelpers::recipientBoxCompletesWhatIsTyped()
{
    QComboBox box;
    box.setEditable(true);
    // An editable QComboBox brings a completer of its own, which would compete with the completion
    // under test.
    box.setCompleter(nullptr);
    box.addItems({QStringLiteral("Abbot Stores"), QStringLiteral("Abel Traders")});
    // Filling an empty combo box selects its first entry. The test has to start with nothing
    // chosen.
    box.setCurrentIndex(-1);
    auto *keys = new RecipientBoxKeys(&box, RecipientBoxKeys::Enter::Taken);
    QSignalSpy cleared(keys, &RecipientBoxKeys::selectionCleared);
    QSignalSpy enter(keys, &RecipientBoxKeys::enterPressed);
    // textEdited is sent for the user's edits but not for text set by the program, so filling in
    // an entry does not set off another completion.
    connect(box.lineEdit(), &QLineEdit::textEdited, keys, [keys](const QString &t) { keys->complete(t); });

    QTest::keyClicks(&box, "ab");
    QCOMPARE(box.currentIndex(), 1);
    QCOMPARE(box.currentText(), QStringLiteral("Abel Traders"));
    // The typed "ab" stays unselected and the added rest is selected, so the next letter replaces
    // the rest. Typing "b" thus makes "Abb", which now fits only "Abbot Stores".
    QCOMPARE(box.lineEdit()->selectedText(), QStringLiteral("el Traders"));
    QCOMPARE(keys->caret(), 2);
    QTest::keyClicks(&box, "b"); // replaces the completed part
    QCOMPARE(box.currentText(), QStringLiteral("Abbot Stores"));
    QCOMPARE(box.lineEdit()->selectedText(), QStringLiteral("ot Stores"));

    // Backspace takes the completed part away and completes nothing.
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.currentText(), QStringLiteral("Abb"));
    QCOMPARE(box.currentIndex(), -1);
    QVERIFY(cleared.count() >= 1);
    // After Backspace no search is made at all, which nullopt reports. That differs from -1
    // further down, where a search was made and found no entry.
    QCOMPARE(keys->complete(box.currentText()), std::nullopt);

    // A letter no entry goes on with: no entry.
    QTest::keyClicks(&box, "x");
    QCOMPARE(box.currentText(), QStringLiteral("Abbx"));
    QCOMPARE(keys->complete(box.currentText()), std::optional<int>(-1));

    // Enter, taken by the owner here, never reaches the box.
    QSignalSpy activated(&box, &QComboBox::activated);
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(enter.count() >= 1);
    // QComboBox sends activated when Enter picks an entry, so no signal here means the key was
    // stopped before the box could act on it.
    QCOMPARE(activated.count(), 0);
    QVERIFY(!keys->mayComplete());
}

// The keys fall into three groups: those that remove text drop the chosen entry, the two Enter
// keys ask for the focus, and the rest do nothing. Only the last group leaves completion allowed.
void TestInputHelpers::recipientKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("effect");
    QTest::addColumn<bool>("mayComplete");
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << int(RecipientKeyOutcome::ClearSelection) << false;
    QTest::newRow("delete") << int(Qt::Key_Delete) << int(RecipientKeyOutcome::ClearSelection) << false;
    QTest::newRow("clear") << int(Qt::Key_Clear) << int(RecipientKeyOutcome::ClearSelection) << false;
    QTest::newRow("return") << int(Qt::Key_Return) << int(RecipientKeyOutcome::Refocus) << false;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(RecipientKeyOutcome::Refocus) << false;
    QTest::newRow("letter") << int(Qt::Key_B) << int(RecipientKeyOutcome::None) << true;
    QTest::newRow("space") << int(Qt::Key_Space) << int(RecipientKeyOutcome::None) << true;
    QTest::newRow("arrow") << int(Qt::Key_Down) << int(RecipientKeyOutcome::None) << true;
}

void TestInputHelpers::recipientKey()
{
    QFETCH(int, key);
    QFETCH(int, effect);
    QFETCH(bool, mayComplete);
    const RecipientKeyOutcome outcome = recipientBoxKey(key);
    QCOMPARE(int(outcome.effect), effect);
    QCOMPARE(outcome.mayComplete, mayComplete);
}

void TestInputHelpers::recipientBoxDeleteAfterCompletion()
{
    QComboBox box;
    box.setEditable(true);
    box.setCompleter(nullptr); // the transaction window completes by itself
    box.addItems({QStringLiteral("Adams Trading"), QStringLiteral("Baker & Sons")});
    auto *keys = new RecipientBoxKeys(&box);

    // "Adams " typed, the rest completed and selected.
    box.setCurrentIndex(0);
    // "Adams " is 6 characters long and "Trading" 7, so this selects exactly the part a completion
    // would have added.
    box.lineEdit()->setSelection(6, 7);
    QTest::keyClick(&box, Qt::Key_Delete);
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.currentText(), QStringLiteral("Adams "));
    QVERIFY(!keys->mayComplete());

    // Delete with nothing selected keeps the text as typed.
    box.setCurrentIndex(1);
    box.lineEdit()->end(false);
    QTest::keyClick(&box, Qt::Key_Delete);
    QCOMPARE(box.currentIndex(), -1);
    // QComboBox empties its edit line when the index is set to -1, so the text has to be kept
    // through that step. Delete at the end of the line has nothing to remove itself.
    QCOMPARE(box.currentText(), QStringLiteral("Baker & Sons"));
    QVERIFY(!keys->mayComplete());

    // An ordinary key arms the completion again.
    QTest::keyClick(&box, Qt::Key_X);
    QVERIFY(keys->mayComplete());
    // The completion is allowed again but nothing here asks for it, so the letter is simply added
    // at the end.
    QCOMPARE(box.currentText(), QStringLiteral("Baker & Sonsx"));
}

void TestInputHelpers::recipientBoxEnterAndBackspace()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QComboBox;
    box->setEditable(true);
    box->setCompleter(nullptr);
    box->addItems({QStringLiteral("Adams Trading")});
    auto *other = new QLineEdit;
    layout->addWidget(box);
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    // hasFocus() is true only in the active window, so the checks below must wait until the window
    // system has activated this one.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Enter takes the focus back to the box.
    other->setFocus();
    QVERIFY(!box->hasFocus());
    QVERIFY(!applyRecipientBoxKey(box, Qt::Key_Return));
    QVERIFY(box->hasFocus());

    box->setCurrentIndex(0);
    box->lineEdit()->end(false);
    // The key object is attached only now, so the Enter check above covers the plain function by
    // itself.
    auto *keys = new RecipientBoxKeys(box);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->currentIndex(), -1);
    // Nothing was selected, so Backspace takes one letter. The entry is given up, yet the rest of
    // its text stays.
    QCOMPARE(box->currentText(), QStringLiteral("Adams Tradin"));
    QVERIFY(!keys->mayComplete());
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included here, after the declaration.
MERCANTA_TEST_MAIN(TestInputHelpers)
#include "tst_inputhelpers.moc"
