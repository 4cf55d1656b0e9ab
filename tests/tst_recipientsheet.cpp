/*
 * Drives the recipient sheet frmClients from inside, clicking its buttons, typing and pressing
 * keys, then compares what it showed with what the RECIPIENTS table holds. A test hands an action
 * to whenShown and then calls ShowClient or NewClient, which returns once the action has closed
 * the sheet; that order matters, because nothing after the call runs while the sheet is open. The
 * tests share the fixture's session, database and m_stored flag, and rely on init having stored
 * recipients 1, 2 and 3. One test works on RecipientRecord without a sheet, to pin the storing
 * rules by themselves.
 */
#include "common/session.h"
#include "data/datasource.h"
#include "editors/recipientrecord.h"
#include "editors/ui/frmclients.h"
#include "support/keyboardfocus.h"
#include "support/modalresponder.h"
#include "support/sheetfixture.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "support/whenshown.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTest>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::activate;
using mercanta::test::focusedName;
using mercanta::test::inVisualOrder;
using mercanta::test::pressKey;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;
using mercanta::test::whenShown;
using namespace mercanta::test::sheet;

namespace {

// Every column the sheet stores as text, with its field's limit.
const QList<QPair<QString, int>> TextColumns = {
    {"Company", 50},   {"Contact", 50},     {"Name", 50},     {"Telephone", 20}, {"Facsimile", 20},
    {"MobilePhone", 20}, {"CellularPhone", 20}, {"Address1", 30}, {"Address2", 30}, {"Address3", 30},
    {"AddressCode", 15}, {"Postal1", 30},    {"Postal2", 30},  {"Postal3", 30},   {"PostalCode", 15},
    {"Status", 0},
};

// Takes a row as a list of texts, so that a test can compare the whole row before and after an
// action. The call inside has to be qualified: an unqualified rowOf would find this two-argument
// function first and not the helper with the table parameter.
QStringList rowOf(QSqlDatabase db, int code)
{
    return test::rowOf(db, QStringLiteral("RECIPIENTS"), code);
}

// Reads one column of one recipient as text. The column name is put into the statement itself,
// since a bound value cannot stand for a column, so pass known column names and not data.
// toString() turns NULL into an empty string, which compares equal to stored empty text; a test
// that must tell them apart asks IS NULL in SQL or checks the QVariant.
QString stored(QSqlDatabase db, const QString &column, int code)
{
    return scalar(db, QStringLiteral("SELECT %1 FROM RECIPIENTS WHERE Code = %2").arg(column).arg(code)).toString();
}

// Gives the names of the panels that are enabled now, out of the four that belong to this sheet.
// The sheet is expected to enable the panel of the current tab and no other, so a result with two
// names means a switch left the old panel reachable by keyboard.
QStringList enabledPanels(QWidget *sheet)
{
    return test::sheet::enabledPanels(sheet, {"General", "Contact", "Address", "Postal"});
}

} // namespace

// Starts from three recipients, so the counts in the tests read as 3 for nothing added, 4 for one
// added and 2 for one deleted, and the first new recipient is expected as code 4. QObject must
// stay the first base class, because moc requires it.
class tst_RecipientSheet : public QObject, public mercanta::test::SheetFixture
{
    Q_OBJECT

    int recipientCount() const { return scalar(db(), "SELECT COUNT(*) FROM RECIPIENTS").toInt(); }

    // Opens an existing recipient and returns what ShowClient returns: true when the sheet was
    // cancelled, false when it was left with OK. The sheet lives only for this call, so an action
    // must copy out whatever the test wants to compare later.
    bool show(const QString &code, std::function<void(frmClients *)> action)
    {
        whenShown<frmClients>(std::move(action));
        frmClients sheet(m_session, nullptr);
        return sheet.ShowClient(code);
    }
    // The code the new recipient was stored with, 0 when it was not.
    int showNew(const QString &category, const QString &name, std::function<void(frmClients *)> action)
    {
        // Registered before the sheet exists, because NewClient does not return until the sheet is
        // closed and there would be no later moment to reach it.
        whenShown<frmClients>(std::move(action));
        frmClients sheet(m_session, nullptr);
        return sheet.NewClient(category, name);
    }

private slots:
    // Qt Test calls this once before the first test, whereas init and cleanup run around each test
    // function and each of its data rows. The watch is therefore set up a single time, while the
    // database is opened anew for each row.
    void initTestCase()
    {
        watchStores(this);
    }

    // The three rows receive the codes 1, 2 and 3 in the order they are inserted, and the tests
    // address them by these numbers. Changing the order or adding a row shifts the expected codes
    // and counts throughout the class.
    void init()
    {
        QVERIFY(openSession());
        QVERIFY(exec(db(), "INSERT INTO RECIPIENTS (Category, Company, Contact, Name, Telephone, Address1, Address2, "
                           "PostalCode, Status) VALUES ('CA', 'Acme Stores', 'Jane Doe', 'Jane', '011 555 0101', "
                           "'1 Main Road', 'Suite 2', '2001', 'Active')"));
        // Recipients 2 and 3 carry only a category, a company and a contact. They differ in kind
        // from recipient 1, so the sheet is also opened on a recipient that is not in one of the
        // CA to CC categories.
        QVERIFY(exec(db(), "INSERT INTO RECIPIENTS (Category, Company, Contact) VALUES ('DA', 'Downline Ltd', 'Bob')"));
        QVERIFY(exec(db(), "INSERT INTO RECIPIENTS (Category, Company, Contact) VALUES ('SA', 'Orvel Depot', 'Ann')"));
    }

    void cleanup() { DataSource::closeAll(); }

    // Works on the record class alone. The category goes in by its displayed name and is stored by
    // its code: "Group Distributors" becomes "DB". Fields missing from the texts must be stored as
    // empty text, which the count proves, since a comparison with '' is not true for NULL.
    void coreSaveStoresEmptyTextNotNull()
    {
        RecipientRecord record(db());
        record.startNew();
        FieldTexts texts{{"Company", "Core Co"}, {"Contact", "Kim"}}; // the rest absent
        QVERIFY(record.checkNew(true, texts).ready);
        QVERIFY(record.save(texts, "Group Distributors").saved());
        QCOMPARE(record.key().toInt(), 4);
        QCOMPARE(stored(db(), "Category", 4), QStringLiteral("DB"));
        QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM RECIPIENTS WHERE Code = 4 AND Name = '' AND Status = '' "
                              "AND PostalCode = '' AND Telephone = ''").toInt(), 1);
        // A category that is not there stores nothing.
        record.startNew();
        // startNew was called again so that this save concerns another new recipient and not
        // number 4. The total of 4 afterwards is the three from init plus the one saved above.
        const SheetOutcome missing = record.save(texts, "No Such Category");
        QCOMPARE(int(missing.kind), int(SheetOutcome::Kind::NoSuchCategory));
        QCOMPARE(missing.message, QStringLiteral("The category \"No Such Category\" no longer exists. Please choose another."));
        QCOMPARE(recipientCount(), 4);
    }

    void showsRecipient_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number") << "Code" << "1";
        QTest::newRow("company") << "Company" << "Acme Stores";
        QTest::newRow("contact") << "Contact" << "Jane Doe";
        QTest::newRow("telephone") << "Telephone" << "011 555 0101";
        QTest::newRow("address line 2") << "Address2" << "Suite 2";
        // init names neither Address3 nor MobilePhone in its INSERT, so this row and the last one
        // check that a column left out there is shown as an empty field.
        QTest::newRow("empty address line") << "Address3" << "";
        QTest::newRow("postal code") << "PostalCode" << "2001";
        QTest::newRow("status") << "Status" << "Active";
        QTest::newRow("empty mobile") << "MobilePhone" << "";
    }
    // The text is copied out and compared after the sheet has closed. A failed QCOMPARE inside the
    // action would return from it before the click on OK that closes the sheet.
    void showsRecipient()
    {
        QFETCH(QString, column);
        QFETCH(QString, shown);
        QString seen;
        const bool cancelled = show("1", [&](frmClients *s) {
            seen = edit(s, column)->text();
            button(s, "cmdOK")->click();
        });
        QCOMPARE(seen, shown);
        QCOMPARE(cancelled, false);
    }

    void opensOnGeneralWithHeader()
    {
        // A failing check inside the action returns from the action and not from the test, and an
        // action that is never run fails nothing by itself. The flag is set after the last check,
        // so the test passes only if the action got that far.
        bool checked = false;
        show("1", [&](frmClients *s) {
            QCOMPARE(s->windowTitle(), QStringLiteral("Client Properties"));
            QCOMPARE(edit(s, "Header")->text(), QStringLiteral("Acme Stores"));
            QCOMPARE(edit(s, "Header")->maxLength(), 50);
            QVERIFY(s->findChild<QLabel *>("picHeader")->pixmap().isNull());
            // Seven categories are listed, so index 6 below is the last entry; together the two
            // checks pin the length of the list and its end. "Retail Customers" is the displayed
            // name for the CA stored by init.
            QCOMPARE(categoryList(s)->count(), 7);
            QCOMPARE(categoryList(s)->currentText(), QStringLiteral("Retail Customers"));
            QCOMPARE(categoryList(s)->itemText(6), QStringLiteral("Orvel Supply Centres"));
            QStringList names;
            for (int i = 0; i < tabs(s)->count(); ++i)
                names << tabs(s)->tabText(i);
            QCOMPARE(names, QStringList({"General", "Contact", "Address", "Postal"}));
            QCOMPARE(enabledPanels(s), QStringList{"General"});
            // The number can be edited for an existing recipient and is locked for a new one, as
            // newRecipientGetsNextNumber checks.
            QVERIFY(edit(s, "Code")->isEnabled());
            QVERIFY(!button(s, "cmdApply")->isEnabled());
            QVERIFY(button(s, "cmdOK")->isDefault());
            QCOMPARE(s->size(), QSize(361, 401));
            checked = true;
            button(s, "cmdOK")->click();
        });
        QVERIFY(checked);
    }

    // Collects each column's limit while the sheet is open and compares afterwards, in the order
    // of TextColumns, so that a mismatch reports the column's name before its limit.
    void fieldLimits()
    {
        QList<QPair<QString, int>> seen;
        show("1", [&](frmClients *s) {
            for (const auto &[column, limit] : TextColumns)
                seen.append({column, edit(s, column)->maxLength()});
            button(s, "cmdCancel")->click();
        });
        for (int i = 0; i < TextColumns.size(); ++i) {
            const int limit = TextColumns[i].second;
            QCOMPARE(seen[i].first, TextColumns[i].first);
            // A limit of 0 in TextColumns means that the sheet sets none; QLineEdit then keeps its
            // default maximum length of 32767.
            QCOMPARE(seen[i].second, limit ? limit : 32767); // none: the field's own most
        }
    }

    // total_changes() is SQLite's running count of rows changed through this connection. It would
    // rise even if OK wrote the same values back, which comparing the row before and after could
    // not show.
    void okUntouchedWritesNothing()
    {
        const QStringList before = rowOf(db(), 1);
        const qlonglong changes = scalar(db(), "SELECT total_changes()").toLongLong();
        QCOMPARE(show("1", [&](frmClients *s) { button(s, "cmdOK")->click(); }), false);
        QCOMPARE(scalar(db(), "SELECT total_changes()").toLongLong(), changes);
        QCOMPARE(rowOf(db(), 1), before);
        QCOMPARE(m_stored, false);
    }

    // Covers the three kinds of change in one save: a field replaced, a field emptied and a field
    // filled that was empty, plus a category chosen by name. Recipient 1 moves from CA to CC, the
    // code of "Wholesale Customers".
    void editAndOkStores()
    {
        const bool cancelled = show("1", [&](frmClients *s) {
            edit(s, "Company")->setText("Acme Holdings");
            edit(s, "Telephone")->setText("");
            edit(s, "Postal3")->setText("Box 9");
            categoryList(s)->setCurrentIndex(categoryList(s)->findText("Wholesale Customers"));
            button(s, "cmdOK")->click();
            QVERIFY(!s->isVisible());
        });
        QCOMPARE(cancelled, false);
        QCOMPARE(stored(db(), "Company", 1), QStringLiteral("Acme Holdings"));
        QCOMPARE(stored(db(), "Category", 1), QStringLiteral("CC"));
        QCOMPARE(stored(db(), "Postal3", 1), QStringLiteral("Box 9"));
        // Emptied and untouched empty fields are stored as empty text.
        QCOMPARE(scalar(db(), "SELECT Telephone IS NULL FROM RECIPIENTS WHERE Code = 1").toInt(), 0);
        // Needed beside the IS NULL query above: that one rules out NULL, this one shows that the
        // old telephone number is gone.
        QCOMPARE(stored(db(), "Telephone", 1), QString());
        QCOMPARE(scalar(db(), "SELECT Address3 IS NULL FROM RECIPIENTS WHERE Code = 1").toInt(), 0);
        QCOMPARE(m_stored, true);
    }

    // Follows the dirty mark through typing, Apply and a further change. Apply on an existing
    // recipient stores and leaves the sheet open, and Cancel afterwards drops only what came after
    // Apply.
    void applyStoresAndMirrorsDirtyMark()
    {
        const bool cancelled = show("1", [&](frmClients *s) {
            // The contact field is on a panel that is disabled while General is shown, so the keys
            // must have no effect. The stored "Jane Doe Smith" below confirms it: the text typed
            // here is not in it.
            QTest::keyClicks(edit(s, "Contact"), "typed on a hidden panel");
            QVERIFY(!s->isDirty());
            tabs(s)->setCurrentIndex(1);
            QTest::keyClicks(edit(s, "Contact"), " Smith");
            QVERIFY(s->isDirty());
            QVERIFY(button(s, "cmdApply")->isEnabled());
            // Set from code because the Contact tab is current; keys would not reach the company
            // field on the disabled General panel.
            edit(s, "Company")->setText("Acme Two");
            button(s, "cmdApply")->click();
            QVERIFY(s->isVisible());
            QVERIFY(!button(s, "cmdApply")->isEnabled());
            QCOMPARE(edit(s, "Header")->text(), QStringLiteral("Acme Two"));
            QCOMPARE(stored(db(), "Contact", 1), QStringLiteral("Jane Doe Smith"));
            // The mark was cleared by Apply, so this shows that a category choice alone sets it
            // again.
            categoryList(s)->setCurrentIndex(categoryList(s)->findText("Prospects"));
            QVERIFY(button(s, "cmdApply")->isEnabled());
            button(s, "cmdCancel")->click();
        });
        // The result tells how the sheet was closed and not whether anything was stored: Apply has
        // already written to the row, yet Cancel still gives true.
        QCOMPARE(cancelled, true);
        QCOMPARE(stored(db(), "Company", 1), QStringLiteral("Acme Two"));
        QCOMPARE(stored(db(), "Category", 1), QStringLiteral("CA")); // chosen after Apply, then cancelled
    }

    // Typing 99 over the number enables Apply, but the save still goes to recipient 1: the new
    // name lands there and no row 99 appears. The number read from the field must therefore not be
    // used as the key.
    void numberFieldMarksDirtyButIsNeverStored()
    {
        show("1", [&](frmClients *s) {
            edit(s, "Code")->setText("99");
            QVERIFY(button(s, "cmdApply")->isEnabled());
            edit(s, "Name")->setText("Janet");
            button(s, "cmdOK")->click();
        });
        QCOMPARE(stored(db(), "Name", 1), QStringLiteral("Janet"));
        QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM RECIPIENTS WHERE Code = 99").toInt(), 0);
    }

    // Uses recipient 2 and changes both a text and the category, so that the comparison of the
    // whole row covers both ways of editing.
    void cancelStoresNothing()
    {
        const QStringList before = rowOf(db(), 2);
        const bool cancelled = show("2", [&](frmClients *s) {
            edit(s, "Company")->setText("Changed");
            categoryList(s)->setCurrentIndex(0);
            button(s, "cmdCancel")->click();
        });
        QCOMPARE(cancelled, true);
        QCOMPARE(rowOf(db(), 2), before);
        QCOMPARE(m_stored, false);
    }

    // Passes several codes to one sheet until ShowClient reports a cancel. The action cancels at
    // recipient 1, so the loop breaks there and the list holds one company; 2 and 3 are not
    // opened. reusedSheetFocusesFirstFieldAgain covers the sheet being shown a second time.
    void oneSheetForSeveralRecipients()
    {
        frmClients sheet(m_session, nullptr);
        QStringList shown;
        for (const QString code : {"1", "2", "3"}) {
            whenShown<frmClients>([&](frmClients *s) {
                shown << edit(s, "Company")->text();
                QCOMPARE(categoryList(s)->count(), 7);
                button(s, "cmdCancel")->click();
            });
            if (sheet.ShowClient(code))
                break;
        }
        QCOMPARE(shown, QStringList{"Acme Stores"});
    }

    // Removes the highest number first. Taking the largest remaining code plus one would give 3
    // again; the expected 4 shows that a number once used is not handed to another recipient.
    void newRecipientGetsNextNumber()
    {
        QVERIFY(exec(db(), "DELETE FROM RECIPIENTS WHERE Code = 3")); // numbers are not given twice
        bool checked = false;
        const int code = showNew("CB", "", [&](frmClients *s) {
            // Without a company name the header is made from the category's displayed name, so CB
            // appears here as "Member Customers". With a name passed to NewClient the header shows
            // that name instead.
            QCOMPARE(edit(s, "Header")->text(), QStringLiteral("New member of Member Customers"));
            QCOMPARE(edit(s, "Code")->text(), QStringLiteral("(Autonumber)"));
            QVERIFY(!edit(s, "Code")->isEnabled());
            QCOMPARE(categoryList(s)->currentText(), QStringLiteral("Member Customers"));
            QVERIFY(!button(s, "cmdApply")->isEnabled());
            edit(s, "Company")->setText("New Co");
            edit(s, "Contact")->setText("Sam");
            button(s, "cmdOK")->click();
            QVERIFY(!s->isVisible());
            checked = true;
        });
        QVERIFY(checked);
        QCOMPARE(code, 4);
        QCOMPARE(scalar(db(), "SELECT MAX(Code) FROM RECIPIENTS").toInt(), 4);
        QCOMPARE(stored(db(), "Company", 4), QStringLiteral("New Co"));
        QCOMPARE(stored(db(), "Category", 4), QStringLiteral("CB"));
        // Only Company and Contact were typed, so this loop checks that the untouched columns were
        // stored as empty text. It looks at the QVariant itself because stored() would hide a
        // NULL.
        for (const auto &[column, limit] : TextColumns) {
            const QVariant v = scalar(db(), QStringLiteral("SELECT %1 FROM RECIPIENTS WHERE Code = 4").arg(column));
            QVERIFY2(!v.isNull(), qPrintable(column));
        }
        QCOMPARE(m_stored, true);
    }

    // Starts with a name and no category, as shown by the index -1. OK is refused with a message
    // and the sheet stays open; once a category is chosen, Apply stores the recipient and closes
    // the sheet, unlike Apply on an existing recipient, which keeps it open.
    void newRecipientFromTypedName()
    {
        ModalResponder responder;
        const int code = showNew("", "Corner Café", [&](frmClients *s) {
            QCOMPARE(edit(s, "Company")->text(), QStringLiteral("Corner Café"));
            QCOMPARE(edit(s, "Header")->text(), QStringLiteral("Corner Café"));
            QCOMPARE(categoryList(s)->currentIndex(), -1);
            QCOMPARE(edit(s, "Code")->text(), QStringLiteral("(Autonumber)"));
            edit(s, "Contact")->setText("Lee");
            button(s, "cmdOK")->click();
            QCOMPARE(responder.texts(), QStringList{"You need to specify a category. Please check."});
            QVERIFY(s->isVisible());
            categoryList(s)->setCurrentIndex(categoryList(s)->findText("Retail Customers"));
            button(s, "cmdApply")->click();
            QVERIFY(!s->isVisible());
        });
        QCOMPARE(code, 4); // stored by Apply, the sheet then closed
        QCOMPARE(stored(db(), "Company", 4), QStringLiteral("Corner Café"));
        QCOMPARE(stored(db(), "Category", 4), QStringLiteral("CA"));
        // With neither name nor category the header ends after "of ". A cancelled new recipient
        // gives 0, and the total of 4 counts the one stored just before.
        const int cancelled = showNew("", "", [&](frmClients *s) {
            QCOMPARE(edit(s, "Header")->text(), QStringLiteral("New member of "));
            button(s, "cmdCancel")->click();
        });
        QCOMPARE(cancelled, 0); // nothing stored
        QCOMPARE(recipientCount(), 4);
    }

    // The rows fix the order of the checks: category, then company, then contact. "category only"
    // lacks both company and contact and must report the company; "nothing" lacks all three and
    // must report the category.
    void newRecipientChecks_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("focus");
        const QString cat = "You need to specify a category. Please check.";
        QTest::newRow("nothing") << "" << "" << "" << cat << 0 << "cmbCategory";
        QTest::newRow("category comes first") << "" << "Acme" << "Jo" << cat << 0 << "cmbCategory";
        QTest::newRow("no contact") << "DA" << "Acme" << "" << "You need to capture a contact. Please check." << 1
                                    << "txtContact";
        QTest::newRow("no company") << "DA" << "" << "Jo" << "You need to capture a company name. Please check."
                                    << 0 << "txtCompany";
        QTest::newRow("category only") << "SA" << "" << ""
                                       << "You need to capture a company name. Please check." << 0 << "txtCompany";
    }
    void newRecipientChecks()
    {
        QFETCH(QString, category);
        QFETCH(QString, company);
        QFETCH(QString, contact);
        QFETCH(QString, message);
        QFETCH(int, tab);
        QFETCH(QString, focus);
        ModalResponder responder;
        bool checked = false;
        showNew(category, "", [&](frmClients *s) {
            edit(s, "Company")->setText(company);
            edit(s, "Contact")->setText(contact);
            // Starts from the Postal tab, which none of the rows expects, so the tab and focus
            // compared below can only result from the sheet leading the user to the missing field.
            tabs(s)->setCurrentIndex(3);
            button(s, "cmdOK")->click();
            QCOMPARE(responder.texts(), QStringList{message});
            // value(0) on an empty list would give a zero icon, which equals NoIcon. The
            // comparison of the texts just before is what establishes that a message was shown at
            // all.
            QCOMPARE(responder.icons().value(0), QMessageBox::NoIcon);
            QVERIFY(s->isVisible());
            QCOMPARE(tabs(s)->currentIndex(), tab);
            QCOMPARE(enabledPanels(s).size(), 1);
            QCOMPARE(focusName(s), focus);
            // After a refusal Apply is disabled although nothing was stored. The next change
            // enables it again, which is what lets newRecipientFromTypedName choose a category and
            // then click Apply.
            QVERIFY(!s->isDirty());
            QVERIFY(!button(s, "cmdApply")->isEnabled());
            QCOMPARE(edit(s, "Code")->text(), QStringLiteral("(Autonumber)"));
            checked = true;
            button(s, "cmdCancel")->click();
        });
        QVERIFY(checked);
        QCOMPARE(recipientCount(), 3);
        QCOMPARE(m_stored, false);
    }

    // Either the row is altered in a column the user does not touch, or it is gone altogether. The
    // first shows that the check looks at the whole recipient and not just at the fields being
    // saved.
    void concurrentChangeIsRefused_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("changed") << "UPDATE RECIPIENTS SET Telephone = '999' WHERE Code = 1" << false;
        QTest::newRow("deleted") << "DELETE FROM RECIPIENTS WHERE Code = 1" << true;
    }
    // The other connection plays a second program. Its statement runs after the sheet has read the
    // recipient and before OK, since a change made earlier would simply be shown. The sheet must
    // refuse, keep the typed text and leave Apply enabled.
    void concurrentChangeIsRefused()
    {
        QFETCH(QString, statement);
        QFETCH(bool, deleted);
        QSqlError error;
        QSqlDatabase other = DataSource::openPrivateConnection(m_dir, &error);
        QVERIFY2(other.isOpen(), qPrintable(error.text()));
        // Used only for the wording of the two messages, so the test does not repeat their text;
        // the sheet saves through a record of its own.
        const RecipientRecord rules(db());
        const QString expected = deleted ? rules.deletedMessage() : rules.changedMessage();
        ModalResponder responder;
        const bool cancelled = show("1", [&](frmClients *s) {
            edit(s, "Company")->setText("Typed Name");
            edit(s, "Postal1")->setText("PO Box 1");
            QVERIFY(exec(other, statement));
            button(s, "cmdOK")->click();
            QCOMPARE(responder.texts(), QStringList{expected});
            QVERIFY(s->isVisible());
            QCOMPARE(edit(s, "Company")->text(), QStringLiteral("Typed Name"));
            QCOMPARE(edit(s, "Postal1")->text(), QStringLiteral("PO Box 1"));
            QVERIFY(button(s, "cmdApply")->isEnabled());
            button(s, "cmdCancel")->click();
        });
        QCOMPARE(cancelled, true);
        // A deleted recipient must not come back through the save, hence 2 rows. A changed one
        // keeps the other program's telephone number and the old company: the typed fields are not
        // merged in.
        if (deleted) {
            QCOMPARE(recipientCount(), 2);
        } else {
            QCOMPARE(stored(db(), "Company", 1), QStringLiteral("Acme Stores"));
            QCOMPARE(stored(db(), "Telephone", 1), QStringLiteral("999"));
        }
        QCOMPARE(m_stored, false);
    }

    // The status field sets no limit. The file holds a status of any
    // length; the server's column refuses one past its length, and the user
    // is told so in the program's words, the sheet kept open with the text.
    void longStatus_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("as long as the server's column") << 50;
        QTest::newRow("longer") << 51;
        QTest::newRow("far longer") << 400;
    }
    // Repeats a piece of ten characters and cuts it to length. For 50, five pieces fit exactly and
    // the text ends in a space, which must survive storing; for 51, six pieces make 60 and are cut
    // by nine. The accented letter makes the text longer in UTF-8 bytes than in characters.
    void longStatus()
    {
        QFETCH(int, length);
        QString status;
        while (status.size() < length)
            status += QStringLiteral("Gold \u00e9tat ");
        status.truncate(length);
        const bool refused = TestEnv::isServer() && length > 50;
        ModalResponder responder;
        show("1", [&](frmClients *s) {
            edit(s, "Status")->setText(status);
            // A second, valid change beside the status. When the status is refused the old number
            // must remain, which shows that the save takes effect as a whole or not at all.
            edit(s, "Telephone")->setText("011 555 0199");
            button(s, "cmdOK")->click();
            QCOMPARE(responder.texts(), refused ? QStringList{SheetRecord::textTooLongMessage()} : QStringList());
            QCOMPARE(s->isVisible(), refused);
            if (refused) {
                QCOMPARE(edit(s, "Status")->text(), status);
                // Only a refused save leaves the sheet open; after an accepted one OK has closed
                // it already.
                button(s, "cmdCancel")->click();
            }
        });
        QCOMPARE(stored(db(), "Status", 1), refused ? QStringLiteral("Active") : status);
        QCOMPARE(stored(db(), "Telephone", 1), refused ? QStringLiteral("011 555 0101") : QStringLiteral("011 555 0199"));
    }

    void specialCharactersRoundTrip()
    {
        // Each column gets its own text, cut to its limit.
        const QString base = QStringLiteral("O'Neil \"Q\" \\ 100% Ünïcødé 日本語 Ωμέγα ąčę ʻokina");
        // The text is the column's first two letters, a space and the base, cut to the limit. At
        // 15 characters the cut falls right after the backslash, at 20 right after the percent
        // sign, so these characters also stand last in a value. Status has no limit and 200
        // exceeds the whole text, so it stays uncut.
        QHash<QString, QString> typed;
        for (const auto &[column, limit] : TextColumns)
            typed[column] = (column.left(2) + QLatin1Char(' ') + base).left(limit ? limit : 200);
        showNew("DB", "", [&](frmClients *s) {
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                edit(s, it.key())->setText(it.value());
            button(s, "cmdOK")->click();
            QVERIFY(!s->isVisible());
        });
        QCOMPARE(recipientCount(), 4);
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            QCOMPARE(stored(db(), it.key(), 4), it.value());
        // Reads the new recipient back through the sheet, as stored() has shown only the database
        // side. The texts are collected before Name is changed, so they can be compared with what
        // was typed.
        QHash<QString, QString> shown;
        show("4", [&](frmClients *s) {
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                shown[it.key()] = edit(s, it.key())->text();
            // Changed again through an existing row's save.
            edit(s, "Name")->setText(QStringLiteral("\\'\"'"));
            // The first save inserted a row; this one updates it, so quotes and a backslash pass
            // through both kinds of statement.
            button(s, "cmdOK")->click();
        });
        QCOMPARE(shown, typed);
        QCOMPARE(stored(db(), "Name", 4), QStringLiteral("\\'\"'"));
    }

    // Walks 0, back to 3, on to 0, 1 and 2, then back to 1, so both ends wrap. The third forward
    // step holds Alt as well, which must make no difference.
    void ctrlTabSwitchesAndWraps()
    {
        bool checked = false;
        show("1", [&](frmClients *s) {
            edit(s, "Company")->setFocus();
            // Asks for the focused widget at each press, because a switch of tabs moves the focus
            // to another panel. Shift goes with Key_Tab here, while ctrlTabFocusesFirstField sends
            // Key_Backtab, the key Qt normally reports for Shift+Tab.
            auto press = [s](Qt::KeyboardModifiers modifiers) {
                QTest::keyClick(s->focusWidget() ? s->focusWidget() : s, Qt::Key_Tab, modifiers);
            };
            press(Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(tabs(s)->currentIndex(), 3);
            QCOMPARE(enabledPanels(s), QStringList{"Postal"});
            press(Qt::ControlModifier);
            QCOMPARE(tabs(s)->currentIndex(), 0);
            press(Qt::ControlModifier);
            press(Qt::ControlModifier | Qt::AltModifier);
            QCOMPARE(tabs(s)->currentIndex(), 2);
            QCOMPARE(enabledPanels(s), QStringList{"Address"});
            press(Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(tabs(s)->currentIndex(), 1);
            QVERIFY(!s->isDirty());
            checked = true;
            button(s, "cmdOK")->click();
        });
        QVERIFY(checked);
    }

    // Runs an action on the sheet of recipient code, or on a new one when code is empty.
    void showEither(const QString &code, std::function<void(frmClients *)> action)
    {
        // Qt Test runs only slots without parameters, so this helper is not taken for a test
        // although it stands among the private slots. A new recipient is opened with neither
        // category nor name.
        if (code.isEmpty())
            showNew("", "", std::move(action));
        else
            show(code, std::move(action));
    }

    // Whatever field the focus leaves and in whichever direction, it must land on the first usable
    // field of the panel reached; going back does not land on the last one.
    void ctrlTabFocusesFirstField_data()
    {
        QTest::addColumn<QString>("code"); // empty: a new recipient
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("start"); // where the focus is before the keys
        QTest::addColumn<bool>("back");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("afterTab"); // one plain Tab later
        QTest::newRow("General to Contact") << "1" << 0 << "txtStatus" << false << 1 << "txtContact" << "txtName";
        QTest::newRow("Contact to Address") << "1" << 1 << "txtMobilePhone" << false << 2 << "txtAddress1"
                                            << "txtAddress2";
        QTest::newRow("Address to Postal") << "1" << 2 << "txtAddressCode" << false << 3 << "txtPostal1"
                                           << "txtPostal2";
        // Switching to General focuses the number, its first field, although opening the sheet
        // puts the focus on the category list. For a new recipient the number is locked and is
        // passed over, as the next row expects.
        QTest::newRow("Postal wraps to General") << "1" << 3 << "txtPostalCode" << false << 0 << "txtCode"
                                                 << "cmbCategory";
        QTest::newRow("new: Postal wraps to General, number locked")
            << "" << 3 << "txtPostal2" << false << 0 << "cmbCategory" << "txtCompany";
        QTest::newRow("from the tab strip") << "1" << 1 << "tbsProperties" << false << 2 << "txtAddress1"
                                            << "txtAddress2";
        QTest::newRow("back: General wraps to Postal") << "1" << 0 << "txtCompany" << true << 3 << "txtPostal1"
                                                       << "txtPostal2";
        QTest::newRow("back: Address to Contact") << "1" << 2 << "txtAddress3" << true << 1 << "txtContact"
                                                  << "txtName";
        QTest::newRow("new: back: Contact to General") << "" << 1 << "txtContact" << true << 0 << "cmbCategory"
                                                       << "txtCompany";
    }
    // The window has to be active first, since the application has no focused widget otherwise.
    // The starting focus is verified before the keys are sent, so a field that could not take it
    // is not mistaken for a failed switch.
    void ctrlTabFocusesFirstField()
    {
        QFETCH(QString, code);
        QFETCH(int, from);
        QFETCH(QString, start);
        QFETCH(bool, back);
        QFETCH(int, to);
        QFETCH(QString, focus);
        QFETCH(QString, afterTab);
        bool checked = false;
        showEither(code, [&](frmClients *s) {
            QVERIFY(activate(s));
            tabs(s)->setCurrentIndex(from);
            s->findChild<QWidget *>(start)->setFocus();
            QCOMPARE(focusedName(), start);
            if (back)
                pressKey(s, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            else
                pressKey(s, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(tabs(s)->currentIndex(), to);
            QCOMPARE(focusedName(), focus);
            // The panels are named "fra" plus their tab's text, so index 1 leads to fraContact.
            // The focused field must lie inside that panel.
            QVERIFY(s->findChild<QWidget *>("fra" + tabs(s)->tabText(to))->isAncestorOf(QApplication::focusWidget()));
            pressKey(s, Qt::Key_Tab);
            QCOMPARE(focusedName(), afterTab);
            // The number's own lock, whichever panel is enabled.
            QCOMPARE(edit(s, "Code")->isEnabledTo(s->findChild<QWidget *>("fraGeneral")), !code.isEmpty());
            QVERIFY(!s->isDirty());
            checked = true;
            button(s, "cmdCancel")->click();
        });
        QVERIFY(checked);
    }

    // Existing and new recipients, with and without a category or a name, must all open with the
    // same focus. An empty code selects NewClient, and only then are category and name used.
    void opensWithFocusOnFirstField_data()
    {
        QTest::addColumn<QString>("code"); // empty: a new recipient
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("name");
        // The number is never stored (and locked for a new one): the category list comes first.
        QTest::newRow("existing client") << "1" << "" << "";
        QTest::newRow("existing distributor") << "2" << "" << "";
        QTest::newRow("new without category") << "" << "" << "";
        QTest::newRow("new in a category") << "" << "CA" << "";
        QTest::newRow("new from a typed name") << "" << "" << "Corner Shop";
    }
    void opensWithFocusOnFirstField()
    {
        QFETCH(QString, code);
        QFETCH(QString, category);
        QFETCH(QString, name);
        bool checked = false;
        // Shared by both ways of opening. The focus is read twice: as the sheet's own focus
        // widget, which is set before the window is active, and as the application's focus once it
        // is.
        auto check = [&](frmClients *s) {
            QCOMPARE(focusName(s), QStringLiteral("cmbCategory")); // before the window is active too
            QVERIFY(activate(s));
            QCOMPARE(focusedName(), QStringLiteral("cmbCategory"));
            QCOMPARE(tabs(s)->currentIndex(), 0);
            QCOMPARE(edit(s, "Code")->isEnabled(), !code.isEmpty());
            pressKey(s, Qt::Key_Tab);
            QCOMPARE(focusedName(), QStringLiteral("txtCompany"));
            checked = true;
            button(s, "cmdCancel")->click();
        };
        // Not done through showEither, which always passes an empty category and an empty name.
        if (code.isEmpty()) {
            showNew(category, name, check);
        } else {
            show(code, check);
        }
        QVERIFY(checked);
        QCOMPARE(m_stored, false);
    }

    // The sheet is left on the Contact tab with the focus there, then shown again for recipient 2.
    // Opening must therefore reset the focus on each showing and not just when the sheet is built.
    void reusedSheetFocusesFirstFieldAgain()
    {
        frmClients sheet(m_session, nullptr);
        QStringList focused;
        for (const QString code : {"1", "2"}) {
            whenShown<frmClients>([&](frmClients *s) {
                QVERIFY(activate(s));
                focused << focusedName();
                // Leave the focus elsewhere for the next recipient.
                pressKey(s, Qt::Key_Tab, Qt::ControlModifier);
                QCOMPARE(focusedName(), QStringLiteral("txtContact"));
                // OK with nothing changed gives false and stores nothing.
                button(s, "cmdOK")->click();
            });
            QCOMPARE(sheet.ShowClient(code), false);
        }
        QCOMPARE(focused, QStringList({"cmbCategory", "cmbCategory"}));
    }

    // The fields are listed from top to bottom as the user should meet them. A new recipient has
    // one stop fewer on General, since a locked field cannot take the focus.
    void tabWalksFieldsInVisualOrder_data()
    {
        QTest::addColumn<QString>("code"); // empty: a new recipient
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("General") << "1" << 0 << QStringList{"txtCode", "cmbCategory", "txtCompany", "txtStatus"};
        QTest::newRow("new: General, number locked")
            << "" << 0 << QStringList{"cmbCategory", "txtCompany", "txtStatus"};
        QTest::newRow("Contact") << "1" << 1 << QStringList{"txtContact",   "txtName",       "txtTelephone",
                                                            "txtFacsimile", "txtMobilePhone", "txtCellularPhone"};
        QTest::newRow("Address") << "1" << 2
                                 << QStringList{"txtAddress1", "txtAddress2", "txtAddress3", "txtAddressCode"};
        QTest::newRow("Postal") << "1" << 3 << QStringList{"txtPostal1", "txtPostal2", "txtPostal3", "txtPostalCode"};
    }
    void tabWalksFieldsInVisualOrder()
    {
        QFETCH(QString, code);
        QFETCH(int, tab);
        QFETCH(QStringList, fields);
        bool checked = false;
        showEither(code, [&](frmClients *s) {
            QVERIFY(activate(s));
            tabs(s)->setCurrentIndex(tab);
            // Puts the focus on the strip, so that both walks start from a known place.
            tabs(s)->setFocus();
            // From the tab strip through the panel's fields and the buttons back
            // to the strip; Apply is disabled while nothing changed.
            const QStringList cycle = fields + QStringList{"cmdOK", "cmdCancel", "tbsProperties"};
            QStringList forward;
            // One press per stop brings the focus back to the strip: General of an existing
            // recipient has four fields, two buttons and the strip, so seven presses. A field
            // missing from the list would shift all the names after it.
            for (int i = 0; i < cycle.size(); ++i) {
                pressKey(s, Qt::Key_Tab);
                forward << focusedName();
            }
            QCOMPARE(forward, cycle);
            // Compares the order with where the fields lie on the panel, so moving a field on the
            // form without changing the tab order is noticed.
            QVERIFY(inVisualOrder(s, fields));
            QStringList backward;
            for (int i = 0; i < cycle.size(); ++i) {
                pressKey(s, Qt::Key_Backtab, Qt::ShiftModifier);
                // Going back, the first stop is Cancel and the last the strip. Prepending turns
                // the names round to forward order, so the strip comes first here and last in the
                // cycle; the comparison below moves it accordingly.
                backward.prepend(focusedName());
            }
            QCOMPARE(backward, QStringList{"tbsProperties"} + cycle.first(cycle.size() - 1));
            QVERIFY(!s->isDirty());
            checked = true;
            button(s, "cmdCancel")->click();
        });
        QVERIFY(checked);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without that the meta-object that lets Qt Test find the slots would be missing.
MERCANTA_TEST_MAIN(tst_RecipientSheet)
#include "tst_recipientsheet.moc"
