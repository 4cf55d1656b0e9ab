// Settings declared once: the text each is stored as, what older stored text
// reads as, and the explorer reading its view mode once and following changes.

#include "common/settings.h"
#include "common/settingsstore.h"
#include "explorer/itemlisting.h"
#include "support/explorerharness.h"

#include <QPoint>
#include <QSettings>
#include <QSignalSpy>

using namespace mercanta;
using namespace mercanta::test;

namespace {

// Turns the name in a data row into the declared setting it stands for, so that the rows stay
// plain text. A name missing from the table gives a null pointer, which both flag tests check
// before they use it.
const Setting<bool> *flag(const QString &which)
{
    static const QHash<QString, const Setting<bool> *> flags = {
        {"ActiveTree", &settings::ActiveTree},
        {"ActiveSideBar", &settings::ActiveSideBar},
        {"ShowTips", &settings::ShowTipsAtStartup},
        {"SmartWizards", &settings::EnableSmartWizards},
        {"NewExplorer", &settings::EnableNewExplorer},
        {"SearchIntro", &settings::SearchWizardIntroduction},
        {"StatsIntro", &settings::StatsWizardIntroduction},
        {"TRXIntro", &settings::TRXWizardIntroduction},
    };
    return flags.value(which);
}

// Reads the stored text through a QSettings of its own, past the Setting types, so that a test
// sees the exact spelling in the file. An absent key and a stored empty text both come back as an
// empty string here; isStored() or the optional from Columns.read() tells them apart.
QString rawValue(const char *section, const char *name)
{
    QSettings raw(SettingsStore::fileName(), QSettings::IniFormat);
    return raw.value(QString::fromLatin1(section) + QLatin1Char('/') + QString::fromLatin1(name)).toString();
}

void setRaw(const char *section, const char *name, const QVariant &value)
{
    // Writing here bypasses SettingsStore and so its notifier, which
    // viewModeIsReadOnceAndChangesAreFollowed() counts on. The object goes out of scope at the
    // closing brace, and that writes pending changes to the file.
    QSettings raw(SettingsStore::fileName(), QSettings::IniFormat);
    raw.setValue(QString::fromLatin1(section) + QLatin1Char('/') + QString::fromLatin1(name), value);
}

} // namespace

class tst_DeclaredSettings : public QObject
{
    Q_OBJECT

    Session m_session;

private slots:
    // Runs before each data row as well as before each test, so the rows named "absent" find
    // nothing left by the row before.
    void init() { TestEnv::resetSettings(); }
    void cleanup() { DataSource::closeAll(); }

    void flagsKeepTheirTextForms_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QString>("stored");
        // Three spellings are in use: True and False for the tree and the side bar, 1 and 0 for
        // tips, wizards and the new explorer, -1 and 0 for the introductions.
        QTest::newRow("tree shown") << "ActiveTree" << true << "True";
        QTest::newRow("tree hidden") << "ActiveTree" << false << "False";
        QTest::newRow("side bar") << "ActiveSideBar" << false << "False";
        QTest::newRow("tips on") << "ShowTips" << true << "1";
        QTest::newRow("tips off") << "ShowTips" << false << "0";
        QTest::newRow("smart wizards") << "SmartWizards" << false << "0";
        QTest::newRow("new explorer") << "NewExplorer" << true << "1";
        QTest::newRow("search introduction") << "SearchIntro" << true << "-1";
        QTest::newRow("stats introduction off") << "StatsIntro" << false << "0";
        QTest::newRow("transaction introduction") << "TRXIntro" << true << "-1";
    }
    void flagsKeepTheirTextForms()
    {
        QFETCH(QString, which);
        QFETCH(bool, value);
        QFETCH(QString, stored);
        const Setting<bool> *s = flag(which);
        QVERIFY(s);
        s->write(value);
        // The text is checked before the value, because a flag stored in the wrong spelling could
        // still read back correctly and would slip past the second comparison alone.
        QCOMPARE(rawValue(s->section, s->name), stored);
        QCOMPARE(s->read(), value);
    }

    // What text stored by earlier versions, or by hand, reads as.
    void storedTextReadsBack_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QVariant>("stored"); // invalid: absent
        QTest::addColumn<bool>("read");
        QTest::newRow("tips absent") << "ShowTips" << QVariant() << true;
        QTest::newRow("tips 0") << "ShowTips" << QVariant("0") << false;
        QTest::newRow("tips False") << "ShowTips" << QVariant("False") << false;
        QTest::newRow("tips 1") << "ShowTips" << QVariant("1") << true;
        QTest::newRow("tips nonsense") << "ShowTips" << QVariant("maybe") << true;
        // A QPoint has no conversion to text, so this reads as the default of ShowTips, true, just
        // as the absent and the nonsense rows do.
        QTest::newRow("tips as a number type") << "ShowTips" << QVariant(QPoint(0, 0)) << true;
        QTest::newRow("new explorer absent") << "NewExplorer" << QVariant() << false;
        QTest::newRow("new explorer -1") << "NewExplorer" << QVariant("-1") << true;
        QTest::newRow("tree absent") << "ActiveTree" << QVariant() << true;
        QTest::newRow("tree 0") << "ActiveTree" << QVariant("0") << false;
        QTest::newRow("tree true, any case") << "ActiveTree" << QVariant("true") << true;
        QTest::newRow("introduction absent") << "SearchIntro" << QVariant() << false;
        QTest::newRow("introduction 0") << "SearchIntro" << QVariant("0") << false;
        QTest::newRow("introduction -1") << "SearchIntro" << QVariant("-1") << true;
        QTest::newRow("introduction any other") << "TRXIntro" << QVariant("yes") << true;
        // "00" and " 0 " must read as false although "yes" reads as true, so comparing the text
        // with "0" alone would not do.
        QTest::newRow("introduction 00, a zero") << "StatsIntro" << QVariant("00") << false;
        QTest::newRow("introduction spaced zero") << "StatsIntro" << QVariant(" 0 ") << false;
    }
    void storedTextReadsBack()
    {
        QFETCH(QString, which);
        QFETCH(QVariant, stored);
        QFETCH(bool, read);
        const Setting<bool> *s = flag(which);
        QVERIFY(s);
        if (stored.isValid())
            setRaw(s->section, s->name, stored);
        QCOMPARE(s->read(), read);
    }

    void theDialogsDefaultForTheNewExplorer()
    {
        // Absent: off for the main window, ticked in the options dialog.
        QCOMPARE(settings::EnableNewExplorer.read(), false);
        // The argument stands in for the declared default only while nothing is stored:
        // readOr(true) gives true here, and false once false has been written.
        QCOMPARE(settings::EnableNewExplorer.readOr(true), true);
        settings::EnableNewExplorer.write(false);
        QCOMPARE(settings::EnableNewExplorer.readOr(true), false);
    }

    void numbersAndText()
    {
        QCOMPARE(settings::MainLeft.read(), 1000.0);
        QCOMPARE(settings::SplitterLeft.read(), 1900.0);
        // Stored as a whole number: 7000.4 becomes "7000", and the lost fraction does not come
        // back on reading.
        settings::MainWidth.write(7000.4);
        QCOMPARE(rawValue("Settings", "MainWidth"), QStringLiteral("7000"));
        QCOMPARE(settings::MainWidth.read(), 7000.0);
        // Text that is no number falls back to the declared default, 1000. The view mode below is
        // more lenient and takes the leading digits, so "2 (list)" gives 2.
        setRaw("Settings", "MainTop", "wide");
        QCOMPARE(settings::MainTop.read(), 1000.0);

        QCOMPARE(settings::ViewMode.read(), 0);
        setRaw("Settings", "ViewMode", "2 (list)");
        QCOMPARE(settings::ViewMode.read(), 2);
        settings::ViewMode.write(3);
        QCOMPARE(rawValue("Settings", "ViewMode"), QStringLiteral("3"));

        QVERIFY(!settings::CompanyName.isStored());
        settings::CompanyName.write(QStringLiteral("O'Hara & Sons"));
        QCOMPARE(rawValue("Options", "Company Name"), QStringLiteral("O'Hara & Sons"));
        settings::CompanyName.remove();
        QVERIFY(!settings::CompanyName.isStored());
    }

    void columnsByCategory()
    {
        // The read with one argument returns an optional, so a caller can tell an absent list of
        // columns from an empty one. With a second argument the result is plain text, and that
        // argument is what an absent key gives.
        QCOMPARE(settings::Columns.read(QStringLiteral("AA")), std::optional<QString>());
        QCOMPARE(settings::Columns.read(QStringLiteral("AA"), QStringLiteral("CA")), QStringLiteral("CA"));
        settings::Columns.write(QStringLiteral("AA"), QString());
        // Stored empty is not absent: an empty column list shows every column.
        QCOMPARE(settings::Columns.read(QStringLiteral("AA")), std::optional(QString()));
        // A stored value that has no text form counts as absent, not as an empty list, which would
        // mean every column.
        setRaw("Columns", "AB", QPoint(1, 2));
        QCOMPARE(settings::Columns.read(QStringLiteral("AB")), std::optional<QString>());
    }

    void writesAreAnnounced()
    {
        QSignalSpy changed(SettingsStore::notifier(), &SettingsNotifier::changed);
        settings::ActiveTree.write(false);
        settings::Columns.write(QStringLiteral("SA"), QStringLiteral("CA"));
        // Nothing is stored under this name at this point, yet the removal is announced too,
        // making three signals for two writes and one removal.
        settings::CompanyName.remove();
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.at(0), (QVariantList{"Settings", "ActiveTree"}));
        QCOMPARE(changed.at(1), (QVariantList{"Columns", "SA"}));
        QCOMPARE(changed.at(2), (QVariantList{"Options", "Company Name"}));
    }

    // ---- Where the explorer reads and writes

    void viewModeIsReadOnceAndChangesAreFollowed()
    {
        QVERIFY(openSandboxSession(m_session));
        settings::ViewMode.write(1);
        auto w = startExplorer(m_session);
        QCOMPARE(w->viewMode(), 1);
        // Something behind the program's back: painting does not read it.
        setRaw("Settings", "ViewMode", "2");
        w->repaint();
        w->findChild<QWidget *>(QStringLiteral("client"))->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(w->viewMode(), 1);
        // Toolbar entries 18 to 21 stand for modes 0 to 3, so entry 19 is mode 1.
        QVERIFY(w->toolbarEntry(19)->isChecked());
        // A change written through the store is followed.
        settings::ViewMode.write(3);
        QCOMPARE(w->viewMode(), 3);
        QVERIFY(w->toolbarEntry(21)->isChecked());
        // The user's choice is stored where it is made.
        w->SetViewMode(0);
        QCOMPARE(rawValue("Settings", "ViewMode"), QStringLiteral("0"));
        QCOMPARE(w->viewMode(), 0);
    }

    void listingACategoryWritesNothing_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: absent
        QTest::addColumn<QString>("inUse");
        QTest::newRow("nothing stored: the database default") << QVariant() << "CAJMNLKO";
        QTest::newRow("stored") << QVariant("AC") << "AC";
        QTest::newRow("stored empty") << QVariant("") << "";
    }
    void listingACategoryWritesNothing()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, inUse);
        QVERIFY(openSandboxSession(m_session));
        QVERIFY(addProduct(1, "AA", "Soap"));
        if (stored.isValid())
            settings::Columns.write(QStringLiteral("AA"), stored.toString());
        // The spy starts after the row's own write, which would otherwise be counted as a signal
        // of the listing.
        QSignalSpy changed(SettingsStore::notifier(), &SettingsNotifier::changed);
        const ItemListing l = ItemListings::category(m_session.db(), QStringLiteral("AA"),
                                                     settings::Columns.read(QStringLiteral("AA")));
        QVERIFY2(l.ok(), qPrintable(l.error));
        QCOMPARE(l.columnSpec, inUse);
        QCOMPARE(l.contents.rows, 1);
        QCOMPARE(changed.count(), 0);
        // With nothing stored the listing used the database's CAJMNLKO, but the key must still be
        // absent afterwards; storing it is left to the explorer, as the next test shows.
        QCOMPARE(settings::Columns.read(QStringLiteral("AA")).has_value(), stored.isValid());
    }

    void theExplorerKeepsTheColumnsItListed()
    {
        QVERIFY(openSandboxSession(m_session));
        auto w = startExplorer(m_session);
        clickNode(*w, "BA");
        // Nothing was stored for BA, so the text comes from the database default used for the
        // listing, and the click alone stored it.
        QCOMPARE(settings::Columns.read(QStringLiteral("BA")), std::optional(QStringLiteral("CAJMO")));
    }
};

MERCANTA_TEST_MAIN(tst_DeclaredSettings)
#include "tst_declaredsettings.moc"
