/*
 * Drives the transaction, search and statistics wizards through their own widgets and checks
 * pages, buttons, messages, the documents or reports they lead to, and what the database holds
 * afterwards. Before each test function and each data row, Qt Test runs init(), which reopens the
 * sandbox session and stores the same recipients and products, so tests rely on those rows and
 * their positions in the lists. Tests of a wizard alone keep it in m_wizard, show it and click
 * through it directly. Tests of blocking calls such as TransactionWizard() first register a
 * whenShown callback, which does the clicking while the call runs, and judge the outcome after it
 * returns.
 */
#include "common/session.h"
#include "common/settingsstore.h"
#include "support/explorerharness.h"
#include "support/modalresponder.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "support/reportfixture.h"
#include "support/whenshown.h"
#include "reports/reportformat.h"
#include "reports/ui/reportpreview.h"
#include "reports/ui/runreport.h"
#include "help/ui/frmhelp.h"
#include "wizards/ui/frmsearchwizard.h"
#include "wizards/ui/frmstatswizard.h"
#include "wizards/ui/frmtrxwizard.h"
#include "wizards/ui/transactionwizards.h"
#include "wizards/wizardtexts.h"
#include "transactions/ui/frmtransactions.h"

#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeView>
#include <memory>

using namespace mercanta;
using namespace mercanta::test;

namespace {

// Names the wizard a data row is about. make(), sectionOf() and driveTo() switch over it without a
// default branch, so a new value needs its own case in these three.
enum class Kind { Transaction, Search, Statistics };

// Builds a wizard without showing it; the caller owns it. The result has the base type, so a test
// that needs a wizard's own widgets has to cast it back. The nullptr at the end is reached just by
// a value outside the enum.
std::unique_ptr<WizardFrame> make(Kind kind, Session &session)
{
    switch (kind) {
    case Kind::Transaction:
        return std::make_unique<frmTRXWizard>(session, nullptr);
    case Kind::Search:
        return std::make_unique<frmSearchWizard>(session, nullptr);
    case Kind::Statistics:
        return std::make_unique<frmStatsWizard>(session, nullptr);
    }
    return nullptr;
}

// Gives the settings section a wizard keeps its ShowIntroduction value in, so that
// introductionSwitch() can read what a click on the check box stored.
QString sectionOf(Kind kind)
{
    switch (kind) {
    case Kind::Transaction:
        return QString::fromLatin1(SettingsStore::TRXWizard);
    case Kind::Search:
        return QString::fromLatin1(SettingsStore::SearchWizard);
    case Kind::Statistics:
        return QString::fromLatin1(SettingsStore::StatsWizard);
    }
    return {};
}

// Every business row, to show that a wizard left the database as it was.
QString databaseState()
{
    // The string is built from the row counts of five tables plus the code, reserved and on-hand
    // numbers of the products; after init() it begins with PRODUCTS:4. Two calls can be compared
    // as plain text. Take the first one after a test has finished its own inserts, or those would
    // count as a change.
    QStringList out;
    for (const char *table : {"PRODUCTS", "RECIPIENTS", "TRANSACTIONS", "TRXITEMS", "SYSTEMINFO"})
        out.append(QStringLiteral("%1:%2").arg(QLatin1String(table)).arg(countOf(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))));
    out.append(scalar(QStringLiteral("SELECT group_concat(Code || '/' || Reserved || '/' || OnHand) FROM PRODUCTS")).toString());
    return out.join(QLatin1Char(' '));
}

// Returns the entries in list order, so a comparison with an expected list checks the order and
// duplicates as well as the names.
QStringList texts(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

} // namespace

// Lets Kind travel through QTest::addColumn and QFETCH. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace, and before the first function that uses Kind as a
// column.
Q_DECLARE_METATYPE(Kind)

class TestWizards : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void firstRunSkipsIntroduction_data();
    void firstRunSkipsIntroduction();
    void introductionSwitch_data();
    void introductionSwitch();
    void cancelAndEscape_data();
    void cancelAndEscape();
    void cancelAtEveryPage_data();
    void cancelAtEveryPage();
    // Qt Test looks for the rows of a test in a slot of the same name with _data added. Forwarding
    // to introductionSwitch_data() gives this test the same three rows, one for each Kind.
    void enterWalksThrough_data() { introductionSwitch_data(); }
    void enterWalksThrough();
    void helpOpensTheWizardsPage_data() { introductionSwitch_data(); }
    void helpOpensTheWizardsPage();

    void typeChoice_data();
    void typeChoice();
    void enterGoesOn();
    void completion();
    void completionTypedIntoTheBox();
    void completionMisses();
    void noValidRecipientStays();
    void productPage();
    void typeChangeForgets();
    void summaryAndLastPage();
    void dropProducts();
    void dropRecipient_data();
    void dropRecipient();
    void dropWithoutCodeColumn();
    void dropOtherKind();
    void databaseErrorLeavesWizardUsable();

    void searchKinds();
    void searchBackForgetsName();
    void searchResults();
    void searchBoxCompletesFromAPage();
    void searchResultsAreNotCut();
    void searchDatabaseErrorLeavesWizardUsable();

    void statsPresets_data();
    void statsPresets();
    void statsCustom();
    void statsCalendar();
    void statsDatesAreShownWhole();
    void statsBackwardsPeriodIsRefused();
    void statsPicturesAndFinish();
    void statsFinishRunsThePeriodReport_data();
    void statsFinishRunsThePeriodReport();
    void statsFinishPrintsDirectly();

    void trxFinishMakesTheDocument();
    void windowWizardButtonFillsThatWindow();
    void searchFinishOpensTheDocument();
    void explorerDropEntryPreparesTheWizard();
    void explorerDropOfDeletedItemsStoresTheRest();
    void explorerWindowOffersTheWizards();
    void windowButtonCancelledReopens_data();
    void windowButtonCancelledReopens();

private:
    // Returns a shown transaction wizard standing on page 1, 2 or 3. The option is an index into
    // radTrxType and is ignored for page 1. m_wizard owns the result, so the pointer is valid
    // until m_wizard is replaced or reset.
    frmTRXWizard *trxOnPage(int page, qint32 option);

    // Declared before m_wizard on purpose of order: members are destroyed in reverse, so the
    // wizard goes before the session it was built with.
    Session m_session;
    std::unique_ptr<WizardFrame> m_wizard;
    // The codes addRecipient() returned in init(). Tests compare recipientCode() and stored
    // TrxRecipient values with them instead of writing numbers down, as the codes are given out
    // when the rows are stored.
    int m_acme = 0;
    int m_abel = 0;
    int m_supplier = 0;
};

void TestWizards::init()
{
    // The wizard left from the previous test goes first, because it was built with the session
    // that the next line opens anew.
    m_wizard.reset();
    QVERIFY(openSandboxSession(m_session));
    m_supplier = addRecipient("SA", "Orvel Supply Centre");
    // The three customers take positions 0, 1 and 2 of the company box in this order, which is why
    // index 1 stands for Acme in many tests. Abacus Retail and abel & Co share their first two
    // letters, differing in case, and the completion tests depend on that.
    addRecipient("CA", "Abacus Retail");
    m_acme = addRecipient("CA", "Acme");
    m_abel = addRecipient("CB", "abel & Co");
    // Gives one customer a contact that differs from its company name, so completion() can tell
    // whether the contact box followed the company box to the same row.
    QVERIFY(exec("UPDATE RECIPIENTS SET Contact = 'Jane Abel' WHERE Code = ?", {m_abel}));
    // Two products share category AA, one is in AB and one in BA. The product page offers 101, 102
    // and 205 for an invoice or credit note, and 301 as well for an order, so moving a product to
    // another category changes what typeChoice() expects.
    QVERIFY(addProduct(101, "AA", "Soap"));
    QVERIFY(addProduct(102, "AA", "Shampoo"));
    QVERIFY(addProduct(205, "AB", "Polish"));
    QVERIFY(addProduct(301, "BA", "Brochure"));
}

// A window title is the wizard's name, a dash and the page's title. On page 0 the page's title is
// the wizard's name again, hence the doubled captions.
void TestWizards::firstRunSkipsIntroduction_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("caption0");
    QTest::addColumn<QString>("caption1");
    QTest::newRow("transaction") << Kind::Transaction << "Transaction Wizard - Transaction Wizard"
                                 << "Transaction Wizard - Transaction Selection";
    QTest::newRow("search") << Kind::Search << "Search Wizard - Search Wizard" << "Search Wizard - Search Identification";
    QTest::newRow("statistics") << Kind::Statistics << "Statistics Wizard - Statistics Wizard"
                                << "Statistics Wizard - Time Period Selection";
}

// With no setting stored yet, a wizard opens on page 1 and passes over the introduction, which is
// page 0. Back is still enabled there, so the introduction can be reached, and from it Back is
// disabled and Next is the default button.
void TestWizards::firstRunSkipsIntroduction()
{
    QFETCH(Kind, kind);
    QFETCH(QString, caption0);
    QFETCH(QString, caption1);
    m_wizard = make(kind, m_session);
    WizardFrame *w = m_wizard.get();
    w->show();
    QCOMPARE(w->currentStep(), 1);
    QCOMPARE(w->windowTitle(), caption1);
    // The box is ticked when the introduction is skipped: a ticked box goes with a start on page
    // 1, a cleared one with a start on page 0.
    QVERIFY(w->chkShowIntro->isChecked());
    QVERIFY(w->cmdBack->isEnabled());
    QVERIFY(!w->cmdNext->isEnabled()); // nothing chosen yet
    QVERIFY(!w->cmdFinish->isEnabled());
    w->cmdBack->click();
    QCOMPARE(w->currentStep(), 0);
    QCOMPARE(w->windowTitle(), caption0);
    QVERIFY(!w->cmdBack->isEnabled());
    QVERIFY(w->cmdNext->isEnabled());
    QVERIFY(w->cmdNext->isDefault());
    QVERIFY(!w->imgLedgrove->isHidden());
    QVERIFY(w->imgFinish->isHidden());
    // Only the current page takes input.
    QVERIFY(w->stkSteps->currentWidget()->isEnabled());
    // Pages other than the current one are disabled as well as hidden, so their controls cannot
    // take keys or shortcuts meant for the page on screen.
    QVERIFY(!w->stkSteps->widget(1)->isEnabled());
    w->cmdNext->click();
    QCOMPARE(w->currentStep(), 1);
    QCOMPARE(w->cmdCancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(w->cmdBack->text(), QStringLiteral("< &Back"));
    QCOMPARE(w->cmdNext->text(), QStringLiteral("&Next >"));
    QCOMPARE(w->cmdFinish->text(), QStringLiteral("&Finish"));
}

void TestWizards::introductionSwitch_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("transaction") << Kind::Transaction;
    QTest::newRow("search") << Kind::Search;
    QTest::newRow("statistics") << Kind::Statistics;
}

// Follows the setting through three wizards. The first starts on page 1 and clears the box, which
// stores -1; the second therefore starts on page 0 with the box cleared and ticks it, which stores
// 0; the third starts on page 1 again.
void TestWizards::introductionSwitch()
{
    QFETCH(Kind, kind);
    const QString section = sectionOf(kind);
    m_wizard = make(kind, m_session);
    m_wizard->show();
    m_wizard->cmdBack->click();
    // The click is aimed near the left edge because QCheckBox reacts just to its box and label; in
    // a wide widget the centre, where QTest clicks by default, can lie beside both.
    QTest::mouseClick(m_wizard->chkShowIntro, Qt::LeftButton, {}, QPoint(6, m_wizard->chkShowIntro->height() / 2));
    QVERIFY(!m_wizard->chkShowIntro->isChecked());
    // The value is read back before the wizard is closed, so this shows that the click itself
    // stores it, not the closing.
    QCOMPARE(SettingsStore::read(section, QStringLiteral("ShowIntroduction")), QStringLiteral("-1"));
    m_wizard->reject();

    m_wizard = make(kind, m_session);
    QCOMPARE(m_wizard->currentStep(), 0);
    QVERIFY(!m_wizard->chkShowIntro->isChecked());
    QTest::mouseClick(m_wizard->chkShowIntro, Qt::LeftButton, {}, QPoint(6, m_wizard->chkShowIntro->height() / 2));
    QCOMPARE(SettingsStore::read(section, QStringLiteral("ShowIntroduction")), QStringLiteral("0"));
    // The second wizard is not closed first. make() builds the new wizard before the assignment
    // destroys the old one, so this also counts on the click having written the setting already.
    m_wizard = make(kind, m_session);
    QCOMPARE(m_wizard->currentStep(), 1);
}

void TestWizards::cancelAndEscape_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("search");
    QTest::newRow("transaction, Cancel") << false << false;
    QTest::newRow("transaction, Esc") << true << false;
    QTest::newRow("search, Cancel") << false << true;
    QTest::newRow("search, Esc") << true << true;
}

// Takes a wizard to step 3 with choices made, leaves it by the button or the key, and expects the
// call to report a cancel and the database to be as before.
void TestWizards::cancelAndEscape()
{
    QFETCH(bool, escape);
    QFETCH(bool, search);
    const QString before = databaseState();
    auto leave = [escape](WizardFrame *w) {
        if (escape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->cmdCancel->click();
    };
    bool cancelled = false;
    if (search) {
        // The callback has to be registered before SearchWizard() is called, since that call does
        // not return until the dialog is closed. leave() at the end of the callback closes it;
        // without that the test would hang.
        whenShown<frmSearchWizard>([&](frmSearchWizard *w) {
            w->radSearch[0]->click();
            w->cmdNext->click();
            // setCurrentIndex() moves the row, but QComboBox sends activated just for a choice
            // made by the user. The wizard takes its choice from that signal, so the test sends it
            // by hand.
            w->cmbSearch->setCurrentIndex(1);
            emit w->cmbSearch->activated(1);
            w->cmdNext->click();
            QCOMPARE(w->currentStep(), 3);
            leave(w);
        });
        cancelled = frmSearchWizard::SearchWizard(m_session, nullptr);
    } else {
        whenShown<frmTRXWizard>([&](frmTRXWizard *w) {
            w->radTrxType[0]->click();
            w->cmdNext->click();
            w->cmbRecipient[2]->setCurrentIndex(1);
            emit w->cmbRecipient[2]->activated(1);
            w->cmdNext->click();
            QCOMPARE(w->currentStep(), 3);
            leave(w);
        });
        cancelled = frmTRXWizard::TransactionWizard(m_session, nullptr);
    }
    // True means the wizard was cancelled. Tests that go through to Finish expect false from the
    // same calls.
    QVERIFY(cancelled);
    QCOMPARE(databaseState(), before);
}

void TestWizards::helpOpensTheWizardsPage()
{
    QFETCH(Kind, kind);
    // The help pages go into the sandbox's program directory before help is asked for, as the
    // window opened below shows a page from the book.
    copyHelpBook(m_session.programDir);
    m_wizard = make(kind, m_session);
    m_wizard->show();
    const QString expected = kind == Kind::Transaction ? "transaction-wizard"
                             : kind == Kind::Search    ? "search-wizard"
                                                       : "statistics-wizard";
    // F1 is the Help button's key.
    QApplication::setActiveWindow(m_wizard.get());
    // Qt matches shortcut keys just in the active window, so F1 sent before the wizard is active
    // would be lost.
    QVERIFY(QTest::qWaitForWindowActive(m_wizard.get()));
    QTest::keyClick(m_wizard.get(), Qt::Key_F1);
    // A button's key clicks it after a short delay.
    QTRY_VERIFY(m_wizard->findChild<frmHelp *>());
    auto *help = m_wizard->findChild<frmHelp *>();
    QVERIFY(help->isVisible());
    QCOMPARE(help->currentTopic(), expected);
    help->close();
    // Closing alone may leave the window as a child of the wizard. findChild() further down would
    // then return this first window and prove nothing about the Help button.
    delete help;

    m_wizard->cmdHelp->click();
    help = m_wizard->findChild<frmHelp *>();
    QVERIFY(help);
    QCOMPARE(help->currentTopic(), expected);
    QVERIFY(help->brwPage->toPlainText().contains(QStringLiteral("Wizard")));
    help->close();
}

frmTRXWizard *TestWizards::trxOnPage(int page, qint32 option)
{
    m_wizard = std::make_unique<frmTRXWizard>(m_session, nullptr);
    auto *w = static_cast<frmTRXWizard *>(m_wizard.get());
    w->show();
    // The typing and focus tests need an active window: without it setFocus() is remembered but no
    // focus event arrives. Activation waits for the window to be on screen; if it does not get
    // there, the wizard is returned all the same.
    if (QTest::qWaitForWindowExposed(w))
        QApplication::setActiveWindow(w);
    if (page >= 2) {
        w->radTrxType[option]->click();
        w->cmdNext->click();
    }
    if (page >= 3) {
        // Takes the second company if there is one, and the first otherwise. For an invoice or
        // credit note that is Acme, for an order the single supplier, so page 3 can be reached
        // with each of the three options.
        const int row = w->cmbRecipient[2]->count() > 1 ? 1 : 0;
        w->cmbRecipient[2]->setCurrentIndex(row);
        emit w->cmbRecipient[2]->activated(row);
        w->cmdNext->click();
    }
    return w;
}

// The categories number includes the "(All Categories)" entry at the top, so 5 means four real
// categories for an invoice or credit note and 12 means eleven for an order. Product 301 shows in
// the order row alone.
void TestWizards::typeChoice_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("codeLabel");
    QTest::addColumn<QStringList>("companies");
    QTest::addColumn<int>("categories");
    QTest::addColumn<QStringList>("allProducts");
    const QStringList customers{"Abacus Retail", "Acme", "abel & Co"};
    QTest::newRow("invoice") << 0 << "Customer Selection" << "Customer Code:" << customers << 5
                             << QStringList{"101", "102", "205"};
    QTest::newRow("credit note") << 1 << "Customer Selection" << "Customer Code:" << customers << 5
                                 << QStringList{"101", "102", "205"};
    QTest::newRow("order") << 2 << "Supplier Selection" << "Supplier Code:" << QStringList{"Orvel Supply Centre"}
                           << 12 << QStringList{"101", "102", "205", "301"};
}

void TestWizards::typeChoice()
{
    QFETCH(int, option);
    QFETCH(QString, heading);
    QFETCH(QString, codeLabel);
    QFETCH(QStringList, companies);
    QFETCH(int, categories);
    QFETCH(QStringList, allProducts);
    // Page 1 is wanted with nothing chosen yet, so the 0 has no effect here; the row's own option
    // is clicked two lines below.
    frmTRXWizard *w = trxOnPage(1, 0);
    QVERIFY(!w->cmdNext->isEnabled());
    w->radTrxType[option]->click();
    QVERIFY(w->cmdNext->isEnabled());
    QVERIFY(w->cmdNext->isDefault());
    w->cmdNext->click();
    QCOMPARE(w->currentStep(), 2);
    QCOMPARE(w->windowTitle(), QStringLiteral("Transaction Wizard - ") + heading);
    QCOMPARE(w->lblRecipient[0]->text(), codeLabel);
    QCOMPARE(texts(w->cmbRecipient[2]), companies);
    // No company is preselected, not even the single supplier of an order, and Next waits for a
    // choice.
    QCOMPARE(w->cmbRecipient[2]->currentIndex(), -1);
    QVERIFY(!w->cmdNext->isEnabled());
    w->cmbRecipient[2]->setCurrentIndex(0);
    emit w->cmbRecipient[2]->activated(0);
    // The three boxes hold one row.
    QCOMPARE(w->cmbRecipient[0]->currentIndex(), 0);
    QCOMPARE(w->cmbRecipient[1]->currentIndex(), 0);
    QVERIFY(w->cmdNext->isEnabled());
    w->cmdNext->click();
    QCOMPARE(w->currentStep(), 3);
    QCOMPARE(w->cmbCategories->count(), categories);
    QCOMPARE(w->cmbCategories->itemText(0), QStringLiteral("(All Categories)"));
    QCOMPARE(w->leftModel()->codes(), allProducts);
    // The chosen code must be that of row 0 in the wizard's own list, which ties the box's
    // position to the row behind it.
    QCOMPARE(w->recipientCode(), w->recipientRows().at(0).code);
}

// The key goes to the radio button, not to the window, and must still act as Next, which became
// the default button once a type was chosen. Option 1 is the credit note.
void TestWizards::enterGoesOn()
{
    frmTRXWizard *w = trxOnPage(1, 0);
    w->radTrxType[1]->click();
    QTest::keyClick(w->radTrxType[1], Qt::Key_Return);
    QCOMPARE(w->currentStep(), 2);
    QCOMPARE(w->typeCaption(), QStringLiteral("Credit Note"));
}

// Types into the company box letter by letter. A match fills in the rest of the name as selected
// text, so the next key replaces it, and the contact and code boxes move to the same row.
void TestWizards::completion()
{
    frmTRXWizard *w = trxOnPage(2, 0);
    QLineEdit *company = w->cmbRecipient[2]->lineEdit();
    company->setFocus();
    QTest::keyClicks(company, "ab");
    // From the second entry on: "abel & Co", not "Abacus Retail".
    QCOMPARE(w->cmbRecipient[2]->currentIndex(), 2);
    QCOMPARE(company->text(), QStringLiteral("abel & Co"));
    QCOMPARE(company->selectedText(), QStringLiteral("el & Co"));
    QCOMPARE(w->cmbRecipient[1]->currentText(), QStringLiteral("Jane Abel"));
    QCOMPARE(w->cmbRecipient[0]->currentText(), QString::number(m_abel));
    QVERIFY(w->cmdNext->isEnabled());
    // Typing over the completed part goes on completing.
    QTest::keyClicks(company, "a");
    // The typed letter replaced the selected "el & Co", leaving "aba". Just Abacus Retail begins
    // that way, and it is the first entry, so the search has to come round to the top of the list
    // after passing the others.
    QCOMPARE(company->text(), QStringLiteral("Abacus Retail"));
    QCOMPARE(company->selectedText(), QStringLiteral("cus Retail"));
    // Backspace clears the selection of all three boxes.
    QTest::keyClick(company, Qt::Key_Backspace);
    // Backspace removes the selected "cus Retail" and must not complete again, or the text could
    // not be shortened by typing. With no row selected the three boxes agree that no recipient is
    // chosen.
    QCOMPARE(w->cmbRecipient[0]->currentIndex(), -1);
    QCOMPARE(w->cmbRecipient[1]->currentIndex(), -1);
    QCOMPARE(w->cmbRecipient[2]->currentIndex(), -1);
    QCOMPARE(company->text(), QStringLiteral("Aba")); // the completed entry's own case stays
    // Completion from the code box fills the other two.
    QLineEdit *code = w->cmbRecipient[0]->lineEdit();
    // The code box is emptied first, so that the digits typed next make up the whole text to be
    // matched.
    code->clear();
    code->setFocus();
    QTest::keyClicks(code, QString::number(m_acme));
    QCOMPARE(w->cmbRecipient[2]->currentText(), QStringLiteral("Acme"));
    w->cmdNext->click();
    QCOMPARE(w->currentStep(), 3);
    QCOMPARE(w->recipientCode(), m_acme);
}

void TestWizards::completionTypedIntoTheBox()
{
    // A click or Tab gives the focus to the box, which hands the keys to its
    // edit itself: they must complete as well.
    frmTRXWizard *w = trxOnPage(2, 0);
    QComboBox *box = w->cmbRecipient[2];
    box->setFocus();
    QTest::keyClicks(box, "ab");
    QCOMPARE(box->lineEdit()->text(), QStringLiteral("abel & Co"));
    QCOMPARE(box->lineEdit()->selectedText(), QStringLiteral("el & Co"));
    QCOMPARE(w->cmbRecipient[0]->currentText(), QString::number(m_abel));
    QVERIFY(w->cmdNext->isEnabled());
    // Leaves "ab", which two companies begin with, and still no row may be selected: deleting does
    // not count as typing a name.
    QTest::keyClick(box, Qt::Key_Backspace);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w->cmbRecipient[i]->currentIndex(), -1);
    // Added to the "ab" that Backspace left, this gives "abq". No company begins so, and Next must
    // be disabled.
    QTest::keyClicks(box, "q");
    QVERIFY(!w->cmdNext->isEnabled());
}

void TestWizards::completionMisses()
{
    frmTRXWizard *w = trxOnPage(2, 0);
    QLineEdit *company = w->cmbRecipient[2]->lineEdit();
    company->setFocus();
    // Completes to Acme with "me" selected, so that the miss that follows starts from a valid
    // choice which has to be withdrawn.
    QTest::keyClicks(company, "ac");
    QVERIFY(w->cmdNext->isEnabled());
    QTest::keyClicks(company, "q");
    QCOMPARE(company->text(), QStringLiteral("Acq")); // typed over the completion of "Acme"
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w->cmbRecipient[i]->currentIndex(), -1);
    // A miss in the company box empties the texts of the code and contact boxes too; a code left
    // on view would look like a chosen recipient.
    QCOMPARE(w->cmbRecipient[0]->currentText(), QString());
    QCOMPARE(w->cmbRecipient[1]->currentText(), QString());
    QVERIFY(!w->cmdNext->isEnabled());
}

// Covers the two ways of insisting on a recipient that is not in the list: a name nobody has, and
// the code of a supplier while an invoice is being made. Both end in the hint and leave the wizard
// on page 2.
void TestWizards::noValidRecipientStays()
{
    frmTRXWizard *w = trxOnPage(2, 0);
    QLineEdit *company = w->cmbRecipient[2]->lineEdit();
    company->setFocus();
    QTest::keyClicks(company, "Nobody");
    QVERIFY(!w->cmdNext->isEnabled());
    // Enter stays in the box and offers "&Next >" ...
    QTest::keyClick(company, Qt::Key_Return);
    QCOMPARE(w->currentStep(), 2);
    QVERIFY(w->cmdNext->isEnabled());
    // ... which keeps the wizard here with a hint.
    ModalResponder responder;
    // The responder must exist before this click, because it records and answers the message box
    // the click brings up.
    w->cmdNext->click();
    QCOMPARE(w->currentStep(), 2);
    QCOMPARE(responder.texts(), QStringList{"Please choose a customer from the list before you go on."});
    // A code of 0 stands for no recipient chosen.
    QCOMPARE(w->recipientCode(), 0);
    // A code typed into the code box that is not offered (the supplier) is refused too.
    QLineEdit *code = w->cmbRecipient[0]->lineEdit();
    code->setText(QString::number(m_supplier));
    w->cmbRecipient[0]->setFocus();
    QTest::keyClick(code, Qt::Key_Return);
    w->cmdNext->click();
    QCOMPARE(w->currentStep(), 2);
    // The responder counts from its creation, so 2 is the hint for the unknown name plus the one
    // for the supplier's code.
    QCOMPARE(responder.count(), 2);
}

void TestWizards::productPage()
{
    frmTRXWizard *w = trxOnPage(3, 0);
    // The two testers watch the models for as long as they live and turn a broken row count, index
    // or signal into a test failure, so the adding and removing below checks the models' own
    // bookkeeping as well.
    QAbstractItemModelTester left(w->leftModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester right(w->rightModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(!w->cmdNext->isEnabled());
    QCOMPARE(w->leftModel()->codes(), (QStringList{"101", "102", "205"}));
    // Two picked at once.
    auto *sel = w->lsvLeft->selectionModel();
    // Rows 0 and 2 are products 101 and 205. They arrive on the right in list order and leave 102
    // alone on the left.
    sel->select(w->leftModel()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(w->leftModel()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->cmdAdd->click();
    QCOMPARE(w->rightModel()->entries(), (QList<ProductEntry>{{"101", "Soap"}, {"205", "Polish"}}));
    QCOMPARE(w->leftModel()->codes(), QStringList{"102"});
    QVERIFY(w->cmdNext->isEnabled());
    QVERIFY(w->cmdNext->isDefault());
    // Chosen products never show on the left, whichever category.
    w->cmbCategories->setCurrentIndex(w->cmbCategories->findText("Personal Care"));
    QCOMPARE(w->leftModel()->codes(), QStringList{"102"});
    // Home Care holds just 205 in this data, and 205 is already chosen, so the left list has to be
    // empty.
    w->cmbCategories->setCurrentIndex(w->cmbCategories->findText("Home Care"));
    QCOMPARE(w->leftModel()->codes(), QStringList());
    // Taking one back shows the category afresh, with it.
    w->lsvRight->selectionModel()->select(w->rightModel()->index(1, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w->cmdRemove->click();
    // The category is still Home Care, so 205 comes back into view there, while 102, which belongs
    // to the other category, does not.
    QCOMPARE(w->leftModel()->codes(), QStringList{"205"});
    QCOMPARE(w->rightModel()->codes(), QStringList{"101"});
    // Focus on one list clears the other's selection.
    QVERIFY(w->lsvRight->selectionModel()->hasSelection());
    // A selection in one list at a time keeps it clear which list Add or Remove is about to work
    // on.
    w->lsvLeft->setFocus();
    QVERIFY(!w->lsvRight->selectionModel()->hasSelection());
    w->lsvLeft->selectionModel()->select(w->leftModel()->index(0, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w->lsvRight->setFocus();
    QVERIFY(!w->lsvLeft->selectionModel()->hasSelection());
    // Emptying the selection disables "&Next >" again.
    w->lsvRight->selectionModel()->select(w->rightModel()->index(0, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w->cmdRemove->click();
    QCOMPARE(w->rightModel()->rowCount(), 0);
    QVERIFY(!w->cmdNext->isEnabled());
}

// An order offers suppliers and an invoice customers, so choices made under one type may be
// invalid under the other. Going back and choosing another type must drop the recipient and the
// products.
void TestWizards::typeChangeForgets()
{
    frmTRXWizard *w = trxOnPage(3, 0);
    w->lsvLeft->selectionModel()->select(w->leftModel()->index(0, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w->cmdAdd->click();
    QCOMPARE(w->rightModel()->rowCount(), 1);
    QVERIFY(w->recipientCode() != 0);
    w->cmdBack->click();
    w->cmdBack->click();
    QCOMPARE(w->currentStep(), 1);
    w->radTrxType[2]->click();
    // Both are gone as soon as the type is clicked, before Next, so no mix of old choices and new
    // type can exist in between.
    QCOMPARE(w->rightModel()->rowCount(), 0);
    QCOMPARE(w->recipientCode(), 0);
    w->cmdNext->click();
    QCOMPARE(texts(w->cmbRecipient[2]), QStringList{"Orvel Supply Centre"});
    QCOMPARE(w->cmbRecipient[2]->currentIndex(), -1);
}

void TestWizards::summaryAndLastPage()
{
    frmTRXWizard *w = trxOnPage(2, 0);
    w->cmbRecipient[2]->setCurrentIndex(1);
    emit w->cmbRecipient[2]->activated(1);
    w->cmdNext->click();
    // The higher code is added first to show that the order of choosing is kept: the summary and
    // the request must say 205, 101 and not sort them.
    for (const QString &code : {QStringLiteral("205"), QStringLiteral("101")}) {
        const int row = int(w->leftModel()->codes().indexOf(code));
        // The row is looked up for each code because every Add takes a row out of the left list
        // and moves those below it up.
        w->lsvLeft->selectionModel()->select(w->leftModel()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        w->cmdAdd->click();
    }
    w->cmdNext->click();
    QCOMPARE(w->currentStep(), 4);
    QCOMPARE(w->windowTitle(), QStringLiteral("Transaction Wizard - Complete!"));
    QCOMPARE(w->lblDetails->text().split(QLatin1Char('\n')),
             (QStringList{"You have chosen to add the following transaction:", "Invoice", "Customer: Acme",
                          "Products: 205, 101.", "",
                          "Click 'Finish' to create this transaction, or 'Back' to make changes."}));
    QVERIFY(w->finishedFlag());
    QVERIFY(!w->cmdNext->isEnabled());
    QVERIFY(w->imgLedgrove->isHidden());
    QVERIFY(!w->imgFinish->isHidden());
    const WizardTransactionRequest r = w->request();
    // The type in a request is not the index of the radio button: option 0, the invoice, is type
    // 1, option 1, the credit note, is -1, and option 2, the order, is 0. TrxType in the database
    // uses the same values.
    QCOMPARE(r.type, 1);
    QCOMPARE(r.recipient, m_acme);
    QCOMPARE(r.productCodes, (QStringList{"205", "101"}));
    // Back keeps the choices; the finish picture goes with the finished flag.
    w->cmdBack->click();
    QCOMPARE(w->currentStep(), 3);
    QCOMPARE(w->rightModel()->codes(), (QStringList{"205", "101"}));
    QVERIFY(!w->imgLedgrove->isHidden());
    QVERIFY(w->imgFinish->isHidden());
    QVERIFY(!w->cmdFinish->isEnabled());
    w->cmdBack->click();
    QCOMPARE(w->cmbRecipient[2]->currentText(), QStringLiteral("Acme"));
    QVERIFY(w->cmdNext->isEnabled());
    // Text put into the company box without typing (a paste from its menu)
    // completes nothing: the summary names the recipient the document goes to.
    w->cmbRecipient[2]->lineEdit()->setText(QStringLiteral("Someone Else"));
    // Two clicks, from page 2 over the products page to the summary. The products chosen earlier
    // are still there, so Next is enabled on the way.
    w->cmdNext->click();
    w->cmdNext->click();
    QCOMPARE(w->currentStep(), 4);
    QCOMPARE(w->lblDetails->text().split(QLatin1Char('\n')).value(2), QStringLiteral("Customer: Acme"));
    QCOMPARE(w->request().recipient, m_acme);
}

void TestWizards::dropProducts()
{
    // One of the dragged products was deleted meanwhile.
    DroppedItems dropped{true, {{"101", "Soap"}, {"999", "Gone"}, {"205", "Polish"}, {"301", "Brochure"}}};
    m_wizard = std::make_unique<frmTRXWizard>(m_session, nullptr);
    auto *w = static_cast<frmTRXWizard *>(m_wizard.get());
    // The drop is prepared before the wizard is shown. Type and products are settled by it, so the
    // wizard stands on page 2, where the recipient is still to be chosen.
    QVERIFY(w->prepareDrop(1, "Products", dropped));
    QCOMPARE(w->currentStep(), 2);
    QVERIFY(w->radTrxType[0]->isChecked());
    QCOMPARE(w->transactionType(), 1);
    QCOMPARE(w->rightModel()->codes(), (QStringList{"101", "205", "301"}));
    // The message about missing products is kept with the wizard at this point and comes up when
    // it is shown, which is why the responder is created just before show().
    QCOMPARE(w->pendingNotice(), QStringLiteral("These products no longer exist and were left out: 999."));
    ModalResponder responder;
    w->show();
    QTRY_COMPARE(responder.count(), 1);
    QCOMPARE(responder.texts().first(), QStringLiteral("These products no longer exist and were left out: 999."));
    w->cmbRecipient[2]->setCurrentIndex(0);
    emit w->cmbRecipient[2]->activated(0);
    w->cmdNext->click();
    QCOMPARE(w->currentStep(), 3);
    // The dropped products survive the step to page 3 in the order of the drag. Product 301 stays
    // although the left list does not offer it for an invoice.
    QCOMPARE(w->rightModel()->codes(), (QStringList{"101", "205", "301"}));
    QCOMPARE(w->leftModel()->codes(), QStringList{"102"});
}

// Page 3 means the dropped recipient suits the type and was taken; page 2 means it was refused,
// with a notice saying why. A supplier suits type 0, the order, and a customer suits types 1 and
// -1.
void TestWizards::dropRecipient_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QString>("who");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("notice");
    QTest::newRow("client, invoice") << qint32(1) << "acme" << 3 << "";
    QTest::newRow("supplier, order") << qint32(0) << "supplier" << 3 << "";
    QTest::newRow("supplier, invoice")
        << qint32(1) << "supplier" << 2
        << "Invoices and credit notes cannot be addressed to a supplier. Please choose a customer from the list.";
    QTest::newRow("client, order") << qint32(0) << "acme" << 2
                                   << "An order can only be addressed to a supplier. Please choose one from the list.";
    QTest::newRow("deleted meanwhile") << qint32(-1) << "gone" << 2
                                       << "The recipient you dragged no longer exists. Please choose one from the list.";
}

void TestWizards::dropRecipient()
{
    QFETCH(qint32, type);
    QFETCH(QString, who);
    QFETCH(int, page);
    QFETCH(QString, notice);
    // For "gone" the code is 50 above the last one init() received, a number no recipient of this
    // data has.
    const int code = who == "acme" ? m_acme : who == "supplier" ? m_supplier : m_abel + 50;
    // A second, valid recipient is dragged along. It must be ignored: the first one decides, and
    // when that one is refused the wizard does not fall back on the second.
    DroppedItems dropped{true, {{QString::number(code), QString()}, {QString::number(m_abel), QString()}}};
    m_wizard = std::make_unique<frmTRXWizard>(m_session, nullptr);
    auto *w = static_cast<frmTRXWizard *>(m_wizard.get());
    QVERIFY(w->prepareDrop(type, "Recipients", dropped));
    QCOMPARE(w->currentStep(), page);
    QCOMPARE(w->pendingNotice(), notice);
    if (page == 3) {
        QCOMPARE(w->recipientCode(), code);
        QCOMPARE(w->cmbRecipient[0]->currentText(), QString::number(code));
        QVERIFY(!w->cmdNext->isEnabled()); // no products yet
    } else {
        // Never used: the wizard waits for a recipient of the list.
        QCOMPARE(w->recipientCode(), 0);
        QCOMPARE(w->cmbRecipient[0]->currentIndex(), -1);
        ModalResponder responder;
        w->show();
        QTRY_COMPARE(responder.count(), 1);
        QCOMPARE(responder.texts().first(), notice);
        // Next is disabled without a recipient, so it is enabled by force here to show that the
        // page itself also refuses to go on. The responder above is still alive and answers the
        // hint this brings up.
        w->cmdNext->setEnabled(true);
        w->cmdNext->click();
        QCOMPARE(w->currentStep(), 2);
    }
}

// The leading false says that the dragged list had no code column, so its first texts are not
// codes; here it is the name "Soap". The drop must end with one message and no wizard, for
// products and recipients alike.
void TestWizards::dropWithoutCodeColumn()
{
    for (const char *kind : {"Products", "Recipients"}) {
        ModalResponder responder;
        bool shown = false;
        // Windows other than message boxes come to this handler. It notes that one appeared and
        // closes it, so a wizard opened by mistake fails the check below and does not block the
        // test.
        responder.setOtherHandler([&](QWidget *w) {
            shown = true;
            static_cast<QDialog *>(w)->reject();
        });
        frmTRXWizard::DropWizard(m_session, nullptr, 1, QString::fromLatin1(kind), DroppedItems{false, {{"Soap", ""}}});
        QCOMPARE(responder.texts(),
                 QStringList{"The Code column needs to be present. Please check your column settings."});
        QCOMPARE(responder.buttons().first(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!shown);
    }
}

// Items dragged from other branches, or from one with an empty name, are ignored without a word:
// no wizard and no message. One responder covers the four calls, so a count of 0 speaks for all of
// them.
void TestWizards::dropOtherKind()
{
    bool shown = false;
    ModalResponder responder;
    responder.setOtherHandler([&](QWidget *w) {
        shown = true;
        static_cast<QDialog *>(w)->reject();
    });
    for (const char *kind : {"Root", "Reports", "Setup", ""})
        frmTRXWizard::DropWizard(m_session, nullptr, 1, QString::fromLatin1(kind), DroppedItems{true, {{"101", ""}}});
    QVERIFY(!shown);
    QCOMPARE(responder.count(), 0);
}

void TestWizards::databaseErrorLeavesWizardUsable()
{
    frmTRXWizard *w = trxOnPage(1, 0);
    w->radTrxType[0]->click();
    // Renaming the table makes the next read fail while its rows are kept, so the same data can be
    // put back further down.
    QVERIFY(exec("ALTER TABLE RECIPIENTS RENAME TO RECIPIENTS_AWAY"));
    {
        ModalResponder responder;
        w->cmdNext->click();
        // Waits for the message, since it may come up after click() has returned.
        QTRY_COMPARE(responder.count(), 1);
        QVERIFY2(responder.texts().first().startsWith("The list of recipients could not be read from the database."),
                 qPrintable(responder.texts().first()));
        QCOMPARE(responder.icons().first(), QMessageBox::Warning);
    }
    // The wizard moves to page 2 even though the read failed. Its list is empty there, and Back
    // remains open as the way to try again.
    QCOMPARE(w->currentStep(), 2);
    QCOMPARE(w->cmbRecipient[2]->count(), 0);
    QVERIFY(w->cmdBack->isEnabled());
    // Once the table is back the same run goes on.
    QVERIFY(exec("ALTER TABLE RECIPIENTS_AWAY RENAME TO RECIPIENTS"));
    // Going back and forward again reads the recipients anew, so no new wizard is needed after the
    // table has returned.
    w->cmdBack->click();
    w->cmdNext->click();
    QCOMPARE(texts(w->cmbRecipient[2]), (QStringList{"Abacus Retail", "Acme", "abel & Co"}));
}

void TestWizards::searchKinds()
{
    m_wizard = std::make_unique<frmSearchWizard>(m_session, nullptr);
    auto *w = static_cast<frmSearchWizard *>(m_wizard.get());
    w->show();
    // Stored after the wizard is on screen and still expected in the list, which shows that the
    // names are read on reaching page 2. Its category differs from the other customers', yet it
    // counts as a client.
    addRecipient("DA", "Down Line");
    const struct {
        int option;
        const char *kind;
        QStringList names;
    } cases[] = {{0, "Client", {"Abacus Retail", "Acme", "abel & Co", "Down Line"}},
                 {1, "Supplier", {"Orvel Supply Centre"}},
                 {2, "Product", {"Soap", "Shampoo", "Polish", "Brochure"}}};
    for (const auto &c : cases) {
        // In the first round nothing is chosen and Next must be disabled. In later rounds Back has
        // led here with a kind already chosen, so an enabled Next is right.
        QVERIFY(!w->cmdNext->isEnabled() || w->searchKind() != SearchKind::None);
        w->radSearch[c.option]->click();
        QVERIFY(w->cmdNext->isDefault());
        w->cmdNext->click();
        const QString kind = QString::fromLatin1(c.kind);
        QCOMPARE(w->windowTitle(), QStringLiteral("Search Wizard - ") + kind + QStringLiteral(" Selection"));
        QCOMPARE(w->lblChoose->text(), QStringLiteral("Now choose the ") + kind + QStringLiteral(" you wish to find transactions for."));
        QCOMPARE(w->lblPick->text(), QStringLiteral("From the Drop Down box below, choose the desired ") + kind
                                          + QStringLiteral(", then click 'Next' to continue."));
        // The names are not sorted alphabetically: Soap, with code 101, comes before Shampoo, with
        // code 102.
        QCOMPARE(texts(w->cmbSearch), c.names);
        QVERIFY(!w->cmdNext->isEnabled());
        w->cmdBack->click();
        QVERIFY(w->cmdNext->isEnabled());
    }
}

// Going back from the results drops the chosen name, unlike the transaction wizard, which keeps
// its recipient. The box is filled again with its three customers, with none selected.
void TestWizards::searchBackForgetsName()
{
    m_wizard = std::make_unique<frmSearchWizard>(m_session, nullptr);
    auto *w = static_cast<frmSearchWizard *>(m_wizard.get());
    w->show();
    w->radSearch[0]->click();
    w->cmdNext->click();
    w->cmbSearch->setCurrentIndex(1);
    emit w->cmbSearch->activated(1);
    QCOMPARE(w->chosenName(), QStringLiteral("Acme"));
    w->cmdNext->click();
    QCOMPARE(w->currentStep(), 3);
    QVERIFY(!w->cmdNext->isEnabled());
    w->cmdBack->click();
    QCOMPARE(w->currentStep(), 2);
    QCOMPARE(w->chosenName(), QString());
    QCOMPARE(w->cmbSearch->currentIndex(), -1);
    QCOMPARE(w->cmbSearch->count(), 3);
    QVERIFY(!w->cmdNext->isEnabled());
}

// A short date written with a month name and a four-digit year ("15 Nov 2026")
// is wider than the list's first widths; no column is to cut what it shows.
void TestWizards::searchResultsAreNotCut()
{
    // A default-made QLocale is a copy of the current default. The guard puts it back when the
    // function ends, also when a failed check returns early, so later tests do not run in another
    // locale.
    const QLocale before;
    const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
    QLocale::setDefault(QLocale::c());
    // Makes sure the C locale really writes the month as a name; with a short numeric date the
    // widths below would prove nothing.
    QVERIFY(QLocale().dateFormat(QLocale::ShortFormat).contains(QLatin1String("MMM")));
    const int shop = addRecipient("CA", "Corner Cafe");
    QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient, TrxDate) VALUES (123456, 1, ?, '2026-11-15')",
                 {shop}));
    QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient, TrxDate) VALUES (2, -1, ?, '2026-09-28')",
                 {shop}));
    m_wizard = std::make_unique<frmSearchWizard>(m_session, nullptr);
    auto *w = static_cast<frmSearchWizard *>(m_wizard.get());
    w->show();
    w->radSearch[0]->click();
    w->cmdNext->click();
    const int row = w->cmbSearch->findText("Corner Cafe");
    QVERIFY(row >= 0);
    w->cmbSearch->setCurrentIndex(row);
    emit w->cmbSearch->activated(row);
    w->cmdNext->click();
    QCOMPARE(w->results()->rowCount(), 2);
    QCOMPARE(w->results()->text(0, 2), QStringLiteral("15 Nov 2026"));
    // Compares the width of each visible column with the width its contents ask for. The cast is
    // needed because sizeHintForColumn() is public in QAbstractItemView but protected in
    // QTreeView.
    for (int c = 0; c < 3; ++c)
        QVERIFY2(w->lsvSearch->columnWidth(c) >= static_cast<QAbstractItemView *>(w->lsvSearch)->sizeHintForColumn(c), qPrintable(QString::number(c)));
    QVERIFY(w->lsvSearch->isColumnHidden(3));
}

// The box never holds every product: a page of those beginning with what is
// typed, in either case; what is typed alone is no choice; the name picked
// finds that item's documents, even beside another of the same name.
void TestWizards::searchBoxCompletesFromAPage()
{
    // Gives codes 1001 to 2000 to the names Item 0001 to Item 1000, so a code is the number in the
    // name plus 1000. The zeros in front give the names equal length.
    for (int i = 1; i <= 1000; ++i)
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (?, 'AA', ?)",
                     {1000 + i, QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0'))}));
    QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description) VALUES (3001, 'AB', 'Twin'), (3002, 'AB', 'Twin')"));
    const int shop = addRecipient("CA", "Corner Cafe");
    QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient) VALUES (77, 1, ?)", {shop}));
    // The document holds 3002, the second of the two products named Twin. Just the code can tell
    // them apart, so a search by name would find it for either of them.
    QVERIFY(exec("INSERT INTO TRXITEMS (TrxID, Code) SELECT TrxID, 3002 FROM TRANSACTIONS WHERE TrxNumber = 77"));
    m_wizard = std::make_unique<frmSearchWizard>(m_session, nullptr);
    auto *w = static_cast<frmSearchWizard *>(m_wizard.get());
    w->show();
    w->radSearch[2]->click();
    w->cmdNext->click();
    // There are 1006 products by now, four from init(), the thousand items and the twins, and the
    // box holds no more than one page of them.
    QCOMPARE(w->cmbSearch->count(), wizardsql::NamePageSize);
    QVERIFY(w->cmbSearch->isEditable());

    w->cmbSearch->setFocus();
    QTest::keyClicks(w->cmbSearch->lineEdit(), "item 099");
    // Unlike the company box of the transaction wizard, this one leaves the typed text alone: it
    // neither fills in the rest nor takes over the capital letter.
    QCOMPARE(w->cmbSearch->lineEdit()->text(), QStringLiteral("item 099"));
    QCOMPARE(texts(w->cmbSearch), (QStringList{"Item 0990", "Item 0991", "Item 0992", "Item 0993", "Item 0994",
                                               "Item 0995", "Item 0996", "Item 0997", "Item 0998", "Item 0999"}));
    QVERIFY(!w->cmdNext->isEnabled());
    w->cmbSearch->setCurrentIndex(3);
    emit w->cmbSearch->activated(3);
    QCOMPARE(w->chosenName(), QStringLiteral("Item 0993"));
    // Row 3 of the ten names is Item 0993, whose code is 1000 + 993 = 1993.
    QCOMPARE(w->chosenCode(), 1993);
    QVERIFY(w->cmdNext->isEnabled());
    // Typing on forgets the pick.
    QTest::keyClick(w->cmbSearch->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(w->chosenCode(), 0);
    QVERIFY(!w->cmdNext->isEnabled());

    w->cmbSearch->lineEdit()->clear();
    QTest::keyClicks(w->cmbSearch->lineEdit(), "TW");
    QCOMPARE(texts(w->cmbSearch), (QStringList{"Twin", "Twin"}));
    // The second Twin is 3002, so its search must find document 77.
    w->cmbSearch->setCurrentIndex(1);
    emit w->cmbSearch->activated(1);
    w->cmdNext->click();
    QCOMPARE(w->results()->rowCount(), 1);
    QCOMPARE(w->results()->text(0, 1), QStringLiteral("77"));
    w->cmdBack->click();
    // The typing starts in an empty box, because Back has dropped the chosen name.
    QTest::keyClicks(w->cmbSearch->lineEdit(), "tw");
    QCOMPARE(texts(w->cmbSearch), (QStringList{"Twin", "Twin"}));
    w->cmbSearch->setCurrentIndex(0);
    emit w->cmbSearch->activated(0);
    QCOMPARE(w->chosenCode(), 3001);
    w->cmdNext->click();
    // The first Twin, 3001, is in no document. An empty result shows that the code was searched
    // for and not the name.
    QCOMPARE(w->results()->rowCount(), 0);
}

void TestWizards::searchResults()
{
    // The apostrophe in the name would end a text early in an SQL statement put together by hand,
    // so the name has to come through listing and searching unharmed.
    const int oneil = addRecipient("CA", "O'Neil's");
    addTransaction(101, oneil); // invoice 1 with product 101
    QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient, TrxDate) VALUES (4, 0, ?, '2024-03-15')",
                 {oneil}));
    QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient) VALUES (2, -1, ?)", {oneil}));
    m_wizard = std::make_unique<frmSearchWizard>(m_session, nullptr);
    auto *w = static_cast<frmSearchWizard *>(m_wizard.get());
    w->show();
    QAbstractItemModelTester tester(w->results(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    w->radSearch[0]->click();
    w->cmdNext->click();
    const int row = w->cmbSearch->findText("O'Neil's");
    QVERIFY(row >= 0);
    w->cmbSearch->setCurrentIndex(row);
    emit w->cmbSearch->activated(row);
    w->cmdNext->click();
    QCOMPARE(w->currentStep(), 3);
    QCOMPARE(w->results()->rowCount(), 3);
    QStringList types;
    for (int r = 0; r < 3; ++r)
        types.append(w->results()->text(r, 0) + QLatin1Char(' ') + w->results()->text(r, 1));
    // The types 1, 0 and -1 are shown as Invoice, Order and Credit. The rows are not sorted by
    // number, which would put 2 before 4.
    QCOMPARE(types, (QStringList{"Invoice 1", "Order 4", "Credit 2"}));
    QVERIFY(w->lsvSearch->isColumnHidden(3));
    // Reaching the last page is not enough here: Finish stays disabled until a document is
    // clicked.
    QVERIFY(!w->finishedFlag());
    QVERIFY(!w->cmdFinish->isEnabled());
    const QRect rect = w->lsvSearch->visualRect(w->results()->index(2, 0));
    // Item views take mouse events on their viewport, so the click goes there, at the middle of
    // row 2, the credit note with number 2.
    QTest::mouseClick(w->lsvSearch->viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY(w->finishedFlag());
    QCOMPARE(w->resultType(), -1);
    QCOMPARE(w->resultNumber(), 2);
    QVERIFY(!w->cmdNext->isEnabled());
    // No finish picture in this wizard.
    QVERIFY(w->imgFinish->isHidden());
    QVERIFY(w->cmdFinish->isEnabled());
    QVERIFY(w->cmdFinish->isDefault());
}

void TestWizards::statsPresets_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("option");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    // A fixed day in a leap year: last month is then 1 to 29 February 2024. The January row checks
    // that last month goes back into the year before, 1 to 31 December 2023. Options 1 to 4 are
    // the presets; 0 is the custom period.
    const QDate mar15(2024, 3, 15);
    QTest::newRow("this year to date") << mar15 << 1 << QDate(2024, 1, 1) << mar15;
    QTest::newRow("last year") << mar15 << 2 << QDate(2023, 1, 1) << QDate(2023, 12, 31);
    QTest::newRow("this month to date") << mar15 << 3 << QDate(2024, 3, 1) << mar15;
    QTest::newRow("last month, leap year") << mar15 << 4 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("last month in January") << QDate(2024, 1, 10) << 4 << QDate(2023, 12, 1) << QDate(2023, 12, 31);
}

void TestWizards::statsPresets()
{
    QFETCH(QDate, today);
    QFETCH(int, option);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    m_wizard = std::make_unique<frmStatsWizard>(m_session, nullptr);
    auto *w = static_cast<frmStatsWizard *>(m_wizard.get());
    // Replaces today's date before a period is chosen, so the results do not depend on the day the
    // test runs.
    w->setToday(today);
    w->show();
    QVERIFY(!w->cmdNext->isEnabled());
    w->radPeriod[option]->click();
    QCOMPARE(w->period().start, start);
    QCOMPARE(w->period().end, end);
    QCOMPARE(w->txtStartDate->text(), QLocale().toString(start, QLocale::LongFormat));
    QCOMPARE(w->txtFinishDate->text(), QLocale().toString(end, QLocale::LongFormat));
    // With a preset the dates are on show but cannot be edited; just the custom option enables the
    // boxes and their buttons.
    QVERIFY(!w->txtStartDate->isEnabled());
    QVERIFY(!w->cmdFinishDate->isEnabled());
    QVERIFY(w->cmdNext->isEnabled());
    QVERIFY(w->cmdNext->isDefault());
}

void TestWizards::statsCustom()
{
    m_wizard = std::make_unique<frmStatsWizard>(m_session, nullptr);
    auto *w = static_cast<frmStatsWizard *>(m_wizard.get());
    const QDate today(2024, 3, 15);
    w->setToday(today);
    w->show();
    // Custom first: both boxes today, now editable.
    w->radPeriod[0]->click();
    QCOMPARE(w->period(), (Period{today, today}));
    QVERIFY(w->txtStartDate->isEnabled());
    QVERIFY(w->cmdStartDate->isEnabled());
    QVERIFY(w->cmdNext->isEnabled());
    // Last year, then Custom: last year's dates stay, editable.
    w->radPeriod[2]->click();
    QVERIFY(!w->txtStartDate->isEnabled());
    // Custom starts from today only when no dates have been set. Here it takes over 1 January to
    // 31 December 2023 from the preset and makes them editable.
    w->radPeriod[0]->click();
    QCOMPARE(w->period(), (Period{QDate(2023, 1, 1), QDate(2023, 12, 31)}));
    QCOMPARE(w->txtStartDate->text(), QLocale().toString(QDate(2023, 1, 1), QLocale::LongFormat));
    QVERIFY(w->txtFinishDate->isEnabled());
    // The dates live on while moving between the pages.
    w->cmdNext->click();
    w->cmdBack->click();
    QVERIFY(w->radPeriod[0]->isChecked());
    QCOMPARE(w->period(), (Period{QDate(2023, 1, 1), QDate(2023, 12, 31)}));
    QVERIFY(w->cmdNext->isEnabled());
}

void TestWizards::statsCalendar()
{
    m_wizard = std::make_unique<frmStatsWizard>(m_session, nullptr);
    auto *w = static_cast<frmStatsWizard *>(m_wizard.get());
    w->setToday(QDate(2024, 3, 15));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->calDates->isHidden());
    // Disabled boxes open no calendar.
    w->radPeriod[1]->click();
    // The preset has disabled the date boxes, so this click must not bring up the calendar.
    QTest::mouseClick(w->txtStartDate, Qt::LeftButton);
    QVERIFY(w->calDates->isHidden());
    w->radPeriod[0]->click();
    QTest::mouseClick(w->txtFinishDate, Qt::LeftButton);
    QVERIFY(!w->calDates->isHidden());
    // The calendar opens on the date of the box it belongs to: 15 March, the end of the "this year
    // to date" period that Custom took over.
    QCOMPARE(w->calDates->selectedDate(), QDate(2024, 3, 15));
    // Both points are turned into the wizard's coordinates before they are compared. The
    // calendar's top must meet the lower edge of the box, and its right edge must line up with
    // that of the small button.
    QCOMPARE(w->calDates->mapTo(w, QPoint(0, 0)).y(), w->txtFinishDate->mapTo(w, QPoint(0, w->txtFinishDate->height())).y());
    QCOMPARE(w->calDates->mapTo(w, QPoint(w->calDates->width(), 0)).x(),
             w->cmdFinishDate->mapTo(w, QPoint(w->cmdFinishDate->width(), 0)).x());
    // Stands for a click on a day: it sets the finish date and closes the calendar. The start, 1
    // January, must not move.
    emit w->calDates->clicked(QDate(2024, 3, 31));
    QVERIFY(w->calDates->isHidden());
    QCOMPARE(w->period(), (Period{QDate(2024, 1, 1), QDate(2024, 3, 31)}));
    QCOMPARE(w->txtFinishDate->text(), QLocale().toString(QDate(2024, 3, 31), QLocale::LongFormat));
    // The small button does the same for the start; leaving the calendar takes its date.
    w->cmdStartDate->click();
    QVERIFY(!w->calDates->isHidden());
    QCOMPARE(w->calDates->selectedDate(), QDate(2024, 1, 1));
    // Selecting a date without a click leaves the calendar open. The date is taken when the focus
    // moves away, which the next line causes.
    w->calDates->setSelectedDate(QDate(2024, 2, 10));
    w->radPeriod[0]->setFocus();
    QTRY_VERIFY(w->calDates->isHidden());
    QCOMPARE(w->period().start, QDate(2024, 2, 10));
    // Esc closes the calendar, not the wizard, and keeps the date.
    QTest::mouseClick(w->txtStartDate, Qt::LeftButton);
    QVERIFY(!w->calDates->isHidden());
    // Selects another date first, so that Esc has something to throw away; the start has to remain
    // 10 February.
    w->calDates->setSelectedDate(QDate(2020, 1, 1));
    QTest::keyClick(w->calDates, Qt::Key_Escape);
    QVERIFY(w->calDates->isHidden());
    QVERIFY(w->isVisible());
    QVERIFY(!w->cancelled());
    QCOMPARE(w->period().start, QDate(2024, 2, 10));
}

// The long date of the widest day names and months fits its box whole, in
// the wizard's own width.
void TestWizards::statsDatesAreShownWhole()
{
    const QLocale before;
    const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        QLocale::setDefault(locale);
        m_wizard = std::make_unique<frmStatsWizard>(m_session, nullptr);
        auto *w = static_cast<frmStatsWizard *>(m_wizard.get());
        w->setToday(QDate(2026, 9, 30)); // a Wednesday
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Leads from the introduction to page 1 if the wizard opened there. On page 1 with no
        // period chosen Next is disabled and click() does nothing.
        w->cmdNext->click();
        w->radPeriod[0]->click();
        for (QLineEdit *box : {w->txtStartDate, w->txtFinishDate}) {
            const QString text = box->text();
            QCOMPARE(text, locale.toString(QDate(2026, 9, 30), QLocale::LongFormat));
            QVERIFY(text.contains(QLatin1String("Wednesday")) && text.contains(QLatin1String("2026")));
            QStyleOptionFrame option;
            option.initFrom(box);
            // Asks the style for the area left to the text inside the frame, less the box's own
            // margins. The box's full width would count the frame as room for text.
            const QRect inner = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box)
                                    .marginsRemoved(box->textMargins());
            // Four pixels of the inner width are held back, so a text that would just touch the
            // edge counts as cut.
            QVERIFY2(box->fontMetrics().horizontalAdvance(text) <= inner.width() - 4,
                     qPrintable(QStringLiteral("%1: %2 in %3").arg(box->objectName(), text).arg(inner.width())));
            QVERIFY(box->mapTo(w, QPoint(box->width(), 0)).x() <= w->width());
        }
        // The start date's button must begin at or beyond the right end of its box, so widening
        // the box for long dates may not push it under the button.
        QVERIFY(w->cmdStartDate->mapTo(w, QPoint(0, 0)).x() >= w->txtStartDate->mapTo(w, QPoint(w->txtStartDate->width(), 0)).x());
        QVERIFY(w->cmdFinishDate->mapTo(w, QPoint(w->cmdFinishDate->width(), 0)).x() <= w->width());
    }
}

void TestWizards::statsBackwardsPeriodIsRefused()
{
    m_wizard = std::make_unique<frmStatsWizard>(m_session, nullptr);
    auto *w = static_cast<frmStatsWizard *>(m_wizard.get());
    w->setToday(QDate(2024, 3, 15));
    w->show();
    w->radPeriod[0]->click();
    w->cmdStartDate->click();
    // Choosing a start after the finish is allowed at this point, as the period on the next line
    // shows; it is Next that refuses it. That lets the two dates be changed one after the other.
    emit w->calDates->clicked(QDate(2024, 3, 16));
    QCOMPARE(w->period(), (Period{QDate(2024, 3, 16), QDate(2024, 3, 15)}));
    {
        ModalResponder responder;
        w->cmdNext->click();
        QCOMPARE(responder.texts(), QStringList{wizardtext::periodBackwards()});
    }
    // The refusal keeps the wizard on the page and leaves the dates as entered, so one of them can
    // be corrected.
    QCOMPARE(w->currentStep(), 1);
    QCOMPARE(w->period().start, QDate(2024, 3, 16));
    // A one-day period is a period.
    w->cmdFinishDate->click();
    // Start and finish are now both 16 March, so the check has to refuse a finish before the start
    // but accept an equal one.
    emit w->calDates->clicked(QDate(2024, 3, 16));
    ModalResponder responder;
    w->cmdNext->click();
    QCOMPARE(responder.count(), 0);
    QCOMPARE(w->currentStep(), 2);
}

void TestWizards::statsPicturesAndFinish()
{
    m_wizard = std::make_unique<frmStatsWizard>(m_session, nullptr);
    auto *w = static_cast<frmStatsWizard *>(m_wizard.get());
    w->show();
    w->radPeriod[3]->click();
    w->cmdNext->click();
    QCOMPARE(w->currentStep(), 2);
    QCOMPARE(w->windowTitle(), QStringLiteral("Statistics Wizard - Report Type"));
    // The finish picture comes with the last page itself, while the finished flag waits for a
    // report to be chosen.
    QVERIFY(w->imgLedgrove->isHidden());
    QVERIFY(!w->imgFinish->isHidden());
    QVERIFY(!w->cmdNext->isEnabled());
    QVERIFY(!w->finishedFlag());
    // A doubled ampersand is Qt's way to show a single one in a button's text; a single one would
    // mark a shortcut letter.
    QCOMPARE(w->radType[0]->text(), QStringLiteral("Points && Business Values"));
    w->radType[2]->click();
    QVERIFY(w->finishedFlag());
    QCOMPARE(w->reportOption(), 2);
    // Page 1 leaves the pictures as they are.
    w->cmdBack->click();
    QVERIFY(!w->imgFinish->isHidden());
    QVERIFY(w->imgLedgrove->isHidden());
    w->cmdNext->click();
    QVERIFY(w->radType[2]->isChecked());
    QVERIFY(!w->finishedFlag()); // clicked anew before it may finish
    // Two steps, from page 2 to page 0. The introduction is where the first picture returns, since
    // page 1 keeps what it finds.
    w->cmdBack->click();
    w->cmdBack->click();
    QVERIFY(!w->imgLedgrove->isHidden());
    QVERIFY(w->imgFinish->isHidden());
}

namespace {

// The report data of March 2026 in a fresh program directory with the report templates.
bool reportSandbox(Session &session)
{
    if (!openSandboxSession(session))
        return false;
    // QFile::copy() does not create directories, so the folder has to exist before the templates
    // are copied into it.
    QDir().mkpath(session.programDir + QStringLiteral("/Reports"));
    const QString from = TestEnv::buildAppDir() + QStringLiteral("/Reports/");
    for (const QString &f : QDir(from).entryList(QDir::Files))
        QFile::copy(from + f, session.programDir + QStringLiteral("/Reports/") + f);
    session.companyName = QStringLiteral("O'Brien & Daughters");
    return seedReportData();
}

// Lists the report previews on screen. Hidden ones are left out, so a preview that was closed but
// not yet destroyed does not count; callers compare the number with 0 or 1.
QList<ReportPreview *> previews()
{
    QList<ReportPreview *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<ReportPreview *>(w); p && p->isVisible())
            out << p;
    }
    return out;
}

// Writes a date as reportDate() does for the default locale, so that the expected texts do not
// depend on the locale the tests run in.
QString date(int y, int m, int d)
{
    return reportDate(QDate(y, m, d), QLocale());
}

// Runs the statistics wizard to its end on 15 April 2026 with "Last month.".
void finishStatistics(frmStatsWizard *w, int reportOption, bool preview)
{
    // With 15 April 2026 as today, option 4 gives 1 to 31 March 2026, the month the report data is
    // for.
    w->setToday(QDate(2026, 4, 15));
    w->radPeriod[4]->click();
    w->cmdNext->click();
    w->radType[reportOption]->click();
    // click() toggles, so this counts on the preview box being clear when the wizard opens. With
    // false it is left alone and the report goes to the printer.
    if (preview)
        w->chkPreview->click();
    // A failed check here returns from this helper only. The calling test goes on and should check
    // the outcome itself.
    QVERIFY(w->cmdFinish->isEnabled());
    QVERIFY(w->cmdFinish->isDefault());
    w->cmdFinish->click();
}

} // namespace

// The texts in "line" have to be found together, while "absent" must not occur at all. The dates
// 28 February and 1 April lie one day outside the period, and a supplier's name has no place in
// the sales report.
void TestWizards::statsFinishRunsThePeriodReport_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("line");
    QTest::addColumn<QString>("absent");
    QTest::newRow("points and business value")
        << 0 << "Points & Business Value" << QStringList{"1", date(2026, 3, 1), "Orvel Supply Centre", money("960")}
        << date(2026, 2, 28);
    QTest::newRow("sales") << 1 << "Sales Report"
                           << QStringList{"7", date(2026, 3, 10), "Acme Retail", money("354.73")} << "Orvel";
    QTest::newRow("all transactions") << 2 << "Transaction Summary"
                                      << QStringList{"Purchase Orders: 2", money("1056")} << date(2026, 4, 1);
}

void TestWizards::statsFinishRunsThePeriodReport()
{
    QFETCH(int, option);
    QFETCH(QString, report);
    QFETCH(QStringList, line);
    QFETCH(QString, absent);
    QVERIFY(reportSandbox(m_session));
    const QString before = databaseState();
    auto w = std::make_unique<frmStatsWizard>(m_session, nullptr);
    w->show();
    ModalResponder responder;
    finishStatistics(w.get(), option, true);
    // The wizard was shown without exec(), so its closing can be checked straight after the Finish
    // click.
    QVERIFY(!w->isVisible()); // closed by its finish
    QCOMPARE(responder.count(), 0);
    // Waits for the preview, which need not be on screen when the Finish click returns.
    QTRY_COMPARE(previews().size(), 1);
    ReportPreview *p = previews().first();
    QCOMPARE(p->windowTitle(), report);
    // What the preview would print, as a PDF.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    {
        // The block ends the printer's life before the PDF is read, so the file is complete and no
        // longer in use.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        emit p->paintRequested(&printer);
    }
    const QString text = pdfText(pdf);
    QVERIFY2(!lineWith(text, line).isEmpty(), qPrintable(text));
    QVERIFY2(!text.contains(absent), qPrintable(text));
    // A preview left open would be counted by previews() in later tests.
    p->close();
    QCOMPARE(databaseState(), before);
}

void TestWizards::statsFinishPrintsDirectly()
{
    // With a printer present the report would really be printed and the message this test waits
    // for would not come.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is set up here");
    QVERIFY(reportSandbox(m_session));
    auto w = std::make_unique<frmStatsWizard>(m_session, nullptr);
    w->show();
    ModalResponder responder;
    // The answer is queued before Finish is clicked, as the question comes up as a result of it.
    // No declines the preview, so none may be on screen at the end.
    responder.queueButton(QMessageBox::No);
    finishStatistics(w.get(), 1, false);
    // Printing directly: without a printer the runner offers the preview instead.
    QTRY_COMPARE(responder.count(), 1);
    QCOMPARE(responder.texts(), QStringList{noPrinterMessage(QStringLiteral("Sales Report"))});
    QCOMPARE(previews().size(), 0);
    QVERIFY(!w->isVisible());
}

namespace {

// Drives a transaction wizard from its first page to "&Finish": the type
// option, the company at that row, then the products in this order.
void runToFinish(frmTRXWizard *w, int option, int companyRow, const QStringList &codes)
{
    w->radTrxType[option]->click();
    w->cmdNext->click();
    w->cmbRecipient[2]->setCurrentIndex(companyRow);
    emit w->cmbRecipient[2]->activated(companyRow);
    w->cmdNext->click();
    for (const QString &code : codes) {
        const int row = int(w->leftModel()->codes().indexOf(code));
        // indexOf() gives -1 when the product is not offered, for instance 301 for an invoice; the
        // check then names the code.
        QVERIFY2(row >= 0, qPrintable(code));
        w->lsvLeft->selectionModel()->select(w->leftModel()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        w->cmdAdd->click();
    }
    w->cmdNext->click();
    QCOMPARE(w->currentStep(), 4);
    QVERIFY(w->cmdFinish->isEnabled());
    QVERIFY(w->cmdFinish->isDefault());
    w->cmdFinish->click();
}

// Reads a document's lines in the order they were stored, each as code/cases/quantity. If the
// query fails the list is empty, which a comparison with expected lines will show.
QStringList storedLines(int trxId)
{
    QSqlQuery q(DataSource::main());
    q.prepare(QStringLiteral("SELECT Code, CaseQty, Quantity FROM TRXITEMS WHERE TrxID = ? ORDER BY ID"));
    q.addBindValue(trxId);
    QStringList out;
    if (q.exec()) {
        while (q.next())
            out.append(QStringLiteral("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt()));
    }
    return out;
}

} // namespace

void TestWizards::trxFinishMakesTheDocument()
{
    // The company's details, which the new document's counter and tax come from.
    QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxRate, TaxName) VALUES (1, ?, 14, 'VAT')",
                 {m_session.companyName}));
    // Sold by the case of 12: the wizard's lines count single units. (With a
    // case of one the window counts every line by the case; the same units.)
    QVERIFY(exec("UPDATE PRODUCTS SET CaseLot = 12"));
    // Taken after the SYSTEMINFO row and the case size are stored, so the difference found at the
    // end comes from the saved document.
    const QString before = databaseState();
    bool wizardClosed = false;
    QStringList shownLines;
    int shownRecipient = -1;
    // Both callbacks are registered before the one call that blocks. The wizard appears first, and
    // its Finish leads to the transaction window, which triggers the second callback. Option 0 and
    // row 1 make an invoice to Acme.
    whenShown<frmTRXWizard>([&](frmTRXWizard *w) { runToFinish(w, 0, 1, {"205", "101"}); });
    whenShown<frmTransactions>([&](frmTransactions *t) {
        // When the transaction window is shown the wizard must no longer be the active modal
        // window, or it would block the document.
        wizardClosed = QApplication::topLevelWidgets().count() > 0
                       && !qobject_cast<frmTRXWizard *>(QApplication::activeModalWidget());
        const TrxDocument &d = t->document();
        QCOMPARE(d.type(), 1);
        QVERIFY(d.isNew());
        QVERIFY(d.isChanged()); // the wizard's document counts as changed
        shownRecipient = d.header().recipient;
        for (const TrxLine &l : d.lines())
            shownLines.append(QStringLiteral("%1/%2/%3").arg(l.product.code).arg(int(l.caseQty)).arg(l.quantity));
        QCOMPARE(t->findChild<QComboBox *>(QStringLiteral("cmbRecipient"))->currentText(), QStringLiteral("Acme"));
        // Nothing is stored before "Save".
        QCOMPARE(countOf("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
        // The window's actions are found by their object names, so renaming an action breaks this
        // lookup. After Save the document count goes from 0 to 1.
        t->findChild<QAction *>(QStringLiteral("Save"))->trigger();
        QCOMPARE(countOf("SELECT COUNT(*) FROM TRANSACTIONS"), 1);
        t->reject();
    });
    QVERIFY(!frmTRXWizard::TransactionWizard(m_session, nullptr));
    QVERIFY(wizardClosed);
    QCOMPARE(shownRecipient, m_acme);
    // The wizard passes on products without amounts: cases and quantity are 0, and the order is
    // that of choosing, 205 before 101. The stored lines must say the same.
    QCOMPARE(shownLines, (QStringList{"205/0/0", "101/0/0"}));
    QCOMPARE(countOf("SELECT COUNT(*) FROM TRANSACTIONS WHERE TrxType = 1 AND TrxNumber = 1 AND TrxRecipient = ?",
                     {m_acme}),
             1);
    const int id = scalar(QStringLiteral("SELECT TrxID FROM TRANSACTIONS")).toInt();
    QCOMPARE(storedLines(id), (QStringList{"205/0/0", "101/0/0"}));
    QVERIFY(databaseState() != before);
}

void TestWizards::windowWizardButtonFillsThatWindow()
{
    // A stored order is on screen; its "Wizard" button starts a credit note there.
    frmTransactions window(m_session, nullptr);
    // Ties the window's "Wizard" and "Search" buttons to the wizards; the check that both actions
    // are enabled follows this call.
    connectWizards(m_session, window);
    bool sameWindow = false;
    QStringList lines;
    whenShown<frmTransactions>([&](frmTransactions *t) {
        QCOMPARE(t, &window);
        QVERIFY(t->findChild<QAction *>(QStringLiteral("Wizard"))->isEnabled());
        QVERIFY(t->findChild<QAction *>(QStringLiteral("Search"))->isEnabled());
        // Registered inside the outer callback and before the button is triggered, because
        // trigger() returns only when the wizard has closed.
        whenShown<frmTRXWizard>([&](frmTRXWizard *w) {
            QCOMPARE(w->parentWidget(), &window);
            // Option 1 is the credit note and row 0 is Abacus Retail; the document checks below
            // expect exactly these.
            runToFinish(w, 1, 0, {"102"});
        });
        t->findChild<QAction *>(QStringLiteral("Wizard"))->trigger();
        // Once the wizard has closed, the window that started it must still be open and now hold
        // the wizard's document.
        sameWindow = t->isVisible();
        QCOMPARE(t->document().type(), -1);
        for (const TrxLine &l : t->document().lines())
            lines.append(QString::number(l.product.code));
        QCOMPARE(t->document().header().recipient,
                 scalar(QStringLiteral("SELECT Code FROM RECIPIENTS WHERE Company = 'Abacus Retail'")).toInt());
        t->findChild<QAction *>(QStringLiteral("Cancel"))->trigger();
    });
    // The arguments are the type and the number of a document, as in the call for invoice 5
    // further down; type 0 is an order. The call returns when the callback has cancelled the
    // window.
    window.OpenTransaction(0, 0);
    QVERIFY(sameWindow);
    QCOMPARE(lines, QStringList{"102"});
    QCOMPARE(countOf("SELECT COUNT(*) FROM TRANSACTIONS"), 0); // cancelled: nothing stored
}

void TestWizards::searchFinishOpensTheDocument()
{
    QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient, TrxDate) VALUES (5, 1, ?, ?)",
                 {m_acme, QDate(2024, 3, 15)}));
    const int id = scalar(QStringLiteral("SELECT TrxID FROM TRANSACTIONS")).toInt();
    // The line with product 101 is what connects the document to the search: the wizard looks for
    // Soap by product, not by recipient.
    QVERIFY(exec("INSERT INTO TRXITEMS (TrxID, Code) VALUES (?, 101)", {id}));
    QString number;
    int type = 0;
    whenShown<frmSearchWizard>([&](frmSearchWizard *w) {
        w->radSearch[2]->click();
        w->cmdNext->click();
        const int row = w->cmbSearch->findText("Soap");
        w->cmbSearch->setCurrentIndex(row);
        emit w->cmbSearch->activated(row);
        w->cmdNext->click();
        QCOMPARE(w->results()->rowCount(), 1);
        QCOMPARE(w->results()->text(0, 2), QLocale().toString(QDate(2024, 3, 15), QLocale::ShortFormat));
        // Without this click on the found row Finish would stay disabled and the document window
        // would not open.
        QTest::mouseClick(w->lsvSearch->viewport(), Qt::LeftButton, {},
                          w->lsvSearch->visualRect(w->results()->index(0, 0)).center());
        w->cmdFinish->click();
    });
    whenShown<frmTransactions>([&](frmTransactions *t) {
        number = t->findChild<QLineEdit *>(QStringLiteral("txtNumber"))->text();
        type = t->document().type();
        t->reject();
    });
    // Covers both windows: the search wizard and then the document it opens. The values noted in
    // the second callback are checked after it returns.
    QVERIFY(!frmSearchWizard::SearchWizard(m_session, nullptr));
    QCOMPARE(number, QStringLiteral("5"));
    QCOMPARE(type, 1);
}

void TestWizards::explorerDropEntryPreparesTheWizard()
{
    auto explorer = startExplorer(m_session);
    clickNode(*explorer, "AA");
    QCOMPARE(explorer->itemModel()->rowCount(), 2);
    // The rows are selected from the bottom up, yet the products must reach the wizard in list
    // order, 101 before 102.
    selectRows(*explorer, {1, 0});
    QStringList picked;
    int step = -1;
    whenShown<frmTRXWizard>([&](frmTRXWizard *w) {
        step = w->currentStep();
        picked = w->rightModel()->codes();
        QCOMPARE(w->rightModel()->entries().first().description, QStringLiteral("Soap"));
        QCOMPARE(w->parentWidget(), explorer.get());
        // Cancels the wizard that the drop opened, so DoPopupCommand() can return and no document
        // is stored.
        w->reject();
    });
    // The drop menu's "In&voice".
    explorer->DoPopupCommand(17);
    QCOMPARE(step, 2);
    QCOMPARE(picked, (QStringList{"101", "102"})); // list order
    QCOMPARE(countOf("SELECT COUNT(*) FROM TRANSACTIONS"), 0);
}

namespace {

// Drives a wizard that opened on page 1 to the page, making the choice each
// page passed asks for (the first product, the first result, "Last month.").
void driveTo(WizardFrame *w, Kind kind, int page)
{
    // The wizard is expected to stand on page 1, as it does when no setting asks for the
    // introduction. One step back is then enough for page 0, where nothing can be chosen.
    if (page == 0) {
        w->cmdBack->click();
        return;
    }
    auto pick = [](QComboBox *box, int row) {
        box->setCurrentIndex(row);
        emit box->activated(row);
    };
    // Each branch makes the choice of a page before it checks whether to stop there. A wizard left
    // on page 2, for example, has its recipient, name or report already chosen, and cancelling has
    // something to discard.
    switch (kind) {
    case Kind::Transaction: {
        auto *t = static_cast<frmTRXWizard *>(w);
        t->radTrxType[0]->click();
        if (page == 1)
            return;
        t->cmdNext->click();
        pick(t->cmbRecipient[2], 1);
        if (page == 2)
            return;
        t->cmdNext->click();
        t->lsvLeft->selectionModel()->select(t->leftModel()->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        t->cmdAdd->click();
        if (page == 3)
            return;
        t->cmdNext->click();
        break;
    }
    case Kind::Search: {
        auto *s = static_cast<frmSearchWizard *>(w);
        s->radSearch[0]->click();
        if (page == 1)
            return;
        s->cmdNext->click();
        pick(s->cmbSearch, s->cmbSearch->findText(QStringLiteral("Acme")));
        if (page == 2)
            return;
        s->cmdNext->click();
        // Needs at least one document of Acme in the results, so the caller has to store one
        // before the search wizard is driven to its last page.
        QTest::mouseClick(s->lsvSearch->viewport(), Qt::LeftButton, {},
                          s->lsvSearch->visualRect(s->results()->index(0, 0)).center());
        break;
    }
    case Kind::Statistics: {
        auto *st = static_cast<frmStatsWizard *>(w);
        st->radPeriod[4]->click();
        if (page == 1)
            return;
        st->cmdNext->click();
        st->radType[1]->click();
        st->chkPreview->click();
        break;
    }
    }
}

} // namespace

void TestWizards::cancelAtEveryPage_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("escape");
    const struct {
        Kind kind;
        const char *name;
        int pages;
    } wizards[] = {{Kind::Transaction, "transaction", 5}, {Kind::Search, "search", 4}, {Kind::Statistics, "statistics", 3}};
    // Makes a row for each page and each way out: 5 + 4 + 3 = 12 pages, left by Esc and by Cancel,
    // give 24 rows. The page numbers start at 0, so a wizard that gains a page needs its number
    // raised here.
    for (const auto &w : wizards) {
        for (int page = 0; page < w.pages; ++page) {
            for (bool escape : {false, true})
                QTest::addRow("%s, page %d, %s", w.name, page, escape ? "Esc" : "Cancel") << w.kind << page << escape;
        }
    }
}

void TestWizards::cancelAtEveryPage()
{
    QFETCH(Kind, kind);
    QFETCH(int, page);
    QFETCH(bool, escape);
    // Gives the search wizard a result to click on. It is stored before the snapshot, so it does
    // not count as a change.
    QVERIFY(addTransaction(101, m_acme));
    const QString before = databaseState();
    bool reached = false;
    bool otherWindow = false;
    // Runs inside the whenShown callback while the wizard's own call is blocking. What it learns
    // goes into the two flags, which are checked after that call has returned.
    auto leave = [&](WizardFrame *w) {
        driveTo(w, kind, page);
        // On the last page of the transaction and search wizards Finish must be enabled too. That
        // proves the cancel happens where the document could have been made or opened.
        reached = w->currentStep() == page && (page < w->pageCount() - 1 || kind == Kind::Statistics
                                               || w->cmdFinish->isEnabled());
        ModalResponder others; // nothing else may open
        others.setOtherHandler([&](QWidget *o) {
            otherWindow = true;
            static_cast<QDialog *>(o)->reject();
        });
        if (escape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->cmdCancel->click();
        QVERIFY(!w->isVisible());
    };
    bool cancelled = false;
    switch (kind) {
    case Kind::Transaction:
        whenShown<frmTRXWizard>([&](frmTRXWizard *w) { leave(w); });
        cancelled = frmTRXWizard::TransactionWizard(m_session, nullptr);
        break;
    case Kind::Search:
        whenShown<frmSearchWizard>([&](frmSearchWizard *w) { leave(w); });
        cancelled = frmSearchWizard::SearchWizard(m_session, nullptr);
        break;
    case Kind::Statistics: {
        frmStatsWizard w(m_session, nullptr);
        whenShown<frmStatsWizard>([&](frmStatsWizard *s) { leave(s); });
        // The statistics wizard is run by exec() directly. The order matters: cancelled() has its
        // meaning once exec() has returned, and && evaluates the left side first.
        cancelled = w.exec() == QDialog::Rejected && w.cancelled();
        break;
    }
    }
    QVERIFY(reached);
    QVERIFY(cancelled);
    QVERIFY(!otherWindow);
    QCOMPARE(previews().size(), 0);
    QCOMPARE(databaseState(), before);
}

// Walks through a wizard with the Enter key as Next and Finish. On the choice pages Enter is tried
// without a choice too and must not move the wizard on.
void TestWizards::enterWalksThrough()
{
    QFETCH(Kind, kind);
    // Statistics needs the report data and templates. The other two get an invoice with product
    // 102 for Acme, which is the document the search has to find.
    if (kind == Kind::Statistics)
        QVERIFY(reportSandbox(m_session));
    else
        QVERIFY(addTransaction(102, m_acme));
    // Sends Enter to the wizard and checks the page afterwards. An expected page equal to the
    // current one means that Enter must have no effect.
    auto enter = [](WizardFrame *w, int expected) {
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(w->currentStep(), expected);
    };
    QString shown;
    // The document the transaction and search wizards' finish shows.
    if (kind != Kind::Statistics)
        whenShown<frmTransactions>([&](frmTransactions *t) {
        QStringList lines;
        for (const TrxLine &l : t->document().lines())
            lines.append(QString::number(l.product.code));
        shown = QStringLiteral("%1 %2 %3").arg(t->document().type()).arg(t->document().header().recipient).arg(lines.join(QLatin1Char(',')));
        t->reject();
    });
    switch (kind) {
    case Kind::Transaction: {
        whenShown<frmTRXWizard>([&](frmTRXWizard *w) {
            enter(w, 1); // nothing chosen: Enter does nothing
            w->radTrxType[0]->click();
            enter(w, 2);
            enter(w, 2);
            w->cmbRecipient[2]->setCurrentIndex(1);
            emit w->cmbRecipient[2]->activated(1);
            enter(w, 3);
            enter(w, 3);
            // Row 1 of the left list is product 102.
            w->lsvLeft->selectionModel()->select(w->leftModel()->index(1, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            w->cmdAdd->click();
            enter(w, 4);
            QTest::keyClick(w, Qt::Key_Return); // "&Finish"
        });
        QVERIFY(!frmTRXWizard::TransactionWizard(m_session, nullptr));
        // The text is type, recipient and product codes: an invoice to Acme with 102. The search
        // branch expects the same text, as the invoice stored at the start has the same contents.
        QCOMPARE(shown, QStringLiteral("1 %1 102").arg(m_acme));
        break;
    }
    case Kind::Search: {
        whenShown<frmSearchWizard>([&](frmSearchWizard *w) {
            enter(w, 1);
            w->radSearch[0]->click();
            enter(w, 2);
            enter(w, 2);
            const int row = w->cmbSearch->findText(QStringLiteral("Acme"));
            w->cmbSearch->setCurrentIndex(row);
            emit w->cmbSearch->activated(row);
            enter(w, 3);
            enter(w, 3); // no result picked yet
            QVERIFY(w->isVisible());
            QTest::mouseClick(w->lsvSearch->viewport(), Qt::LeftButton, {},
                              w->lsvSearch->visualRect(w->results()->index(0, 0)).center());
            QTest::keyClick(w, Qt::Key_Return);
        });
        QVERIFY(!frmSearchWizard::SearchWizard(m_session, nullptr));
        QCOMPARE(shown, QStringLiteral("1 %1 102").arg(m_acme));
        break;
    }
    case Kind::Statistics: {
        frmStatsWizard w(m_session, nullptr);
        w.setToday(QDate(2026, 4, 15));
        whenShown<frmStatsWizard>([&](frmStatsWizard *s) {
            enter(s, 1);
            s->radPeriod[4]->click();
            enter(s, 2);
            enter(s, 2); // no report chosen yet
            QVERIFY(s->isVisible());
            s->radType[1]->click();
            s->chkPreview->click();
            QTest::keyClick(s, Qt::Key_Return);
        });
        // Accepted shows that Enter on the last page acted as Finish and not as Cancel.
        QCOMPARE(w.exec(), int(QDialog::Accepted));
        QTRY_COMPARE(previews().size(), 1);
        QCOMPARE(previews().first()->windowTitle(), QStringLiteral("Sales Report"));
        previews().first()->close();
        break;
    }
    }
}

void TestWizards::searchDatabaseErrorLeavesWizardUsable()
{
    QVERIFY(addTransaction(101, m_acme));
    m_wizard = std::make_unique<frmSearchWizard>(m_session, nullptr);
    auto *w = static_cast<frmSearchWizard *>(m_wizard.get());
    w->show();
    w->radSearch[0]->click();
    w->cmdNext->click();
    // Used twice, because going back from the results makes the wizard forget the name.
    auto pickAcme = [w] {
        const int row = w->cmbSearch->findText(QStringLiteral("Acme"));
        w->cmbSearch->setCurrentIndex(row);
        emit w->cmbSearch->activated(row);
    };
    pickAcme();
    // Renamed after the name has been chosen, so the list of names was read properly and it is the
    // search for documents that fails.
    QVERIFY(exec("ALTER TABLE TRANSACTIONS RENAME TO TRANSACTIONS_AWAY"));
    {
        ModalResponder responder;
        w->cmdNext->click();
        QTRY_COMPARE(responder.count(), 1);
        QVERIFY2(responder.texts().first().startsWith("The transactions could not be read from the database."),
                 qPrintable(responder.texts().first()));
        QCOMPARE(responder.icons().first(), QMessageBox::Warning);
    }
    // As with the recipients, the wizard goes on to the page and shows it empty. Finish is
    // disabled, and Back is the way to repeat the search.
    QCOMPARE(w->currentStep(), 3);
    QCOMPARE(w->results()->rowCount(), 0);
    QVERIFY(!w->cmdFinish->isEnabled());
    QVERIFY(w->cmdBack->isEnabled());
    QVERIFY(exec("ALTER TABLE TRANSACTIONS_AWAY RENAME TO TRANSACTIONS"));
    w->cmdBack->click();
    pickAcme();
    w->cmdNext->click();
    QCOMPARE(w->results()->rowCount(), 1);

    // The names of a kind, the same way.
    w->cmdBack->click();
    // Two steps back, from the results to page 1, where another kind is chosen.
    w->cmdBack->click();
    w->radSearch[2]->click();
    QVERIFY(exec("ALTER TABLE PRODUCTS RENAME TO PRODUCTS_AWAY"));
    {
        ModalResponder responder;
        w->cmdNext->click();
        QTRY_COMPARE(responder.count(), 1);
        QVERIFY2(responder.texts().first().startsWith("The names to search for could not be read from the database."),
                 qPrintable(responder.texts().first()));
    }
    QCOMPARE(w->currentStep(), 2);
    QCOMPARE(w->cmbSearch->count(), 0);
    // With no names to choose from Next must be disabled, so the failed read cannot lead to a
    // search without a name.
    QVERIFY(!w->cmdNext->isEnabled());
    QVERIFY(exec("ALTER TABLE PRODUCTS_AWAY RENAME TO PRODUCTS"));
    w->cmdBack->click();
    w->cmdNext->click();
    QCOMPARE(texts(w->cmbSearch), (QStringList{"Soap", "Shampoo", "Polish", "Brochure"}));
}

void TestWizards::explorerDropOfDeletedItemsStoresTheRest()
{
    // The document is really saved in this test, and its number and tax come from this row.
    QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxRate, TaxName) VALUES (1, ?, 14, 'VAT')",
                 {m_session.companyName}));
    auto explorer = startExplorer(m_session);
    clickNode(*explorer, "AA");
    selectRows(*explorer, {0, 1});
    // Deleted elsewhere while the list still shows it.
    QVERIFY(exec("DELETE FROM PRODUCTS WHERE Code = 102"));
    // Created before the drop, because the message about the missing product comes up when the
    // wizard is shown.
    ModalResponder responder;
    QStringList picked;
    whenShown<frmTRXWizard>([&](frmTRXWizard *w) {
        picked = w->rightModel()->codes();
        QCOMPARE(w->currentStep(), 2);
        QCOMPARE(w->transactionType(), -1);
        w->cmbRecipient[2]->setCurrentIndex(1);
        emit w->cmbRecipient[2]->activated(1);
        // The first Next leads to the products page, where 101 is already chosen, and the second
        // to the summary.
        w->cmdNext->click();
        w->cmdNext->click();
        QCOMPARE(w->currentStep(), 4);
        w->cmdFinish->click();
    });
    // Registered before DoPopupCommand(), which covers the wizard and the document window that
    // follows its Finish.
    whenShown<frmTransactions>([&](frmTransactions *t) {
        t->findChild<QAction *>(QStringLiteral("Save"))->trigger();
        t->reject();
    });
    // The drop menu's "Credi&t".
    explorer->DoPopupCommand(18);
    QCOMPARE(picked, QStringList{"101"});
    // value(0) gives an empty text when no message came, so the comparison fails cleanly where
    // first() on an empty list would not be allowed.
    QCOMPARE(responder.texts().value(0), QStringLiteral("These products no longer exist and were left out: 102."));
    QCOMPARE(countOf("SELECT COUNT(*) FROM TRANSACTIONS WHERE TrxType = -1 AND TrxNumber = 1 AND TrxRecipient = ?",
                     {m_acme}),
             1);
    const int id = scalar(QStringLiteral("SELECT TrxID FROM TRANSACTIONS")).toInt();
    QCOMPARE(storedLines(id), QStringList{"101/0/0"});
}

void TestWizards::explorerWindowOffersTheWizards()
{
    // A new invoice from the explorer: its "Wizard" and "Search" work, and a
    // cancelled search leaves it on a new invoice.
    auto explorer = startExplorer(m_session);
    QStringList enabled;
    bool ownedByTheWindow = false;
    QString after;
    whenShown<frmTransactions>([&](frmTransactions *t) {
        for (const char *key : {"Wizard", "Search"}) {
            if (t->findChild<QAction *>(QString::fromLatin1(key))->isEnabled())
                enabled.append(QString::fromLatin1(key));
        }
        // Registered just before the search is started from inside the window, so it belongs to
        // the wizard that the trigger opens. The parent check shows that the wizard belongs to
        // this window and not to the explorer.
        whenShown<frmSearchWizard>([&](frmSearchWizard *w) {
            ownedByTheWindow = w->parentWidget() == t;
            w->reject();
        });
        t->findChild<QAction *>(QStringLiteral("Search"))->trigger();
        after = QStringLiteral("%1 %2").arg(t->document().type()).arg(t->document().isNew());
        t->reject();
    });
    explorer->runCommand(Command::NewInvoice);
    QCOMPARE(enabled, (QStringList{"Wizard", "Search"}));
    QVERIFY(ownedByTheWindow);
    // Type 1 and isNew() true, written as 1: after the cancelled search the window still holds a
    // new invoice.
    QCOMPARE(after, QStringLiteral("1 1"));
}

void TestWizards::windowButtonCancelledReopens_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Wizard") << "Wizard";
    QTest::newRow("Search") << "Search";
}

// Starts a wizard from a window with an unsaved edit, declines to save, then cancels the wizard.
// The window must show its document again as stored, without the edit.
void TestWizards::windowButtonCancelledReopens()
{
    QFETCH(QString, button);
    QVERIFY(exec("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient, TrxRef, TrxDate) VALUES (5, 1, ?, 'R-5', ?)",
                 {m_acme, QDate(2024, 3, 15)}));
    frmTransactions window(m_session, nullptr);
    connectWizards(m_session, window);
    QString afterCancel;
    QStringList asked;
    whenShown<frmTransactions>([&](frmTransactions *t) {
        auto *reference = t->findChild<QLineEdit *>(QStringLiteral("txtReference"));
        QCOMPARE(reference->text(), QStringLiteral("R-5"));
        reference->setFocus();
        QTest::keyClicks(reference, "X");
        QVERIFY(t->document().isChanged());
        ModalResponder responder;
        // Queued before the button is triggered, as the question about saving comes up before the
        // wizard does its part.
        responder.queueButton(QMessageBox::No); // not saved
        if (button == "Wizard")
            whenShown<frmTRXWizard>([](frmTRXWizard *w) { w->cmdCancel->click(); });
        else
            whenShown<frmSearchWizard>([](frmSearchWizard *w) { w->cmdCancel->click(); });
        t->findChild<QAction *>(button)->trigger();
        asked = responder.texts();
        // The window's own document again, as stored.
        afterCancel = QStringLiteral("%1/%2/%3/%4")
                          .arg(t->document().type())
                          .arg(t->document().header().number)
                          .arg(reference->text())
                          .arg(t->document().isChanged());
        t->reject();
    });
    window.OpenTransaction(1, 5);
    QCOMPARE(asked, QStringList{"Do you wish to save your changes?"});
    // Type 1, number 5, the reference without the typed X, and 0 for not changed.
    QCOMPARE(afterCancel, QStringLiteral("1/5/R-5/0"));
    // The stored reference has to be the old one too, so the edit did not reach the database by
    // way of the wizard.
    QCOMPARE(scalar(QStringLiteral("SELECT TrxRef FROM TRANSACTIONS")).toString(), QStringLiteral("R-5"));
}

// The include that follows is needed because a class with Q_OBJECT is defined in a .cpp file. It
// has to come after the class, since the generated code uses its definition.
MERCANTA_TEST_MAIN(TestWizards)
#include "tst_wizards.moc"
