/*
 * Drives the options dialog and the helpers behind it against a fresh database, fresh settings and
 * the user's ODBC file, and checks what reaches each of them. Tests start from a SYSTEMINFO table
 * without rows, add the company's row where they need one, edit through simulated clicks and keys,
 * and press OK or Cancel. A refused OK must store nothing anywhere, so whole-table and whole-file
 * snapshots are compared before and after. The dialog enables just the page on top, which is why
 * the helpers bring a control's page forward before using it.
 */
#include "common/companyname.h"
#include "common/session.h"
#include "common/settingsstore.h"
#include "data/catalogue.h"
#include "data/datasource.h"
#include "common/companyrow.h"
#include "editors/optionscolumns.h"
#include "editors/optionsrecord.h"
#include "editors/ui/frmoptions.h"
#include "data/serverentry.h"
#include "help/helpbook.h"
#include "help/ui/frmhelp.h"
#include "support/modalresponder.h"
#include "support/programfiles.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;

namespace {

// The name of the session's company unless a test sets another. insertCompanyRow() writes the row
// under the session's name, and column() looks for this one by default.
const QString Company = QStringLiteral("Ledgrove Naturals");

// Every SYSTEMINFO row, column by column, as text ("<null>" for no value),
// under the columns' declared names (the server hands them over in lower case).
QList<QStringList> systemRows(QSqlDatabase db)
{
    // An entry reads like "TaxRate=14", and a missing value like "Address3=<null>", so a change
    // from no value to empty text shows up in a comparison. A query that fails gives an empty
    // list, just as a table without rows does.
    QList<QStringList> rows;
    QStringList names;
    for (const ColumnInfo &c : Catalogue::columns(db, QStringLiteral("SYSTEMINFO")))
        names << c.name;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM SYSTEMINFO ORDER BY ID")))
        return rows;
    while (q.next()) {
        QStringList row;
        const QSqlRecord r = q.record();
        // The catalogue's names are used only if there are as many of them as there are fields in
        // the record. Otherwise the record's own names stand in, so that no value is put under the
        // wrong column.
        for (int i = 0; i < r.count(); ++i)
            row << (names.size() == r.count() ? names[i] : r.fieldName(i)) + QLatin1Char('=') + (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
        rows << row;
    }
    return rows;
}

QVariant column(QSqlDatabase db, const QString &name, const QString &company = Company)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A column name cannot be bound as a parameter, so it is written into the statement; the
    // company is bound, which lets names with an apostrophe through unchanged.
    q.prepare(QStringLiteral("SELECT %1 FROM SYSTEMINFO WHERE CompanyName = ?").arg(name));
    q.addBindValue(company);
    if (!q.exec() || !q.next())
        return QVariant(QStringLiteral("<no row>"));
    return q.value(0);
}

// The columns in table order, which gives each its letter in a column setting: A is Code, C
// Description, D CaseLot, J SRP, K BV, L PV, M DP, N MP and O OnHand, up to X for Status. The
// first fourteen, A to N, have a box on the Products page; O to X have none.
const QStringList ProductColumns = {"Code", "Category", "Description", "CaseLot", "CSRP", "CBV", "CPV", "CDP",
                                    "CMP", "SRP", "BV", "PV", "DP", "MP", "OnHand", "ReOrderLvl", "ReOrderQty",
                                    "Maximum", "OnOrder", "Reserved", "HTD", "YTD", "MTD", "Status"};

QString columnsSetting(const QString &id)
{
    // Absent and empty must be told apart: an empty setting means every column, while an absent
    // one lets the category's LISTVIEW decide.
    return SettingsStore::contains(SettingsStore::Columns, id) ? SettingsStore::read(SettingsStore::Columns, id)
                                                               : QStringLiteral("<absent>");
}

QString optionSetting(const QString &name)
{
    return SettingsStore::contains(SettingsStore::Options, name) ? SettingsStore::read(SettingsStore::Options, name)
                                                                 : QStringLiteral("<absent>");
}

// The data source's section of the user's ODBC file, line by line.
QStringList odbcEntry()
{
    // Every line that starts with a bracket switches collecting on or off, so keys of other
    // sections are left out. Blanks around the first equals sign are dropped, so "Port = 6543"
    // becomes "Port=6543", and any later equals sign stays in the value. The lines keep the file's
    // order, which the comparisons check as well.
    QFile f(TestEnv::odbcIniPath());
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    QStringList lines;
    bool inside = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inside = line == QStringLiteral("[mdbMercanta]");
        else if (inside && !line.isEmpty())
            lines << line.section(QLatin1Char('='), 0, 0).trimmed() + QLatin1Char('=')
                         + line.section(QLatin1Char('='), 1).trimmed();
    }
    return lines;
}

QByteArray odbcFile()
{
    // The raw bytes catch changes that odbcEntry() would hide, such as different spacing or an
    // edit in another section.
    QFile f(TestEnv::odbcIniPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

// A trigger on SYSTEMINFO refusing every row with `message`, and its removal.
bool addRefusal(const QString &name, const QString &event, const QString &message)
{
    // The condition holds for every row, so the trigger refuses whatever statement the event
    // names. The message is what tests look for later in the dialog's text.
    return test::addRefusingTrigger(name, event + QStringLiteral(" ON SYSTEMINFO"), QStringLiteral("1 = 1"), message);
}
bool dropRefusal(const QString &name)
{
    // On the server a trigger calls a function of its own, which is dropped after it: PostgreSQL
    // does not drop a function that a trigger still uses.
    if (TestEnv::isServer())
        return exec(QStringLiteral("DROP TRIGGER %1 ON SYSTEMINFO").arg(name))
            && exec(QStringLiteral("DROP FUNCTION %1()").arg(name));
    return exec(QStringLiteral("DROP TRIGGER %1").arg(name));
}

// The lines expected after the server choice used below has been stored, in the order they stand
// in the file. A change to that host, port, database or user has to be made here and in the tests
// that type them.
const QStringList ServerLines = {"Driver=PostgreSQL Unicode", "Servername=db.ledgrove.example", "Port=6543",
                                 "Database=shop", "Username=anna"};

} // namespace

class tst_Options : public QObject
{
    Q_OBJECT

    QString m_dir;
    QSqlDatabase m_db;
    Session m_session;
    QString m_cluster; // a throwaway server's folder, once one was started

    template<typename T> static T *child(QWidget *w, const QString &name)
    {
        // The warning names a control that was not found. Callers such as opensExistingRow() use
        // the returned pointer at once, so this line tells which name no longer fits.
        T *c = w->findChild<T *>(name);
        if (!c)
            qWarning() << "no control" << name;
        return c;
    }

    void openDatabase(const QString &company = Company)
    {
        // Settings are cleared first and the program folder is new each time, so nothing a former
        // test stored can reach the next one. The session must name the same folder and company
        // before a dialog is built from it. A check that fails in here leaves this function only,
        // but Qt Test then skips the test that init() was preparing.
        TestEnv::resetSettings();
        m_dir = TestEnv::newProgramDir();
        const auto out = DataSource::openMain(m_dir);
        QVERIFY2(out.status == DataSource::Status::Ok, qPrintable(out.message));
        m_db = out.connection;
        m_session.programDir = m_dir;
        m_session.companyName = company;
    }

    void insertCompanyRow(const QString &taxReg = QStringLiteral("VAT 4410"))
    {
        // Other tests rely on these values: rate 14, next invoice 17, next credit note 4, next
        // order 9, and no value at all in Address3. The ID is left to the database, so the first
        // row inserted gets 1.
        QSqlQuery q(m_db);
        QVERIFY(q.prepare("INSERT INTO SYSTEMINFO (CompanyName, CompanyReg, Address1, Address2, Address3, "
                          "AddressCode, Phone, Facsimile, EMAIL, TaxReg, TaxRate, TaxName, NEXTINVOICE, "
                          "NEXTCREDIT, NEXTORDER, SPONSOR) VALUES (?, 'CK 1999/01', '12 Mill Lane', 'Upton', "
                          "NULL, '7700', '021 555 0101', '021 555 0102', 'info@ledgrove.example', ?, 14, 'VAT', "
                          "17, 4, 9, 'R. Marsh')"));
        q.addBindValue(m_session.companyName);
        q.addBindValue(taxReg);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    // The index of the column box captioned with this column name.
    static int boxOf(frmOptions &dlg, const QString &caption)
    {
        // Control names count from 1 while ColumnChoice counts its boxes from 0, so chkColumn1 is
        // box 0. Searching by caption keeps the tests independent of a column's place.
        for (int i = 1; i <= ColumnChoice::MaxBoxes; ++i) {
            auto *chk = dlg.findChild<QCheckBox *>(QStringLiteral("chkColumn%1").arg(i));
            if (chk && chk->text() == caption)
                return i;
        }
        return -1;
    }
    static QCheckBox *columnBox(frmOptions &dlg, const QString &caption)
    {
        // For an unknown caption the name becomes "chkColumn-1", which finds nothing and gives
        // null. applyEdits() checks for that before it uses the box.
        return dlg.findChild<QCheckBox *>(QStringLiteral("chkColumn%1").arg(boxOf(dlg, caption)));
    }
    static QLineEdit *positionBox(frmOptions &dlg, const QString &caption)
    {
        return dlg.findChild<QLineEdit *>(QStringLiteral("txtPosition%1").arg(boxOf(dlg, caption)));
    }
    // "Code=1,Description=2": the ticked boxes and their positions, in box order.
    static QString shownColumns(frmOptions &dlg)
    {
        // A ticked box without a position gives "Code=" with nothing after the sign. A position
        // box that is enabled while its column is clear, or the other way round, adds a note to
        // the text, so each comparison of the shown columns checks this rule too.
        QStringList parts;
        for (int i = 1; i <= ColumnChoice::MaxBoxes; ++i) {
            auto *chk = dlg.findChild<QCheckBox *>(QStringLiteral("chkColumn%1").arg(i));
            auto *pos = dlg.findChild<QLineEdit *>(QStringLiteral("txtPosition%1").arg(i));
            if (chk->isChecked())
                parts << chk->text() + QLatin1Char('=') + pos->text();
            if (pos->isEnabled() != chk->isChecked())
                parts << QStringLiteral("(position box of %1 wrongly enabled)").arg(chk->text());
        }
        return parts.join(QLatin1Char(','));
    }
    // Brings the page holding the control on top, as the user would before using it.
    static void reveal(QWidget *w)
    {
        // The page has to be on top before its controls are used: the other pages are disabled,
        // and a disabled page disables everything on it. isEnabled() also answers false for a
        // control there, whatever the control's own state.
        auto *tabs = w->window()->findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(w))
                tabs->setCurrentIndex(i);
        }
    }
    static void click(QAbstractButton *b)
    {
        reveal(b);
        // click() does nothing on a disabled button, so without the page change above the test
        // would go on with an unchanged box.
        b->click();
    }
    static void chooseCategory(frmOptions &dlg, const QString &description)
    {
        auto *cmb = dlg.findChild<QComboBox *>(QStringLiteral("cmbCategories"));
        reveal(cmb);
        // findText() gives -1 for a description that is not in the list, and setting that index
        // would clear the choice. The check stops before that.
        const int i = cmb->findText(description);
        QVERIFY2(i >= 0, qPrintable(description));
        cmb->setCurrentIndex(i);
    }
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        reveal(edit);
        edit->setFocus();
        // Selecting the old text first makes the keys replace it. Real key presses are used so
        // that a read-only field ignores them, which setText() would not show.
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }
    // Edits as the user makes them: "Code=1" types a position, "MP-" clears
    // the box, "CaseLot+" ticks it, "CaseLot+2" ticks it and types 2.
    static void applyEdits(frmOptions &dlg, const QStringList &edits)
    {
        // The name takes letters and digits up to the first sign, and the rest is the position as
        // typed, valid or not. "MP=-3" gives MP, the equals sign and "-3"; "Code=" gives an empty
        // position, which clears the field.
        static const QRegularExpression re(QStringLiteral("^(\\w+)([=+-])(.*)$"));
        for (const QString &e : edits) {
            const auto m = re.match(e);
            QVERIFY2(m.hasMatch(), qPrintable(e));
            QCheckBox *chk = columnBox(dlg, m.captured(1));
            QVERIFY2(chk, qPrintable(e));
            // The box is clicked only when its state differs from the one asked for, since a click
            // on a box that is already right would turn it over.
            if ((m.captured(2) == QLatin1String("+") && !chk->isChecked())
                || (m.captured(2) == QLatin1String("-") && chk->isChecked()))
                click(chk);
            // An equals sign types even an empty position, while a plus sign types only if a
            // number follows. "CaseLot+" therefore leaves the new column unnumbered. The tick
            // comes first because the position box is enabled only with its column ticked.
            if (m.captured(2) == QLatin1String("=") || !m.captured(3).isEmpty())
                typeInto(positionBox(dlg, m.captured(1)), m.captured(3));
        }
    }
    void setListView(const QString &id, const QString &listView)
    {
        QSqlQuery q(m_db);
        QVERIFY(q.prepare("UPDATE CATEGORIES SET LISTVIEW = ? WHERE ID = ?"));
        // A null string is turned into an SQL NULL, the case of a category without any LISTVIEW,
        // and an empty string stays empty text.
        q.addBindValue(listView.isNull() ? QVariant() : QVariant(listView));
        q.addBindValue(id);
        QVERIFY(q.exec());
    }

private slots:
    void init() { openDatabase(); }
    void cleanup()
    {
        // The handle is released before the connections are closed, because Qt expects no
        // QSqlDatabase copy to be left when a connection is removed.
        m_db = QSqlDatabase();
        DataSource::closeAll();
        // A server chosen on the Database page must not be what the next
        // test's start opens.
        TestEnv::resetOdbcIni();
    }

    // ---- logic ----

    void parseRate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("rate");
        QTest::newRow("empty is 0") << "" << true << 0.0;
        QTest::newRow("blank is 0") << "  " << true << 0.0;
        QTest::newRow("whole") << "15" << true << 15.0;
        QTest::newRow("fraction") << "14.5" << true << 14.5;
        QTest::newRow("upper bound") << "100" << true << 100.0;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("words") << "fifteen" << false << 0.0;
        QTest::newRow("percent sign") << "15%" << false << 0.0;
        QTest::newRow("negative") << "-1" << false << 0.0;
        QTest::newRow("above 100") << "100.5" << false << 0.0;
        // Qt's number conversion reads "inf" and "nan" as valid numbers, so checking that the
        // conversion worked is not enough to refuse these two.
        QTest::newRow("infinite") << "inf" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
    }
    void parseRate()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, rate);
        const auto r = OptionsRecord::parseRate(text);
        // The value is compared only when there is one: reading an empty optional is undefined,
        // and the rate column of a refused row is just a filler.
        QCOMPARE(r.has_value(), valid);
        if (valid)
            QCOMPARE(*r, rate);
    }

    void parsePosition_data()
    {
        QTest::addColumn<QString>("text");
        // Accepted positions run from 1 to 99, so 0 is free to stand for a refusal here and
        // value_or(0) cannot hide a wrongly accepted number.
        QTest::addColumn<int>("position"); // 0: refused
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("99") << "99" << 99;
        QTest::newRow("leading zero") << "07" << 7;
        QTest::newRow("blanks") << " 3 " << 3;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("100") << "100" << 0;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("letters") << "ab" << 0;
        QTest::newRow("fraction") << "1.5" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void parsePosition()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QCOMPARE(ColumnChoice::parsePosition(text).value_or(0), position);
    }

    void choiceOffersFirstColumns()
    {
        // The expected counts fit the number of columns less ten, held between 0 and 14: 24
        // columns give 14 boxes, 15 give 5, 8 give none, and 26 still give 14. The last box is
        // then number 13, MP, and the Code column has box 0.
        const ColumnChoice choice(ProductColumns);
        QCOMPARE(choice.boxCount(), 14);
        QCOMPARE(choice.caption(13), QStringLiteral("MP"));
        QCOMPARE(choice.codeBox(), 0);
        // A table with fewer columns offers fewer boxes; one with more still 14.
        QCOMPARE(ColumnChoice(ProductColumns.mid(0, 15)).boxCount(), 5);
        QCOMPARE(ColumnChoice(ProductColumns.mid(0, 8)).boxCount(), 0);
        QCOMPARE(ColumnChoice(ProductColumns + QStringList{"X1", "X2"}).boxCount(), 14);
        // The catalogue gives the same columns.
        QStringList names;
        // This ties the constant to the real table. Every letter in the expected settings rests on
        // this column order, so a column added or moved in the database fails here first.
        for (const ColumnInfo &c : Catalogue::columns(m_db, "Products"))
            names << c.name;
        QCOMPARE(names, ProductColumns);
    }

    void compose_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("boxes"); // per box: "-" clear, "+" ticked unnumbered, or a position
        QTest::addColumn<QString>("letters");  // "!n": box n (0-based) has a bad position
        // Box 2 has position 1, box 0 position 2 and box 9 position 3, which gives C, A, J. A box
        // left out at the end of the text counts as clear.
        QTest::newRow("by position") << "A" << "2 - 1 - - - - - - 3" << "CAJ";
        // The numbered boxes come first, A at 1 and J at 2. C and D are ticked without a number
        // and follow in the order of their boxes.
        QTest::newRow("unnumbered after, in box order") << "A" << "1 - + + - - - - - 2" << "AJCD";
        QTest::newRow("ties in box order") << "A" << "1 - 1 - - - - - - 1" << "ACJ";
        // Box 0 is clear here, yet A is still added after the numbered C: the code column cannot
        // be left out of a list.
        QTest::newRow("code is always listed") << "A" << "- - 1" << "CA";
        // X and O lie past the last box, so the page cannot show them. They are taken over from
        // the base behind the chosen letters and keep their order there, X before O.
        QTest::newRow("letters beyond the boxes kept in order") << "CAXJO" << "2 - 1 - - - - - - 3" << "CAJXO";
        // The small letter and the question mark name no column and are dropped, and the second O
        // is a repeat. C has a box that is now clear, so it goes as well, which leaves A and one
        // O.
        QTest::newRow("bad letters of the base dropped") << "Ca?OO" << "1" << "AO";
        // An empty base means every column is in use, so the ten without a box, O to X, are all
        // kept behind the ticked one.
        QTest::newRow("empty base keeps every column beyond")
            << "" << "1" << "AOPQRSTUVWX";
        QTest::newRow("bad position") << "A" << "1 - 0" << "!2";
        QTest::newRow("bad position on an unticked box is ignored") << "CA" << "1" << "A";
    }
    void compose()
    {
        QFETCH(QString, base);
        QFETCH(QString, boxes);
        QFETCH(QString, letters);
        const ColumnChoice choice(ProductColumns);
        // The list starts with every box clear and has one entry per box, so the short texts of
        // the data table need to name just the first few.
        QList<ColumnBox> list(choice.boxCount());
        const QStringList parts = boxes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i < parts.size(); ++i) {
            list[i].ticked = parts[i] != QLatin1String("-");
            // A plus sign ticks the box and leaves its position empty, the case of a column the
            // user ticked but did not number.
            if (list[i].ticked && parts[i] != QLatin1String("+"))
                list[i].position = parts[i];
        }
        // The text form has no way to give a position to a clear box, so this one case sets it by
        // hand, recognised by its name in the data table. Renaming that row there would turn this
        // step off.
        if (QTest::currentDataTag() == QLatin1String("bad position on an unticked box is ignored"))
            list[5].position = QStringLiteral("xx");
        const ColumnChoice::Composed c = choice.compose(list, base);
        // An expected value of "!2" means composing must fail and name box 2, counted from 0, as
        // the one with the bad position.
        if (letters.startsWith(QLatin1Char('!'))) {
            QVERIFY(!c.ok());
            QCOMPARE(c.badBox, letters.mid(1).toInt());
        } else {
            QVERIFY(c.ok());
            QCOMPARE(c.letters, letters);
        }
    }

    void boxesForSkipsBadLetters_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("shown"); // box:position for ticked boxes
        QTest::newRow("ACJ") << "ACJ" << "0:1 2:2 9:3";
        // Z would be the 26th column of a table that has 24, so it is skipped without using up a
        // number, and C gets position 2 instead of 3.
        QTest::newRow("beyond the table") << "AZC" << "0:1 2:2";
        QTest::newRow("repeat") << "ACA" << "0:1 2:2";
        // None of the letters is A, but box 0 is ticked all the same, without a position. The two
        // bad letters use up no number, so C gets 1.
        QTest::newRow("not capitals") << "a@C" << "0: 2:1";
        // O is a real column without a box. It does take the first place in the list, so A is
        // shown with 2 and C with 3.
        QTest::newRow("beyond the boxes") << "OAC" << "0:2 2:3";
        QTest::newRow("empty is every column") << ""
                                               << "0:1 1:2 2:3 3:4 4:5 5:6 6:7 7:8 8:9 9:10 10:11 11:12 12:13 13:14";
    }
    void boxesForSkipsBadLetters()
    {
        QFETCH(QString, letters);
        QFETCH(QString, shown);
        const ColumnChoice choice(ProductColumns);
        QStringList got;
        const QList<ColumnBox> boxes = choice.boxesFor(letters);
        for (int i = 0; i < boxes.size(); ++i) {
            if (boxes[i].ticked)
                got << QStringLiteral("%1:%2").arg(i).arg(boxes[i].position);
        }
        QCOMPARE(got.join(QLatin1Char(' ')), shown);
    }

    // ---- opening and the company row ----

    void firstStartCancelLeavesRow_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void firstStartCancelLeavesRow()
    {
        QFETCH(bool, escape);
        // The database starts without a company row. Building the dialog creates one, and
        // cancelling undoes what was typed but not that row.
        QVERIFY(systemRows(m_db).isEmpty());
        ModalResponder responder;
        {
            frmOptions dlg(m_session, nullptr);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Options - ") + Company);
            // Creating the row does not count as a change by the user.
            QVERIFY(!dlg.isDirty());
            // The row is there already while the dialog is open.
            QCOMPARE(systemRows(m_db).size(), 1);
            child<QLineEdit>(&dlg, "txtAddress1")->setText("typed, then cancelled");
            child<QCheckBox>(&dlg, "chkShowTips")->setChecked(false);
            if (escape)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                child<QPushButton>(&dlg, "cmdCancel")->click();
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QVERIFY(!dlg.isVisible());
        }
        QCOMPARE(responder.count(), 0);
        const QList<QStringList> rows = systemRows(m_db);
        QCOMPARE(rows.size(), 1);
        // The new row holds empty text in the text columns, not null, a rate of 0 and counters
        // that start at 1. The dialog was destroyed at the end of the block above, so this is the
        // state it leaves behind.
        const QStringList expected = {"ID=1", "CompanyName=" + Company, "CompanyReg=", "Address1=", "Address2=",
                                      "Address3=", "AddressCode=", "Phone=", "Facsimile=", "EMAIL=", "TaxReg=",
                                      "TaxRate=0", "TaxName=", "NEXTINVOICE=1", "NEXTCREDIT=1", "NEXTORDER=1",
                                      "SPONSOR="};
        QCOMPARE(rows[0], expected);
        QCOMPARE(optionSetting("Show Tips at Startup"), QStringLiteral("<absent>"));
        // Opened again, the row is found rather than made twice.
        { frmOptions again(m_session, nullptr); }
        // The number of rows must not grow with each opening: the second dialog finds the row by
        // the company's name.
        QCOMPARE(systemRows(m_db).size(), 1);
    }

    void opensExistingRow_data()
    {
        QTest::addColumn<QString>("taxReg");
        QTest::newRow("registered") << "VAT 4410";
        QTest::newRow("not registered") << "";
    }
    void opensExistingRow()
    {
        QFETCH(QString, taxReg);
        insertCompanyRow(taxReg);
        // Another company's row is not the one shown.
        QVERIFY(exec(m_db, "INSERT INTO SYSTEMINFO (CompanyName, Address1) VALUES ('Other Co', 'elsewhere')"));
        // The database now holds two rows, and the dialog has to pick the one under the session's
        // company name. Reading the first field of Other Co instead would show "elsewhere" as the
        // address.
        frmOptions dlg(m_session, nullptr);
        QCOMPARE(child<QLineEdit>(&dlg, "txtCompanyReg")->text(), QStringLiteral("CK 1999/01"));
        QCOMPARE(child<QLineEdit>(&dlg, "txtAddress1")->text(), QStringLiteral("12 Mill Lane"));
        // A column without a value is shown as an empty field.
        QCOMPARE(child<QLineEdit>(&dlg, "txtAddress3")->text(), QString());
        QCOMPARE(child<QLineEdit>(&dlg, "txtEMail")->text(), QStringLiteral("info@ledgrove.example"));
        QCOMPARE(child<QLineEdit>(&dlg, "txtTaxReg")->text(), taxReg);
        QCOMPARE(child<QLineEdit>(&dlg, "txtTaxRate")->text(), QStringLiteral("14"));
        QCOMPARE(child<QLineEdit>(&dlg, "txtNextInvoice")->text(), QStringLiteral("17"));
        QCOMPARE(child<QLineEdit>(&dlg, "txtNextCredit")->text(), QStringLiteral("4"));
        QCOMPARE(child<QLineEdit>(&dlg, "txtNextOrder")->text(), QStringLiteral("9"));
        QCOMPARE(child<QLineEdit>(&dlg, "txtSponsor")->text(), QStringLiteral("R. Marsh"));
        // The table has no flag for being registered. The tick is derived from the number: any
        // text in TaxReg ticks the box, an empty one clears it.
        const bool registered = !taxReg.isEmpty();
        // The Tax page has to be on top before the enabled states below are read, since fields on
        // a disabled page report false even when the tax box is ticked.
        reveal(child<QCheckBox>(&dlg, "chkTaxRegistered"));
        QCOMPARE(child<QCheckBox>(&dlg, "chkTaxRegistered")->isChecked(), registered);
        for (const char *name : {"txtTaxReg", "txtTaxName", "txtTaxRate"})
            QCOMPARE(child<QLineEdit>(&dlg, name)->isEnabled(), registered);
        QVERIFY(!dlg.isDirty());
        QCOMPARE(systemRows(m_db).size(), 2);
        // The tax box switches the three fields.
        click(child<QCheckBox>(&dlg, "chkTaxRegistered"));
        for (const char *name : {"txtTaxReg", "txtTaxName", "txtTaxRate"})
            QCOMPARE(child<QLineEdit>(&dlg, name)->isEnabled(), !registered);
    }

    void windowLayout_data()
    {
        // The field name stands for two controls, "txt" and "lbl" put before it, so a new field
        // needs both under the same name to be added here.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("maxLength");
        QTest::newRow("CompanyName") << "CompanyName" << "Company Name:" << 50;
        QTest::newRow("CompanyReg") << "CompanyReg" << "Registration Number:" << 30;
        QTest::newRow("Address1") << "Address1" << "Line 1:" << 30;
        QTest::newRow("Address2") << "Address2" << "Line 2:" << 30;
        QTest::newRow("Address3") << "Address3" << "Line 3:" << 30;
        QTest::newRow("AddressCode") << "AddressCode" << "Code:" << 15;
        QTest::newRow("EMail") << "EMail" << "e-Mail:" << 30;
        QTest::newRow("Phone") << "Phone" << "Telephone:" << 20;
        QTest::newRow("Facsimile") << "Facsimile" << "Facsimile:" << 20;
        QTest::newRow("TaxReg") << "TaxReg" << "Registration Number:" << 30;
        QTest::newRow("TaxName") << "TaxName" << "Sales Tax Name:" << 20;
        QTest::newRow("TaxRate") << "TaxRate" << "Current Rate:" << 20;
        QTest::newRow("NextInvoice") << "NextInvoice" << "Next Invoice:" << 30;
        QTest::newRow("NextCredit") << "NextCredit" << "Next Credit Note:" << 20;
        QTest::newRow("NextOrder") << "NextOrder" << "Next Order:" << 20;
        QTest::newRow("Sponsor") << "Sponsor" << "Sponsor:" << 20;
    }
    void windowLayout()
    {
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(int, maxLength);
        frmOptions dlg(m_session, nullptr);
        QLineEdit *edit = child<QLineEdit>(&dlg, "txt" + field);
        QVERIFY(edit);
        QCOMPARE(edit->maxLength(), maxLength);
        QCOMPARE(child<QLabel>(&dlg, "lbl" + field)->text(), caption);
        // The three counters, whose names start with "Next", cannot be edited. That holds here
        // because a new row starts them at 1; a counter that is no usable number opens its field,
        // as unusableCounterIsPutRight() checks.
        QCOMPARE(edit->isReadOnly(), field.startsWith(QLatin1String("Next")));

        auto *tabs = child<QTabWidget>(&dlg, "tbsOptions");
        QStringList names;
        for (int i = 0; i < tabs->count(); ++i)
            names << tabs->tabText(i);
        QCOMPARE(names, QStringList({"System", "Clients", "Distributors", "Products", "Company", "Tax",
                                     "Transactions", "Database"}));
        QCOMPARE(tabs->currentIndex(), 0);
        // Only the first page is enabled when the dialog opens.
        for (int i = 0; i < tabs->count(); ++i)
            QCOMPARE(tabs->widget(i)->isEnabled(), i == 0);
        auto *ok = child<QPushButton>(&dlg, "cmdOK");
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        QCOMPARE(child<QPushButton>(&dlg, "cmdCancel")->text(), QStringLiteral("Cancel"));
        auto *help = child<QPushButton>(&dlg, "cmdHelp");
        QCOMPARE(help->text(), QStringLiteral("Help"));
        QVERIFY(help->isEnabled()); // opens the help book at the options' topic
        QCOMPARE(child<QCheckBox>(&dlg, "chkNewExplorer")->toolTip(), QStringLiteral("New or Old Type Explorer"));
        QCOMPARE(child<QCheckBox>(&dlg, "chkShowTips")->text(), QStringLiteral("Show Tips at start-up"));
        QCOMPARE(child<QCheckBox>(&dlg, "chkTaxRegistered")->text(),
                 QStringLiteral("My company is registered for Sales Tax"));
        for (const char *frame : {"fraSystem", "fraClientsParameters", "fraClients", "fraDistributorsParameters",
                                  "fraDistributors", "fraProductCategories", "fraCompany", "fraAddress", "fraTax",
                                  "fraTransactions"})
            QVERIFY2(dlg.findChild<QGroupBox *>(frame), frame);
        QVERIFY(dlg.width() >= 412 && dlg.height() >= 328);
        // The same smallest and largest size keeps the user from resizing the window.
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize()); // fixed border
    }

    void onlySystemBoxChangedLeavesRow()
    {
        insertCompanyRow();
        const QList<QStringList> before = systemRows(m_db);
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        click(child<QCheckBox>(&dlg, "chkSmartWizards"));
        // Products page edits do not count as company changes either.
        chooseCategory(dlg, "Nutrition");
        QVERIFY(!dlg.isDirty());
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(responder.count(), 0);
        QCOMPARE(systemRows(m_db), before);
        // OK writes the three system boxes together, changed or not, so the two that were left
        // ticked are stored as 1 beside the one that was switched off.
        QCOMPARE(optionSetting("Show Tips at Startup"), QStringLiteral("1"));
        QCOMPARE(optionSetting("Enable Smart Wizards"), QStringLiteral("0"));
        QCOMPARE(optionSetting("Enable New Explorer"), QStringLiteral("1"));
        // A category that was only looked at gets no setting.
        QCOMPARE(columnsSetting("AC"), QStringLiteral("<absent>"));
    }

    void dirtyOnlyFromCompanyPages_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("dirty");
        QTest::newRow("System box") << "chkNewExplorer" << false;
        QTest::newRow("column box") << "chkColumn4" << false;
        // Position box 3 belongs to Description, which is ticked for the category shown first, so
        // the field is enabled and takes the typed digit.
        QTest::newRow("position box") << "txtPosition3" << false;
        QTest::newRow("company field") << "txtPhone" << true;
        QTest::newRow("company name") << "txtCompanyName" << true;
        QTest::newRow("address field") << "txtAddressCode" << true;
        QTest::newRow("tax box") << "chkTaxRegistered" << true;
        QTest::newRow("tax field") << "txtTaxName" << true;
        QTest::newRow("sponsor") << "txtSponsor" << true;
    }
    void dirtyOnlyFromCompanyPages()
    {
        QFETCH(QString, control);
        QFETCH(bool, dirty);
        insertCompanyRow();
        frmOptions dlg(m_session, nullptr);
        QVERIFY(!dlg.isDirty());
        // The control's type is not in the data table; it is found by trying a check box first and
        // then a line edit. Neither means the name is wrong, and the test fails with it. The typed
        // "9" also fits the position field.
        if (auto *chk = dlg.findChild<QCheckBox *>(control))
            click(chk);
        else if (auto *edit = dlg.findChild<QLineEdit *>(control))
            typeInto(edit, "9");
        else
            QFAIL(qPrintable(control));
        QCOMPARE(dlg.isDirty(), dirty);
    }

    void clearingTaxBoxKeepsRateAndName()
    {
        insertCompanyRow();
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        // Clearing the box must take away the registration number alone. The rate and the name
        // stay in the row, so that ticking the box again later does not mean typing them anew.
        click(child<QCheckBox>(&dlg, "chkTaxRegistered"));
        QVERIFY(dlg.isDirty());
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(responder.count(), 0);
        QCOMPARE(column(m_db, "TaxReg").toString(), QString());
        // The number is stored as empty text; a null here would be a different value in the table
        // snapshots.
        QVERIFY(!column(m_db, "TaxReg").isNull());
        QCOMPARE(column(m_db, "TaxRate").toDouble(), 14.0);
        QCOMPARE(column(m_db, "TaxName").toString(), QStringLiteral("VAT"));
        QCOMPARE(column(m_db, "NEXTINVOICE").toInt(), 17);
    }

    void tickedTaxBoxWithoutNumber()
    {
        insertCompanyRow(QString());
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        // The box is ticked but the number stays empty. The message informs the user and does not
        // stop the OK: the dialog closes, the rate is stored, and the empty number leaves the
        // company unregistered.
        click(child<QCheckBox>(&dlg, "chkTaxRegistered"));
        typeInto(child<QLineEdit>(&dlg, "txtTaxRate"), "15");
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(responder.texts(),
                 QStringList("You have omitted your Tax Registration number. "
                             "Mercanta will not consider you as registered for Tax."));
        QCOMPARE(responder.icons(), QList<QMessageBox::Icon>{QMessageBox::NoIcon});
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(column(m_db, "TaxReg").toString(), QString());
        QCOMPARE(column(m_db, "TaxRate").toDouble(), 15.0);
    }

    void rateMustBeNumber_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("stored");
        QTest::newRow("empty is 0") << "" << true << 0.0;
        QTest::newRow("fraction") << "12.5" << true << 12.5;
        QTest::newRow("100") << "100" << true << 100.0;
        QTest::newRow("text") << "standard" << false << 0.0;
        QTest::newRow("negative") << "-5" << false << 0.0;
        QTest::newRow("above 100") << "250" << false << 0.0;
    }
    void rateMustBeNumber()
    {
        QFETCH(QString, rate);
        QFETCH(bool, accepted);
        QFETCH(double, stored);
        insertCompanyRow();
        const QList<QStringList> before = systemRows(m_db);
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        // Edits are made on four pages before OK, so that a refused rate can be shown to hold back
        // the company row, the system boxes and the column choice together.
        typeInto(child<QLineEdit>(&dlg, "txtAddress2"), "Lower Upton");
        typeInto(child<QLineEdit>(&dlg, "txtTaxRate"), rate);
        click(child<QCheckBox>(&dlg, "chkShowTips"));
        applyEdits(dlg, {"CaseLot+"});
        child<QPushButton>(&dlg, "cmdOK")->click();
        if (accepted) {
            QCOMPARE(responder.count(), 0);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(column(m_db, "TaxRate").toDouble(), stored);
            QCOMPARE(column(m_db, "Address2").toString(), QStringLiteral("Lower Upton"));
            QCOMPARE(optionSetting("Show Tips at Startup"), QStringLiteral("0"));
            return;
        }
        // The refusal names the field, keeps the window open on the Tax page and leaves the typed
        // text in place for correcting.
        QCOMPARE(responder.count(), 1);
        QVERIFY2(responder.texts()[0].contains("Current Rate"), qPrintable(responder.texts()[0]));
        QVERIFY(dlg.isVisible());
        QCOMPARE(child<QTabWidget>(&dlg, "tbsOptions")->currentIndex(), int(frmOptions::TaxPage));
        QCOMPARE(child<QLineEdit>(&dlg, "txtTaxRate")->text(), rate);
        QCOMPARE(child<QLineEdit>(&dlg, "txtAddress2")->text(), QStringLiteral("Lower Upton"));
        // Nothing at all is stored.
        QCOMPARE(systemRows(m_db), before);
        QCOMPARE(optionSetting("Show Tips at Startup"), QStringLiteral("<absent>"));
        QCOMPARE(columnsSetting("BE"), QStringLiteral("<absent>"));
        // Put right, it goes through.
        typeInto(child<QLineEdit>(&dlg, "txtTaxRate"), "15");
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(column(m_db, "TaxRate").toDouble(), 15.0);
        // The category shown first, BE, lists C, A, J and M at positions 1 to 4. CaseLot was
        // ticked without a number, so D follows them, and O, which has no box, is taken over at
        // the end.
        QCOMPARE(columnsSetting("BE"), QStringLiteral("CAJMDO"));
    }

    void companyNameWithApostrophe()
    {
        const QString name = QStringLiteral("O'Neil's Naturals");
        // The apostrophe is in the name that the row is created and looked up with. If it were to
        // break or alter the lookup, the second dialog would find no row and add another, which
        // the count at the end would show.
        m_session.companyName = name;
        {
            ModalResponder responder;
            frmOptions dlg(m_session, nullptr);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Options - O'Neil's Naturals"));
            typeInto(child<QLineEdit>(&dlg, "txtAddress1"), "1 O'Connell St");
            typeInto(child<QLineEdit>(&dlg, "txtSponsor"), "D'Arcy");
            child<QPushButton>(&dlg, "cmdOK")->click();
            QCOMPARE(responder.count(), 0);
        }
        QCOMPARE(systemRows(m_db).size(), 1);
        QCOMPARE(column(m_db, "Address1", name).toString(), QStringLiteral("1 O'Connell St"));
        frmOptions again(m_session, nullptr);
        QCOMPARE(child<QLineEdit>(&again, "txtSponsor")->text(), QStringLiteral("D'Arcy"));
        QCOMPARE(systemRows(m_db).size(), 1);
    }

    void companyNameIsFirstOnCompanyPage()
    {
        insertCompanyRow();
        frmOptions dlg(m_session, nullptr);
        // The window is shown and awaited so that the layout has placed the fields; the heights
        // compared below mean nothing before that.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *tabs = child<QTabWidget>(&dlg, "tbsOptions");
        tabs->setCurrentIndex(frmOptions::CompanyPage);
        QWidget *page = tabs->widget(frmOptions::CompanyPage);
        QLineEdit *name = child<QLineEdit>(&dlg, "txtCompanyName");
        QVERIFY(page->isAncestorOf(name));
        QCOMPARE(name->text(), Company);
        // Above every other field of the page, and first in the tab order.
        for (QLineEdit *e : page->findChildren<QLineEdit *>()) {
            if (e != name)
                QVERIFY2(name->mapTo(page, QPoint()).y() < e->mapTo(page, QPoint()).y(), qPrintable(e->objectName()));
        }
        // The focus chain also holds widgets that Tab does not stop at, such as labels and frames.
        // The loop passes over those to reach the next real stop.
        QWidget *next = name->nextInFocusChain();
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        QCOMPARE(next, child<QLineEdit>(&dlg, "txtCompanyReg"));
    }

    void renameStoresRowAndSettingsTogether()
    {
        insertCompanyRow();
        // The settings hold the company name as well as the table. Storing it first gives the
        // rename an old value to replace in both places.
        CompanyName::store(Company);
        // This is the whole first entry, "ID=1", and it is compared as it stands later on. The
        // same ID after the rename proves that the row was updated and not replaced by a new one.
        const QString id = systemRows(m_db).value(0).value(0);
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        QSignalSpy renamed(&dlg, &frmOptions::companyRenamed);
        dlg.show();
        // The blanks around the name are typed on purpose: the row, the setting, the session and
        // the window title must all get the name without them.
        typeInto(child<QLineEdit>(&dlg, "txtCompanyName"), "  Ledgrove Organics ");
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(responder.count(), 0);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const QList<QStringList> rows = systemRows(m_db);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(0), id); // the same row
        QCOMPARE(rows[0].value(1), QStringLiteral("CompanyName=Ledgrove Organics"));
        QCOMPARE(column(m_db, "NEXTINVOICE", "Ledgrove Organics").toInt(), 17); // details and counters stay
        QCOMPARE(optionSetting("Company Name"), QStringLiteral("Ledgrove Organics"));
        // The dialog changes the session it was built from, so whoever else uses that session sees
        // the new name at once.
        QCOMPARE(m_session.companyName, QStringLiteral("Ledgrove Organics"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Options - Ledgrove Organics"));
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(renamed.at(0).at(0).toString(), QStringLiteral("Ledgrove Organics"));
        // Opened again under the new name, the same row is shown.
        frmOptions again(m_session, nullptr);
        QCOMPARE(child<QLineEdit>(&again, "txtCompanyName")->text(), QStringLiteral("Ledgrove Organics"));
        QCOMPARE(child<QLineEdit>(&again, "txtCompanyReg")->text(), QStringLiteral("CK 1999/01"));
        QCOMPARE(systemRows(m_db).size(), 1);
    }

    void renameRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("trouble"); // "settings": the settings file cannot be written
        QTest::addColumn<QString>("message");
        // An emptied name and one of blanks only give the same message, since blanks around a name
        // do not count.
        QTest::newRow("emptied") << "" << "" << OptionsRecord::noNameMessage();
        QTest::newRow("blanks") << "   " << "" << OptionsRecord::noNameMessage();
        QTest::newRow("another company's name") << "Other Co" << "" << OptionsRecord::nameTakenMessage("Other Co");
        QTest::newRow("settings not writable") << "Ledgrove Organics" << "settings" << "settings file";
        QTest::newRow("database refuses") << "Ledgrove Organics" << "database" << "details are frozen";
    }
    void renameRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, trouble);
        QFETCH(QString, message);
        insertCompanyRow();
        QVERIFY(exec(m_db, "INSERT INTO SYSTEMINFO (CompanyName, NEXTINVOICE) VALUES ('Other Co', 50)"));
        CompanyName::store(Company);
        const QList<QStringList> before = systemRows(m_db);
        const QString settingsFile = SettingsStore::fileName();
        if (trouble == "settings") {
            // The file is replaced by a folder of the same name, which no settings file can be
            // written over. The file exists at this point because the name was stored in it above.
            QVERIFY(QFile::remove(settingsFile));
            QVERIFY(QDir().mkpath(settingsFile)); // a folder where the file belongs
        }
        if (trouble == "database")
            QVERIFY(addRefusal("no_change", "BEFORE UPDATE", "details are frozen"));
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        QSignalSpy renamed(&dlg, &frmOptions::companyRenamed);
        dlg.show();
        typeInto(child<QLineEdit>(&dlg, "txtCompanyName"), name);
        typeInto(child<QLineEdit>(&dlg, "txtPhone"), "021 555 0111");
        child<QPushButton>(&dlg, "cmdOK")->click();
        // The texts are copied and the folder is removed before anything is checked. A failing
        // check leaves the function at once and would otherwise leave the folder in the way of
        // later tests.
        const QStringList texts = responder.texts();
        if (trouble == "settings")
            QDir(settingsFile).removeRecursively();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].contains(message), qPrintable(texts[0]));
        QVERIFY(dlg.isVisible());
        QCOMPARE(child<QTabWidget>(&dlg, "tbsOptions")->currentIndex(), int(frmOptions::CompanyPage));
        QCOMPARE(child<QLineEdit>(&dlg, "txtCompanyName")->text(), name);
        // The whole table is compared, so this also covers the case where the database would have
        // taken the rename but the settings file could not: the row must still have the old name.
        QCOMPARE(systemRows(m_db), before); // neither renamed nor the phone stored
        QCOMPARE(m_session.companyName, Company);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Options - ") + Company);
        QCOMPARE(renamed.count(), 0);
        // In the settings case the file itself was deleted above, so there is no stored name left
        // to compare.
        if (trouble != "settings")
            QCOMPARE(optionSetting("Company Name"), Company);
    }

    void companyRowIsTheNamedOne_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id"); // 0: none
        QTest::addColumn<int>("invoice");
        QTest::addColumn<int>("credit");
        QTest::addColumn<int>("order");
        QTest::newRow("row 2, not row 1") << Company << 2 << 17 << 4 << 9;
        QTest::newRow("row 1 of its own") << "Other Co" << 1 << 50 << 60 << 70;
        QTest::newRow("apostrophe") << "O'Neil's" << 3 << 5 << 6 << 7;
        // Two rows share this name, with next invoices 100 and 200. The row with the lower ID
        // counts, so 100 is expected; its other two counters are at the table's default of 1.
        QTest::newRow("first of two rows of one name") << "Twice" << 4 << 100 << 1 << 1;
        QTest::newRow("no row") << "Nobody" << 0 << 0 << 0 << 0;
        QTest::newRow("case matters") << "other co" << 0 << 0 << 0 << 0;
    }
    void companyRowIsTheNamedOne()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(int, invoice);
        QFETCH(int, credit);
        QFETCH(int, order);
        // The order of these inserts gives the IDs the data table expects: Other Co 1, the
        // session's company 2, O'Neil's 3 and the two rows named Twice 4 and 5. A row added in
        // between would shift them.
        QVERIFY(exec(m_db, "INSERT INTO SYSTEMINFO (CompanyName, NEXTINVOICE, NEXTCREDIT, NEXTORDER) "
                           "VALUES ('Other Co', 50, 60, 70)"));
        insertCompanyRow();
        QVERIFY(exec(m_db, "INSERT INTO SYSTEMINFO (CompanyName, NEXTINVOICE, NEXTCREDIT, NEXTORDER) "
                           "VALUES ('O''Neil''s', 5, 6, 7)"));
        QVERIFY(exec(m_db, "INSERT INTO SYSTEMINFO (CompanyName, NEXTINVOICE) VALUES ('Twice', 100)"));
        QVERIFY(exec(m_db, "INSERT INTO SYSTEMINFO (CompanyName, NEXTINVOICE) VALUES ('Twice', 200)"));
        QSqlError error;
        const std::optional<qint64> found = CompanyRow::find(m_db, name, &error);
        // A name that is not in the table is no database error: the result is empty and the error
        // stays unset, so callers can tell the two apart.
        QVERIFY(!error.isValid());
        QCOMPARE(found.value_or(0), qint64(id));
        // The type picks the counter: 1 for invoices, -1 for credit notes and 0 for orders.
        const QList<QPair<int, int>> counters = {{1, invoice}, {-1, credit}, {0, order}};
        for (const auto &[type, expected] : counters) {
            const std::optional<qint32> next = CompanyRow::nextNumber(m_db, name, type, &error);
            QVERIFY(!error.isValid());
            QCOMPARE(next.has_value(), id != 0);
            QCOMPARE(next.value_or(0), expected);
        }
        QVERIFY(!CompanyRow::nextNumber(m_db, name, 2)); // no such type
        // ID 2 is the row of the session's company, and the dialog has to agree with the lookup
        // about it although another row comes before it.
        if (id == 2) {
            // The options dialog shows the same row.
            frmOptions dlg(m_session, nullptr);
            QCOMPARE(child<QLineEdit>(&dlg, "txtNextInvoice")->text(), QString::number(invoice));
        }
    }

    void counterIsStoredInTheCompanysRow()
    {
        QVERIFY(exec(m_db, "INSERT INTO SYSTEMINFO (CompanyName, NEXTINVOICE, NEXTCREDIT, NEXTORDER) "
                           "VALUES ('Other Co', 50, 60, 70)"));
        // Inserted second on purpose: with ID 2, a store that always went to row 1 would change
        // Other Co's counters and be caught below.
        insertCompanyRow();
        const qint64 id = CompanyRow::find(m_db, Company).value_or(0);
        QCOMPARE(id, qint64(2));
        QVERIFY(CompanyRow::storeNextNumber(m_db, id, 1, 18));
        QVERIFY(CompanyRow::storeNextNumber(m_db, id, 0, 10));
        QCOMPARE(CompanyRow::nextNumber(m_db, Company, 1).value_or(0), 18);
        // Invoice and order were stored, so the credit counter between them must still hold the 4
        // it was inserted with.
        QCOMPARE(CompanyRow::nextNumber(m_db, Company, -1).value_or(0), 4);
        QCOMPARE(CompanyRow::nextNumber(m_db, Company, 0).value_or(0), 10);
        QCOMPARE(CompanyRow::nextNumber(m_db, "Other Co", 1).value_or(0), 50); // row 1 untouched
        QCOMPARE(CompanyRow::nextNumber(m_db, "Other Co", 0).value_or(0), 70);
        // An update for an ID that does not exist changes no row, and that has to be reported as a
        // failure, not passed over as done.
        QVERIFY(!CompanyRow::storeNextNumber(m_db, 99, 1, 5)); // no such row
        QVERIFY(!CompanyRow::storeNextNumber(m_db, id, 3, 5)); // no such type
        QCOMPARE(CompanyRow::counterColumn(1), QStringLiteral("NEXTINVOICE"));
        QCOMPARE(CompanyRow::counterColumn(-1), QStringLiteral("NEXTCREDIT"));
        QCOMPARE(CompanyRow::counterColumn(0), QStringLiteral("NEXTORDER"));
        QCOMPARE(CompanyRow::counterColumn(7), QString());
    }

    // A counter that numbers nothing can be put right here, and only with a
    // number from 1 to 2,147,483,647; a usable one stays read-only.
    void unusableCounterIsPutRight_data()
    {
        QTest::addColumn<QString>("stored"); // SQL literal in NEXTCREDIT
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("open");
        QTest::newRow("usable") << "4" << "4" << false;
        // The largest 32-bit signed number is still usable, so its field stays read-only. One more
        // is refused when typed, as the loop in the test shows.
        QTest::newRow("the last number") << "2147483647" << "2147483647" << false;
        QTest::newRow("0") << "0" << "0" << true;
        QTest::newRow("negative") << "-5" << "-5" << true;
        QTest::newRow("empty") << "NULL" << "" << true;
        QTest::newRow("empty text") << "''" << "" << true;
        QTest::newRow("text") << "'abc'" << "abc" << true;
        // SQLite takes a number of this size, or text, into the same column, so the dialog has to
        // cope with reading it. The field shows it written out in digits.
        QTest::newRow("past 32 bits") << "1e10" << "10000000000" << true;
        QTest::newRow("fraction") << "2.5" << "2.5" << true;
    }

    void unusableCounterIsPutRight()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(bool, open);
        if (TestEnv::isServer() && (stored.startsWith(QLatin1Char('\'')) || stored.contains(QLatin1Char('.'))
                                    || stored == QLatin1String("1e10")))
            QSKIP("the server's INTEGER column holds no text, fraction or number past 32 bits");
        insertCompanyRow();
        // The value is placed in the statement as it is written, because the data table holds SQL
        // literals: NULL and the quoted texts could not be told apart as one bound string.
        QVERIFY(exec(m_db, QStringLiteral("UPDATE SYSTEMINFO SET NEXTCREDIT = %1").arg(stored)));
        const QList<QStringList> before = systemRows(m_db);
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        QLineEdit *credit = child<QLineEdit>(&dlg, "txtNextCredit");
        QCOMPARE(credit->text(), shown);
        QCOMPARE(credit->isReadOnly(), !open);
        // Each counter is judged by itself: the credit field may be open while the invoice
        // counter, a usable 17, stays closed.
        QVERIFY(child<QLineEdit>(&dlg, "txtNextInvoice")->isReadOnly());
        typeInto(child<QLineEdit>(&dlg, "txtPhone"), "021 555 0177");
        if (!open) {
            child<QPushButton>(&dlg, "cmdOK")->click();
            QCOMPARE(responder.count(), 0);
            QCOMPARE(column(m_db, "Phone").toString(), QStringLiteral("021 555 0177"));
            QCOMPARE(column(m_db, "NEXTCREDIT").toString(), shown);
            return;
        }
        // Left as it is, or typed out of range: refused, nothing stored.
        for (const QString &typed : {QString(), QStringLiteral("0"), QStringLiteral("2147483648"), QStringLiteral("7x")}) {
            if (!typed.isNull())
                typeInto(credit, typed);
            child<QPushButton>(&dlg, "cmdOK")->click();
            QVERIFY2(responder.texts().value(responder.count() - 1)
                         .startsWith("\"Next Credit Note:\" must be a whole number from 1 to 2,147,483,647"),
                     qPrintable(responder.texts().value(responder.count() - 1)));
            QVERIFY(dlg.isVisible());
            // The phone number typed earlier is held back too, as long as the counter is refused.
            QCOMPARE(systemRows(m_db), before);
        }
        typeInto(credit, "25");
        child<QPushButton>(&dlg, "cmdOK")->click();
        // The four refusals above gave one message each. The count staying at four shows that the
        // last OK went through without another.
        QCOMPARE(responder.count(), 4);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(column(m_db, "NEXTCREDIT"), QVariant(qlonglong(25)));
        QCOMPARE(column(m_db, "Phone").toString(), QStringLiteral("021 555 0177"));
    }

    void changedMeanwhileRefused()
    {
        insertCompanyRow();
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        typeInto(child<QLineEdit>(&dlg, "txtAddress2"), "Lower Upton");
        // The transaction window numbers an invoice meanwhile, and someone edits the phone.
        QSqlError err;
        // A second connection of its own plays the other user, so the change reaches the dialog
        // through the database alone.
        QSqlDatabase other = DataSource::openPrivateConnection(m_dir, &err);
        QVERIFY2(other.isOpen(), qPrintable(err.text()));
        // The counter and the phone are changed together because the dialog must treat them
        // differently afterwards: the phone is an entry it may write over, the counter is not.
        QVERIFY(exec(other, "UPDATE SYSTEMINFO SET NEXTINVOICE = 18, Phone = '021 555 0199'"));
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(responder.count(), 1);
        QVERIFY2(responder.texts()[0].contains("changed elsewhere"), qPrintable(responder.texts()[0]));
        QVERIFY(dlg.isVisible());
        QCOMPARE(child<QLineEdit>(&dlg, "txtAddress2")->text(), QStringLiteral("Lower Upton"));
        QCOMPARE(column(m_db, "Address2").toString(), QStringLiteral("Upton"));
        // The refused OK has already read the row again: the counter shows the new 18, while the
        // typed address was kept.
        QCOMPARE(child<QLineEdit>(&dlg, "txtNextInvoice")->text(), QStringLiteral("18"));
        // OK again stores the entries over the other change, but not the counter.
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(responder.count(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(column(m_db, "Address2").toString(), QStringLiteral("Lower Upton"));
        // The second OK writes what the dialog shows, so the phone goes back to 0101 and the other
        // user's 0199 is lost. The user was told of the change by the first message.
        QCOMPARE(column(m_db, "Phone").toString(), QStringLiteral("021 555 0101"));
        QCOMPARE(column(m_db, "NEXTINVOICE").toInt(), 18);
    }

    void removedMeanwhileStoredAnew()
    {
        insertCompanyRow();
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        typeInto(child<QLineEdit>(&dlg, "txtSponsor"), "J. Vale");
        // The row disappears while the dialog is open, so the first OK finds nothing to update. It
        // only reports that; a second OK is taken as the wish to store the entries as a new row.
        QVERIFY(exec(m_db, "DELETE FROM SYSTEMINFO"));
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(responder.count(), 1);
        QVERIFY2(responder.texts()[0].contains("removed elsewhere"), qPrintable(responder.texts()[0]));
        QVERIFY(dlg.isVisible());
        QVERIFY(systemRows(m_db).isEmpty());
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(systemRows(m_db).size(), 1);
        QCOMPARE(column(m_db, "SPONSOR").toString(), QStringLiteral("J. Vale"));
        // The new row takes over the next invoice number 17 that the dialog had read. Starting
        // again at 1 would number new invoices with numbers already used.
        QCOMPARE(column(m_db, "NEXTINVOICE").toInt(), 17);
    }

    void databaseRefusalKeepsDialogOpen()
    {
        insertCompanyRow();
        // The trigger makes the database itself refuse the update, with a text the user has to be
        // shown.
        QVERIFY(addRefusal("no_change", "BEFORE UPDATE", "details are frozen"));
        const QList<QStringList> before = systemRows(m_db);
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        typeInto(child<QLineEdit>(&dlg, "txtFacsimile"), "none");
        click(child<QCheckBox>(&dlg, "chkNewExplorer"));
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(responder.count(), 1);
        QVERIFY2(responder.texts()[0].contains("refused"), qPrintable(responder.texts()[0]));
        QVERIFY2(responder.texts()[0].contains("details are frozen"), qPrintable(responder.texts()[0]));
        QVERIFY(dlg.isVisible());
        QCOMPARE(systemRows(m_db), before);
        // The system box was clicked as well, but its setting waits for the database: a refused
        // row leaves the settings unwritten.
        QCOMPARE(optionSetting("Enable New Explorer"), QStringLiteral("<absent>"));
        QCOMPARE(child<QLineEdit>(&dlg, "txtFacsimile")->text(), QStringLiteral("none"));
        // With the trigger gone the same dialog can go on. The entries are still in the fields, so
        // pressing OK again stores the row and then the settings.
        QVERIFY(dropRefusal("no_change"));
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(column(m_db, "Facsimile").toString(), QStringLiteral("none"));
        QCOMPARE(optionSetting("Enable New Explorer"), QStringLiteral("0"));
    }

    void creationRefusedIsRetriedOnOk()
    {
        // The trigger is in place before the dialog is built, because it is the opening that tries
        // to create the row.
        QVERIFY(addRefusal("no_insert", "BEFORE INSERT", "read-only copy"));
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        QCOMPARE(responder.count(), 1);
        QVERIFY2(responder.texts()[0].contains("could not be created"), qPrintable(responder.texts()[0]));
        QVERIFY(systemRows(m_db).isEmpty());
        // The row that could not be created leaves the dialog dirty from the start. OK therefore
        // tries to store it even if the user changes nothing on the company pages.
        QVERIFY(dlg.isDirty());
        QVERIFY(dropRefusal("no_insert"));
        typeInto(child<QLineEdit>(&dlg, "txtSponsor"), "K. Oduya");
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(systemRows(m_db).size(), 1);
        QCOMPARE(column(m_db, "SPONSOR").toString(), QStringLiteral("K. Oduya"));
        QCOMPARE(column(m_db, "NEXTORDER").toInt(), 1);
    }

    void unreadableRowLeavesCompanyPagesOff()
    {
        // Without the table neither reading nor creating the row can work. The dialog still opens,
        // since the system and column settings do not depend on it.
        QVERIFY(exec(m_db, "DROP TABLE SYSTEMINFO"));
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        QCOMPARE(responder.count(), 1);
        QVERIFY2(responder.texts()[0].contains("could not be read"), qPrintable(responder.texts()[0]));
        auto *tabs = child<QTabWidget>(&dlg, "tbsOptions");
        for (int page : {int(frmOptions::CompanyPage), int(frmOptions::TaxPage), int(frmOptions::TransactionsPage)}) {
            tabs->setCurrentIndex(page);
            // Being on top normally enables a page. These three stay disabled even then, so that
            // nothing can be typed that could not be stored.
            QVERIFY(!tabs->widget(page)->isEnabled());
        }
        tabs->setCurrentIndex(frmOptions::SystemPage);
        QVERIFY(tabs->widget(frmOptions::SystemPage)->isEnabled());
        click(child<QCheckBox>(&dlg, "chkShowTips"));
        child<QPushButton>(&dlg, "cmdOK")->click();
        // The count is still the one from the opening: OK makes no attempt on the company's row
        // and gives no second message.
        QCOMPARE(responder.count(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(optionSetting("Show Tips at Startup"), QStringLiteral("0"));
    }

    // ---- System page ----

    void systemBoxesFromSettings_data()
    {
        QTest::addColumn<QString>("stored"); // null: absent
        QTest::addColumn<bool>("ticked");
        // A setting that was never written counts as ticked.
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("True") << "True" << true;
        QTest::newRow("False") << "False" << false;
    }
    void systemBoxesFromSettings()
    {
        QFETCH(QString, stored);
        QFETCH(bool, ticked);
        // The two lists run in step: the box at an index shows the setting at the same index.
        const QStringList names = {"Show Tips at Startup", "Enable Smart Wizards", "Enable New Explorer"};
        const QStringList boxes = {"chkShowTips", "chkSmartWizards", "chkNewExplorer"};
        for (int i = 0; i < 3; ++i) {
            // The settings are cleared in every round, because OK in the round before has written
            // all three of them.
            TestEnv::resetSettings();
            if (!stored.isNull())
                SettingsStore::write(SettingsStore::Options, names[i], stored);
            ModalResponder responder;
            frmOptions dlg(m_session, nullptr);
            for (int j = 0; j < 3; ++j)
                QCOMPARE(child<QCheckBox>(&dlg, boxes[j])->isChecked(), j == i ? ticked : true);
            // OK rewrites what it read in its own form: a stored "True" becomes "1" and "False"
            // becomes "0".
            child<QPushButton>(&dlg, "cmdOK")->click();
            for (int j = 0; j < 3; ++j)
                QCOMPARE(optionSetting(names[j]), (j == i ? ticked : true) ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }

    void ctrlTabWraps()
    {
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *tabs = child<QTabWidget>(&dlg, "tbsOptions");
        auto current = [&] { return tabs->currentIndex(); };
        // Each page change has to enable the new page and disable the one left, however the change
        // came about.
        auto onlyCurrentEnabled = [&] {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->widget(i)->isEnabled() != (i == tabs->currentIndex()))
                    return false;
            }
            return true;
        };
        QCOMPARE(current(), 0);
        // Going back from the first page wraps round to the last, Database. The key is sent to a
        // check box, so it also has to work while a control on the page has the focus.
        QTest::keyClick(child<QCheckBox>(&dlg, "chkShowTips"), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(current(), int(frmOptions::DatabasePage));
        QVERIFY(onlyCurrentEnabled());
        QTest::keyClick(&dlg, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(current(), int(frmOptions::TransactionsPage));
        QVERIFY(onlyCurrentEnabled());
        // From a field that has the focus.
        QLineEdit *sponsor = child<QLineEdit>(&dlg, "txtSponsor");
        sponsor->setFocus();
        // The field holds the focus but must not take the key for itself: the page changes from
        // Transactions to Database, and the field is still empty afterwards.
        QTest::keyClick(sponsor, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(current(), int(frmOptions::DatabasePage));
        QTest::keyClick(&dlg, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(current(), int(frmOptions::SystemPage));
        QVERIFY(onlyCurrentEnabled());
        QCOMPARE(sponsor->text(), QString());
        // Four steps forward from System pass Clients, Distributors and Products and end on
        // Company.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&dlg, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(current(), int(frmOptions::CompanyPage));
        QLineEdit *reg = child<QLineEdit>(&dlg, "txtCompanyReg");
        reg->setFocus();
        QTest::keyClick(reg, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(current(), int(frmOptions::TaxPage));
        // Going back must also work when the key arrives as a plain Tab with Shift held, not just
        // as the Backtab used above.
        QTest::keyClick(child<QLineEdit>(&dlg, "txtTaxRate"), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(current(), int(frmOptions::CompanyPage));
        QVERIFY(onlyCurrentEnabled());
        // A plain Tab still moves between fields and leaves the page alone.
        QTest::keyClick(reg, Qt::Key_Tab);
        QCOMPARE(current(), int(frmOptions::CompanyPage));
        QVERIFY(!dlg.isDirty());
    }

    // ---- Products page ----

    void productsPageCaptions()
    {
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        reveal(child<QComboBox>(&dlg, "cmbCategories"));
        for (int i = 1; i <= 14; ++i) {
            auto *chk = child<QCheckBox>(&dlg, QStringLiteral("chkColumn%1").arg(i));
            QCOMPARE(chk->text(), ProductColumns[i - 1]);
            // The first box is Code. It is always part of a list, so its tick cannot be changed
            // and the box is disabled; just its position can be. The Products page was brought to
            // the top before, or every box would read as disabled.
            QCOMPARE(chk->isEnabled(), i != 1);
            // Two characters are enough for the highest position, 99.
            QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("txtPosition%1").arg(i))->maxLength(), 2);
        }
        QVERIFY(!dlg.findChild<QCheckBox *>("chkColumn15"));
        // Two columns of seven: box 8 stands right of box 1, at the same height.
        auto *one = child<QCheckBox>(&dlg, "chkColumn1");
        auto *seven = child<QCheckBox>(&dlg, "chkColumn7");
        auto *eight = child<QCheckBox>(&dlg, "chkColumn8");
        QCOMPARE(eight->y(), one->y());
        QVERIFY(eight->x() > one->x());
        QVERIFY(seven->y() > one->y());
        QCOMPARE(seven->x(), one->x());
        auto *cmb = child<QComboBox>(&dlg, "cmbCategories");
        QStringList entries;
        for (int i = 0; i < cmb->count(); ++i)
            entries << cmb->itemText(i);
        // The categories are listed by description in alphabetical order, not by their ID.
        QCOMPARE(entries, QStringList({"Audio & Video", "Business Kits", "Catalogues", "Cosmetics & Fragrances",
                                       "Home Care", "Nutrition", "Personal Care", "Product Brochures",
                                       "Promotional Items", "Stationery & Forms", "Training Manuals"}));
        QCOMPARE(cmb->currentIndex(), 0);
        // The text follows the order of the boxes, so Code stands first although its position is
        // 2. Sorted by position the columns are Description, Code, SRP and DP.
        QCOMPARE(shownColumns(dlg), QStringLiteral("Code=2,Description=1,SRP=3,DP=4"));
        QCOMPARE(child<QPushButton>(&dlg, "cmdDefaults")->text(), QStringLiteral("Defaults"));
    }

    void categoryShowsColumnsInUse_data()
    {
        QTest::addColumn<QString>("listView");
        QTest::addColumn<QString>("setting"); // null: absent
        QTest::addColumn<QString>("shown");
        QTest::newRow("ACJ") << "ACJ" << QString() << "Code=1,Description=2,SRP=3";
        QTest::newRow("beyond the table skipped") << "AZC" << QString() << "Code=1,Description=2";
        QTest::newRow("repeat skipped") << "ACAC" << QString() << "Code=1,Description=2";
        // J and C get positions 1 and 2. Code is not among the letters but is always ticked, so it
        // appears with an empty position.
        QTest::newRow("no code") << "JC" << QString() << "Code=,Description=2,SRP=1";
        QTest::newRow("beyond the boxes") << "CAJMNLKO" << QString()
                                          << "Code=2,Description=1,SRP=3,BV=7,PV=6,DP=4,MP=5";
        // A setting of its own replaces the category's LISTVIEW completely: D comes first and A
        // second, and nothing of ACJ is left.
        QTest::newRow("setting wins") << "ACJ" << "DA" << "Code=2,CaseLot=1";
        QTest::newRow("empty setting is every column")
            << "ACJ" << ""
            << "Code=1,Category=2,Description=3,CaseLot=4,CSRP=5,CBV=6,CPV=7,CDP=8,CMP=9,SRP=10,BV=11,PV=12,DP=13,MP=14";
        QTest::newRow("no LISTVIEW") << QString() << QString()
                                     << "Code=1,Category=2,Description=3,CaseLot=4,CSRP=5,CBV=6,CPV=7,CDP=8,CMP=9,"
                                        "SRP=10,BV=11,PV=12,DP=13,MP=14";
    }
    void categoryShowsColumnsInUse()
    {
        QFETCH(QString, listView);
        QFETCH(QString, setting);
        QFETCH(QString, shown);
        setListView("AA", listView);
        // A null string in the data table writes no setting at all. The empty string is written,
        // and means every column.
        if (!setting.isNull())
            SettingsStore::write(SettingsStore::Columns, "AA", setting);
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        chooseCategory(dlg, "Personal Care");
        QCOMPARE(shownColumns(dlg), shown);
        // Choosing another category and back shows it afresh.
        chooseCategory(dlg, "Home Care");
        QCOMPARE(shownColumns(dlg), QStringLiteral("Code=2,Description=1,SRP=3,BV=7,PV=6,DP=4,MP=5"));
        chooseCategory(dlg, "Personal Care");
        QCOMPARE(shownColumns(dlg), shown);
        // Looking stores nothing.
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(responder.count(), 0);
        // Viewing a category and pressing OK must not create a setting, nor write an existing one
        // anew in another form.
        QCOMPARE(columnsSetting("AA"), setting.isNull() ? QStringLiteral("<absent>") : setting);
    }

    void okStoresColumnChoice_data()
    {
        QTest::addColumn<QString>("setting"); // AA's setting; null: absent (LISTVIEW "CAJMNLKO")
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("stored");
        // The unedited letters keep their positions from 3 on, and O, which has no box, stays
        // last.
        QTest::newRow("swap first two") << QString() << QStringList{"Code=1", "Description=2"} << "ACJMNLKO";
        QTest::newRow("clear one") << QString() << QStringList{"SRP-"} << "CAMNLKO";
        QTest::newRow("tick one without position") << QString() << QStringList{"CaseLot+"} << "CAJMNLKDO";
        // Both Description and CaseLot now have position 1. The tie goes to the lower box, so C
        // stands before D, and Code follows with its 2.
        QTest::newRow("tie goes by box order") << QString() << QStringList{"CaseLot+1"} << "CDAJMNLKO";
        // The numbers need not be without gaps. 99 simply sorts behind the others that have a box,
        // but still before O, which is added after them.
        QTest::newRow("move to the end") << QString() << QStringList{"Description=99"} << "AJMNLKCO";
        QTest::newRow("cleared position goes after") << QString() << QStringList{"Code="} << "CJMNLKAO";
        // The stored JA is the base, not the LISTVIEW, so no O is added at the end. Code at 1, SRP
        // at 2 and CMP at 3 give A, J, I.
        QTest::newRow("from a setting") << "JA" << QStringList{"CMP+3", "Code=1", "SRP=2"} << "AJI";
        // R and Q have no box and are kept in their order behind the two that have one, although R
        // stood between them before.
        QTest::newRow("setting beyond the boxes kept") << "ARJQ" << QStringList{"SRP=1", "Code=2"} << "JARQ";
        // The columns end up as they were, but the category was edited, so its letters are stored.
        // A category that was only viewed gets no setting.
        QTest::newRow("tick and clear again") << QString() << QStringList{"CBV+", "CBV-"} << "CAJMNLKO";
    }
    void okStoresColumnChoice()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, edits);
        QFETCH(QString, stored);
        if (!setting.isNull())
            SettingsStore::write(SettingsStore::Columns, "AA", setting);
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        chooseCategory(dlg, "Personal Care");
        applyEdits(dlg, edits);
        QVERIFY(!dlg.isDirty());
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(responder.count(), 0);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(columnsSetting("AA"), stored);
        QCOMPARE(columnsSetting("AB"), QStringLiteral("<absent>"));
    }

    void editsKeptPerCategory()
    {
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        chooseCategory(dlg, "Personal Care");
        applyEdits(dlg, {"SRP-"});
        chooseCategory(dlg, "Catalogues");
        applyEdits(dlg, {"CaseLot+", "Code=1", "Description=2"});
        chooseCategory(dlg, "Nutrition");
        chooseCategory(dlg, "Personal Care");
        // The edit made before looking at two other categories is still there. The cleared SRP
        // leaves a gap at position 3, and the other numbers are not moved up.
        QCOMPARE(shownColumns(dlg), QStringLiteral("Code=2,Description=1,BV=7,PV=6,DP=4,MP=5"));
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(responder.count(), 0);
        QCOMPARE(columnsSetting("AA"), QStringLiteral("CAMNLKO"));
        // Code was typed as 1 and Description as 2, J and M keep 3 and 4, D is unnumbered and
        // follows, and O is taken over from beyond the boxes.
        QCOMPARE(columnsSetting("BB"), QStringLiteral("ACJMDO"));
        QCOMPARE(columnsSetting("AC"), QStringLiteral("<absent>"));
        // BE is the category shown when the dialog opens. Having been on the page without an edit
        // does not store it either.
        QCOMPARE(columnsSetting("BE"), QStringLiteral("<absent>"));
    }

    void badPositionRefused_data()
    {
        QTest::addColumn<QString>("position");
        QTest::newRow("zero") << "0";
        QTest::newRow("letters") << "x1";
        QTest::newRow("negative") << "-3";
    }
    void badPositionRefused()
    {
        QFETCH(QString, position);
        insertCompanyRow();
        const QList<QStringList> before = systemRows(m_db);
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        chooseCategory(dlg, "Home Care");
        applyEdits(dlg, {"MP=" + position});
        // Leaving the category with the bad position is allowed; the check waits for OK. By then
        // another category is shown, so the dialog has to find its way back to the one at fault.
        chooseCategory(dlg, "Nutrition");
        typeInto(child<QLineEdit>(&dlg, "txtPhone"), "021 555 0177");
        click(child<QCheckBox>(&dlg, "chkShowTips"));
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(responder.count(), 1);
        QCOMPARE(responder.texts()[0], QStringLiteral("The position of the column \"MP\" must be a whole number from 1 to 99."));
        QVERIFY(dlg.isVisible());
        // The page shows the category and the box in question.
        QCOMPARE(child<QTabWidget>(&dlg, "tbsOptions")->currentIndex(), int(frmOptions::ProductsPage));
        QCOMPARE(child<QComboBox>(&dlg, "cmbCategories")->currentText(), QStringLiteral("Home Care"));
        QCOMPARE(positionBox(dlg, "MP")->text(), position);
        QCOMPARE(columnsSetting("AB"), QStringLiteral("<absent>"));
        QCOMPARE(optionSetting("Show Tips at Startup"), QStringLiteral("<absent>"));
        // The phone number and the system box were changed after the bad position, and neither may
        // be stored while it stands.
        QCOMPARE(systemRows(m_db), before);
        typeInto(positionBox(dlg, "MP"), "1");
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // MP and Description share position 1, and the lower box goes first, so C stands before N.
        // A, J, M, L and K follow by their old numbers, then O.
        QCOMPARE(columnsSetting("AB"), QStringLiteral("CNAJMLKO"));
        QCOMPARE(column(m_db, "Phone").toString(), QStringLiteral("021 555 0177"));
    }

    void defaultsRestoresListView_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK stores") << true;
        QTest::newRow("Cancel stores nothing") << false;
    }
    void defaultsRestoresListView()
    {
        QFETCH(bool, ok);
        SettingsStore::write(SettingsStore::Columns, "AA", QStringLiteral("AD"));
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        chooseCategory(dlg, "Personal Care");
        QCOMPARE(shownColumns(dlg), QStringLiteral("Code=1,CaseLot=2"));
        // The button only changes what the page shows, from the stored AD back to the category's
        // LISTVIEW. The setting itself is untouched until OK, so Cancel leaves AD in place.
        child<QPushButton>(&dlg, "cmdDefaults")->click();
        QCOMPARE(shownColumns(dlg), QStringLiteral("Code=2,Description=1,SRP=3,BV=7,PV=6,DP=4,MP=5"));
        child<QPushButton>(&dlg, ok ? "cmdOK" : "cmdCancel")->click();
        QCOMPARE(responder.count(), 0);
        QCOMPARE(columnsSetting("AA"), ok ? QStringLiteral("CAJMNLKO") : QStringLiteral("AD"));
    }

    // ---- Database page ----

    // The Database page's cases start from the entry a seat on the file has;
    // against a server the fixture's entry is replaced by it, while the
    // connection already open stays on the server.
    bool startOnFileEntry() const { return !TestEnv::isServer() || ServerEntry::writeFile(m_dir); }
    QStringList fileLines() const
    {
        // The section expected for the database file beside the program, in the order it is
        // written, with the path in the platform's own form of separators.
        return {"Driver=SQLite3", "Description=Mercanta Distribution Database",
                "Database=" + QDir::toNativeSeparators(DataSource::databasePath(m_dir))};
    }
    static QList<QWidget *> serverControls(frmOptions &dlg)
    {
        QList<QWidget *> controls;
        // The four fields, their labels and the Test button are switched as one group by the
        // choice of the server. The two radio buttons are not part of it.
        for (const char *name : {"txtServerHost", "txtServerPort", "txtServerDatabase", "txtServerUser",
                                 "lblServerHost", "lblServerPort", "lblServerDatabase", "lblServerUser",
                                 "cmdTestServer"})
            controls << child<QWidget>(&dlg, name);
        return controls;
    }
    static void typeServer(frmOptions &dlg, const QString &host, const QString &port, const QString &database,
                           const QString &user)
    {
        // The server has to be chosen first: its fields are disabled while the file is chosen and
        // would not take the keys.
        click(child<QRadioButton>(&dlg, "radDatabaseServer"));
        typeInto(child<QLineEdit>(&dlg, "txtServerHost"), host);
        typeInto(child<QLineEdit>(&dlg, "txtServerPort"), port);
        typeInto(child<QLineEdit>(&dlg, "txtServerDatabase"), database);
        typeInto(child<QLineEdit>(&dlg, "txtServerUser"), user);
    }

    void databasePageLayout()
    {
        QVERIFY(startOnFileEntry());
        QCOMPARE(odbcEntry().value(0), QStringLiteral("Driver=SQLite3"));
        frmOptions dlg(m_session, nullptr);
        auto *file = child<QRadioButton>(&dlg, "radDatabaseFile");
        auto *server = child<QRadioButton>(&dlg, "radDatabaseServer");
        QCOMPARE(file->text(), QStringLiteral("&This computer (the file beside the program)"));
        QCOMPARE(server->text(), QStringLiteral("A &PostgreSQL server"));
        QVERIFY(file->isChecked() && !server->isChecked());
        const std::pair<const char *, const char *> fields[] = {
            {"ServerHost", "&Host:"}, {"ServerPort", "Po&rt:"}, {"ServerDatabase", "&Database:"}, {"ServerUser", "&User:"}};
        for (const auto &[field, caption] : fields) {
            auto *label = child<QLabel>(&dlg, QStringLiteral("lbl") + field);
            QCOMPARE(label->text(), QString::fromLatin1(caption));
            // The buddy is what makes the Alt key in a label's caption move the focus to its
            // field, which keyboardOnly() relies on.
            QCOMPARE(label->buddy(), child<QLineEdit>(&dlg, QStringLiteral("txt") + field));
        }
        QCOMPARE(child<QLineEdit>(&dlg, "txtServerPort")->text(), QStringLiteral("5432"));
        auto *test = child<QPushButton>(&dlg, "cmdTestServer");
        QCOMPARE(test->text(), QStringLiteral("T&est"));
        // Enter in one of the fields must press OK and not Test, so this button must not become
        // the default one.
        QVERIFY(!test->autoDefault() && !test->isDefault());
        const QString password = child<QLabel>(&dlg, "lblServerPassword")->text();
        QVERIFY2(password.contains(".pgpass") && password.contains("PGPASSFILE") && password.contains("never stores"),
                 qPrintable(password));
        // The dialog is never shown in this test, so isVisible() would be false for any control.
        // isHidden() tells whether the label itself was hidden.
        QVERIFY(child<QLabel>(&dlg, "lblServerEntry")->isHidden());

        // The server's fields only while the server is chosen.
        for (QWidget *w : serverControls(dlg))
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        click(server);
        for (QWidget *w : serverControls(dlg))
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        click(file);
        for (QWidget *w : serverControls(dlg))
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(!dlg.isDirty());
    }

    void databaseChoiceStored_data()
    {
        QTest::addColumn<bool>("startOnServer");
        QTest::addColumn<QString>("choose"); // "server", "file" or "" (nothing changed)
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("entry");  // "server" or "file" afterwards
        QTest::newRow("file to server, OK") << false << "server" << true << "server";
        QTest::newRow("file to server, Cancel") << false << "server" << false << "file";
        QTest::newRow("server to file, OK") << true << "file" << true << "file";
        QTest::newRow("server to file, Cancel") << true << "file" << false << "server";
        QTest::newRow("file kept, OK") << false << "" << true << "file";
        QTest::newRow("server kept, OK") << true << "" << true << "server";
    }
    void databaseChoiceStored()
    {
        QFETCH(bool, startOnServer);
        QFETCH(QString, choose);
        QFETCH(bool, ok);
        QFETCH(QString, entry);
        ServerSeat seat;
        seat.host = QStringLiteral("db.ledgrove.example");
        seat.port = QStringLiteral("6543");
        seat.database = QStringLiteral("shop");
        seat.user = QStringLiteral("anna");
        // The entry for the file is written first in each case, so that the tests begin the same
        // way when they run against a server. The server's entry then replaces it where the case
        // asks for that.
        QVERIFY(startOnFileEntry());
        if (startOnServer)
            QVERIFY(ServerEntry::writeServer(seat));
        const QByteArray before = odbcFile();
        const QStringList linesBefore = odbcEntry();
        ModalResponder responder;
        {
            frmOptions dlg(m_session, nullptr);
            QCOMPARE(child<QRadioButton>(&dlg, "radDatabaseServer")->isChecked(), startOnServer);
            if (startOnServer) {
                QCOMPARE(child<QLineEdit>(&dlg, "txtServerHost")->text(), seat.host);
                QCOMPARE(child<QLineEdit>(&dlg, "txtServerPort")->text(), seat.port);
                QCOMPARE(child<QLineEdit>(&dlg, "txtServerDatabase")->text(), seat.database);
                QCOMPARE(child<QLineEdit>(&dlg, "txtServerUser")->text(), seat.user);
            }
            if (choose == QLatin1String("server"))
                typeServer(dlg, seat.host, seat.port, seat.database, seat.user);
            else if (choose == QLatin1String("file"))
                click(child<QRadioButton>(&dlg, "radDatabaseFile"));
            QVERIFY(!dlg.isDirty()); // the company's row is not touched
            child<QPushButton>(&dlg, ok ? "cmdOK" : "cmdCancel")->click();
            QCOMPARE(dlg.result(), int(ok ? QDialog::Accepted : QDialog::Rejected));
        }
        // The entry counts as changed only with a real choice and OK together. Cancel, or OK with
        // the choice left as it was, must leave the file alone.
        const bool changed = ok && !choose.isEmpty();
        QCOMPARE(odbcEntry(), !changed                          ? linesBefore
                              : entry == QLatin1String("server") ? ServerLines
                                                                 : fileLines());
        QCOMPARE(odbcEntry().value(0), entry == QLatin1String("server") ? ServerLines.value(0)
                                                                        : QStringLiteral("Driver=SQLite3"));
        // The bytes are compared here because writing the same entry again could still alter
        // spacing or order in a file the user keeps by hand.
        if (!changed)
            QCOMPARE(odbcFile(), before);
        // The message that the choice takes effect at the next start appears once after a change
        // and not otherwise. The connection in use stays as it is until then.
        QCOMPARE(responder.count(), changed ? 1 : 0);
        if (changed) {
            QVERIFY2(responder.texts().value(0).endsWith("takes effect the next time Mercanta starts."),
                     qPrintable(responder.texts().value(0)));
            QCOMPARE(responder.texts().value(0), ServerEntry::changedMessage(entry == QLatin1String("server")
                                                                                 ? ServerEntry::Kind::Server
                                                                                 : ServerEntry::Kind::File,
                                                                             seat));
        }
        // The entry never holds a password, whichever way the choice went.
        QVERIFY(!odbcFile().contains("Password"));
    }

    void handEditedEntryShownAndKept()
    {
        // An entry as someone might write it by hand: the driver is given as a library's path, the
        // server as a socket folder with a blank in its name, and there is a key the dialog has no
        // field for. It still has to be recognised as a server entry.
        const QByteArray edited = "[mdbMercanta]\n"
                                  "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n"
                                  "Servername=/srv/pg sockets\n"
                                  "Port=6544\n"
                                  "Database=shop\n"
                                  "Username=anna\n"
                                  "SSLmode=disable\n";
        QVERIFY(TestEnv::writeOdbcIni(edited));
        ModalResponder responder;
        {
            frmOptions dlg(m_session, nullptr);
            QVERIFY(child<QRadioButton>(&dlg, "radDatabaseServer")->isChecked());
            QCOMPARE(child<QLineEdit>(&dlg, "txtServerHost")->text(), QStringLiteral("/srv/pg sockets"));
            QCOMPARE(child<QLineEdit>(&dlg, "txtServerPort")->text(), QStringLiteral("6544"));
            QCOMPARE(child<QLineEdit>(&dlg, "txtServerDatabase")->text(), QStringLiteral("shop"));
            QCOMPARE(child<QLineEdit>(&dlg, "txtServerUser")->text(), QStringLiteral("anna"));
            auto *note = child<QLabel>(&dlg, "lblServerEntry");
            QVERIFY(!note->isHidden());
            QVERIFY2(note->text().contains("psqlodbcw.so") && note->text().contains("SSLmode")
                         && note->text().contains("keeps that as it is"),
                     qPrintable(note->text()));
            reveal(note);
            for (QWidget *w : serverControls(dlg))
                QVERIFY(w->isEnabled());
            child<QPushButton>(&dlg, "cmdOK")->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // OK without a change must not rewrite the file: not one byte may differ, and no message
        // appears.
        QCOMPARE(odbcFile(), edited);
        QCOMPARE(responder.count(), 0);

        // A changed user only changes that key.
        {
            frmOptions dlg(m_session, nullptr);
            typeInto(child<QLineEdit>(&dlg, "txtServerUser"), "ben");
            child<QPushButton>(&dlg, "cmdOK")->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // The driver's path and the SSLmode line are still as the user wrote them, in the same
        // order. Only the user's line has a new value.
        QCOMPARE(odbcEntry(), QStringList({"Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so",
                                           "Servername=/srv/pg sockets", "Port=6544", "Database=shop",
                                           "Username=ben", "SSLmode=disable"}));
        QCOMPARE(responder.count(), 1);
    }

    void serverChoiceRefused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("says");
        QTest::newRow("no host") << "" << "5432" << "shop" << "anna" << "txtServerHost" << "enter the server";
        QTest::newRow("no user") << "db.example" << "5432" << "shop" << "" << "txtServerUser" << "enter the user";
        QTest::newRow("port text") << "db.example" << "x1" << "shop" << "anna" << "txtServerPort"
                                   << "\"x1\" is not a port number";
        // A semicolon separates the parts of an ODBC connection string, so this database name
        // would bring in a second Username behind it. It has to be refused, not passed on.
        QTest::newRow("semicolon") << "db.example" << "5432" << "shop;Username=postgres" << "anna"
                                   << "txtServerDatabase" << "holds a character";
    }
    void serverChoiceRefused()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, focus);
        QFETCH(QString, says);
        insertCompanyRow();
        const QByteArray before = odbcFile();
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        typeServer(dlg, host, port, database, user);
        typeInto(child<QLineEdit>(&dlg, "txtPhone"), "021 555 0199");
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(responder.count(), 1);
        QVERIFY2(responder.texts().value(0).contains(says), qPrintable(responder.texts().value(0)));
        QVERIFY(dlg.isVisible()); // still open, nothing stored
        QCOMPARE(child<QTabWidget>(&dlg, "tbsOptions")->currentIndex(), int(frmOptions::DatabasePage));
        // The focus goes to the field that was refused, so the user can correct it at once.
        QCOMPARE(dlg.focusWidget(), child<QWidget>(&dlg, focus));
        QCOMPARE(odbcFile(), before);
        // The phone was typed on another page. The server's values are checked before the
        // company's row is stored, so a refusal holds that row back too.
        QCOMPARE(column(m_db, "Phone").toString(), QStringLiteral("021 555 0101"));
    }

    void entryNotWritableKeepsDialogOpen()
    {
        TestEnv::resetOdbcIni();
        // The file is removed first, since a folder can be made only where no file of that name
        // is. Opening the entry for writing must then fail.
        QVERIFY(QDir().mkpath(TestEnv::odbcIniPath())); // a folder where the file should be
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        typeServer(dlg, "db.ledgrove.example", "6543", "shop", "anna");
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(responder.count(), 1);
        QVERIFY2(responder.texts().value(0).contains("It is a folder, not a file."),
                 qPrintable(responder.texts().value(0)));
        QCOMPARE(dlg.result(), 0); // still open: the choice can be made again
        QCOMPARE(child<QTabWidget>(&dlg, "tbsOptions")->currentIndex(), int(frmOptions::DatabasePage));
        // This takes the folder away again. The server's values are still in the dialog, so the
        // second OK writes them without any retyping.
        TestEnv::resetOdbcIni();
        child<QPushButton>(&dlg, "cmdOK")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(odbcEntry(), ServerLines);
    }

    void keyboardOnly()
    {
        QVERIFY(startOnFileEntry());
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // One step back from the first page wraps round to Database, the last one, so the page is
        // reached without the mouse.
        QTest::keyClick(&dlg, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(child<QTabWidget>(&dlg, "tbsOptions")->currentIndex(), int(frmOptions::DatabasePage));
        // The focus moves with almost every key below, so it is asked for anew each time and not
        // kept in a variable.
        auto focused = [] { return QApplication::focusWidget(); };
        QTest::keyClick(focused(), Qt::Key_P, Qt::AltModifier);
        // The Alt key presses the button with an animation that ends a moment later, so the state
        // is polled until it is set.
        QTRY_VERIFY(child<QRadioButton>(&dlg, "radDatabaseServer")->isChecked()); // an animated click
        QTest::keyClick(focused(), Qt::Key_H, Qt::AltModifier);
        QCOMPARE(focused(), child<QWidget>(&dlg, "txtServerHost"));
        QTest::keyClicks(focused(), "db.ledgrove.example");
        // Tab walks the fields in order, on to Test.
        const char *order[] = {"txtServerPort", "txtServerDatabase", "txtServerUser", "cmdTestServer"};
        for (const char *name : order) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QCOMPARE(focused()->objectName(), QString::fromLatin1(name));
        }
        QTest::keyClick(focused(), Qt::Key_R, Qt::AltModifier);
        QCOMPARE(focused(), child<QWidget>(&dlg, "txtServerPort"));
        // The port field already holds a number. Selecting it first makes the typed digits replace
        // it and not follow it.
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), "6543");
        QTest::keyClick(focused(), Qt::Key_D, Qt::AltModifier);
        QTest::keyClicks(focused(), "shop");
        QTest::keyClick(focused(), Qt::Key_U, Qt::AltModifier);
        QTest::keyClicks(focused(), "anna");
        ModalResponder responder;
        // The focus is in the user field, and Return there presses the dialog's default button,
        // OK. The responder is made before it because the stored choice brings up a message.
        QTest::keyClick(focused(), Qt::Key_Return); // OK
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(responder.count(), 1);
        QCOMPARE(odbcEntry(), ServerLines);
    }

    void testButton_data()
    {
        QTest::addColumn<QString>("where"); // "server", "none" (a folder without one), "bad"
        QTest::addColumn<QString>("says");
        QTest::newRow("a real server") << "server" << "The server answered: PostgreSQL";
        QTest::newRow("no server there") << "none" << "did not answer, so the database \"shop\" cannot be reached";
        QTest::newRow("a value it cannot pass") << "bad" << "holds a character";
    }
    void testButton()
    {
        QFETCH(QString, where);
        QFETCH(QString, says);
        // The host is given as a folder, which PostgreSQL's client library takes as the place of
        // the server's socket. The folder is empty, so nothing can answer there and no network is
        // needed.
        QString host = TestEnv::rootDir() + QStringLiteral("/no-server");
        QDir().mkpath(host);
        QString database = QStringLiteral("shop");
        if (where == QLatin1String("server")) {
            const QString cluster = TestEnv::rootDir() + QStringLiteral("/pg");
            QProcess p;
            p.start(QStringLiteral(MERCANTA_SOURCE_DIR "/tests/support/pgcluster"), {"start", cluster});
            QVERIFY(p.waitForFinished(120000));
            // The script's exit code 2 is taken as no server being installed, and the test is
            // skipped then. Any other code but 0 is a failure.
            if (p.exitCode() == 2)
                QSKIP("no PostgreSQL server installed on this machine");
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
            // The folder is remembered only once the server runs, and before the checks that
            // follow. If one of them fails, cleanupTestCase() still stops the server.
            m_cluster = cluster;
            host = QFileInfo(cluster + QStringLiteral("/run")).canonicalFilePath();
            // A new PostgreSQL cluster comes with a database of this name, so there is no need to
            // create one.
            database = QStringLiteral("postgres");
        } else if (where == QLatin1String("bad")) {
            database = QStringLiteral("shop;Username=postgres");
        }
        const QByteArray before = odbcFile();
        ModalResponder responder;
        frmOptions dlg(m_session, nullptr);
        typeServer(dlg, host, "5432", database, "mercanta");
        click(child<QPushButton>(&dlg, "cmdTestServer"));
        QCOMPARE(responder.count(), 1);
        QVERIFY2(responder.texts().value(0).contains(says), qPrintable(responder.texts().value(0)));
        QCOMPARE(dlg.result(), 0);     // the dialog goes on
        QCOMPARE(odbcFile(), before); // testing writes nothing
    }

    void helpOpensDatabaseTopic()
    {
        // The help book has to lie in the program folder of this test, which is new and has none,
        // before F1 can show a topic.
        QVERIFY(test::copyHelpBook(m_dir));
        frmOptions dlg(m_session, nullptr);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *file = child<QRadioButton>(&dlg, "radDatabaseFile");
        reveal(file);
        // The topic depends on where the focus is: F1 on a control of the Database page has to
        // open that page's topic. The page is brought to the top first so that the button can take
        // the focus.
        file->setFocus();
        QTest::keyClick(file, Qt::Key_F1);
        auto *help = dlg.findChild<frmHelp *>();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->currentTopic(), QString::fromLatin1(HelpTopic::ServerSeat));
        help->close();
    }

    void cleanupTestCase()
    {
        // The folder is empty if the server test was skipped or left out, and nothing was started
        // then. This runs once after the last test, so the server is stopped even if a test in
        // between failed.
        if (m_cluster.isEmpty())
            return;
        QProcess p;
        p.start(QStringLiteral(MERCANTA_SOURCE_DIR "/tests/support/pgcluster"), {"stop", m_cluster});
        p.waitForFinished(60000);
    }
};

MERCANTA_TEST_MAIN(tst_Options)
#include "tst_options.moc"
