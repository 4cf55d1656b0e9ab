// List column widths: readable from the start in the desktop font, and the
// widths the user drags kept per category with the column order.

#include "common/settings.h"
#include "common/storedcolumns.h"
#include "data/catalogue.h"
#include "editors/optionscolumns.h"
#include "explorer/itemlisting.h"
#include "explorer/listcolumns.h"
#include "support/explorerharness.h"

#include <QHeaderView>

using namespace mercanta;
using namespace mercanta::test;

// Lets CellKind serve as a test data column in usualWidestValues.
Q_DECLARE_METATYPE(mercanta::CellKind)

using Widths = QHash<QChar, int>;

// Stored widths and header pixels differ by a factor of 15: a column dragged to 150 pixels is
// stored as 2250. A stored string holds the column letters in display order, a letter being
// followed by its width if the user has set one, and is written when the category is left.
class tst_ColumnWidths : public QObject
{
    Q_OBJECT

    Session m_session;

    static QTreeView *details(frmExplorer &w) { return w.findChild<QTreeView *>(QStringLiteral("lsvExplorerDetails")); }

    // Every column at least as wide as its header asks and as the cells
    // shown ask (the view's own measure of what is not cut off).
    static void everyColumnFits(frmExplorer &w, const char *where)
    {
        // A QVERIFY2 that fails in here returns from this helper alone. The calling test is marked
        // as failed but runs on.
        QTreeView *view = details(w);
        QHeaderView *h = view->header();
        // Without columns the loop below would pass with nothing checked.
        QVERIFY2(h->count() > 0, where);
        for (int c = 0; c < h->count(); ++c) {
            const QString name = w.itemModel()->headerData(c, Qt::Horizontal).toString();
            const QString what = QStringLiteral("%1: column %2 \"%3\"").arg(QLatin1String(where)).arg(c).arg(name);
            QVERIFY2(h->sectionSize(c) >= h->sectionSizeHint(c), qPrintable(what + QStringLiteral(" header")));
            // sizeHintForColumn is protected in QTreeView but public in QAbstractItemView, hence
            // the cast. The call is virtual, so the tree's own measure is still used.
            QVERIFY2(h->sectionSize(c) >= static_cast<QAbstractItemView *>(view)->sizeHintForColumn(c), qPrintable(what + QStringLiteral(" values")));
        }
    }

private slots:
    // Fixed because the widest values and the shown cells depend on the separators and date form
    // of the locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // A new session for each test and data row, so stored rows and products do not carry over.
    void init() { QVERIFY(openSandboxSession(m_session)); }
    void cleanup() { DataSource::closeAll(); }

    // ---- The stored form

    void storedColumns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<Widths>("widths");
        QTest::addColumn<QString>("written");
        // Letters alone are a valid string: no widths are set and the text is written back
        // unchanged.
        QTest::newRow("as earlier versions stored it") << "CAJMNLKO" << "CAJMNLKO" << Widths{} << "CAJMNLKO";
        QTest::newRow("empty: every column") << "" << "" << Widths{} << "";
        // Digits belong to the letter before them: C has 2250, J has 1200, and A, M and N have
        // none.
        QTest::newRow("some widths") << "C2250AJ1200MN" << "CAJMN" << Widths{{'C', 2250}, {'J', 1200}}
                                     << "C2250AJ1200MN";
        QTest::newRow("last letter with width") << "AC900" << "AC" << Widths{{'C', 900}} << "AC900";
        // A refused width is dropped but its letter stays, so C0A is written back as CA.
        QTest::newRow("zero is no width") << "C0A" << "CA" << Widths{} << "CA";
        QTest::newRow("beyond any screen") << "C99999999A" << "CA" << Widths{} << "CA";
        // With no letter before them these digits have no column to belong to, and they are
        // skipped.
        QTest::newRow("digits before any letter") << "12CA" << "CA" << Widths{} << "CA";
    }
    void storedColumns()
    {
        QFETCH(QString, text);
        QFETCH(QString, letters);
        // The alias is needed inside the macro: the comma in QHash<QChar, int> would be read as
        // separating two macro arguments.
        QFETCH(Widths, widths);
        QFETCH(QString, written);
        const StoredColumns s = StoredColumns::parse(text);
        QCOMPARE(s.letters, letters);
        QCOMPARE(s.widths, widths);
        QCOMPARE(s.text(), written);
    }

    void aNewChoiceKeepsTheWidthsOfColumnsThatStay()
    {
        const StoredColumns s = StoredColumns::parse(QStringLiteral("C2250AJ1200"));
        // The new letters give the order and the old string gives the widths: J brings 1200, C
        // brings 2250, M is new and has none, and A is dropped.
        QCOMPARE(s.withLetters(QStringLiteral("JCM")).text(), QStringLiteral("J1200C2250M"));
        // A had no width before and M is new. The widths of C and J leave together with their
        // columns.
        QCOMPARE(s.withLetters(QStringLiteral("AM")).text(), QStringLiteral("AM"));
    }

    void theOptionsDialogKeepsTheWidthsOfColumnsThatStay()
    {
        // Both C and J start with a width, so the test can tell a kept width from one that goes
        // with its column.
        settings::Columns.write(QStringLiteral("AA"), QStringLiteral("C2250AJ1200MNLKO"));
        QStringList names;
        for (const ColumnInfo &c : Catalogue::columns(m_session.db(), QStringLiteral("Products")))
            names.append(c.name);
        CategoryColumns columns(m_session.db(), names);
        QVERIFY(columns.loadCategories());
        // The dialog's columns are addressed by position in the category list, so the position of
        // AA has to be found first.
        int aa = -1;
        for (int i = 0; i < columns.categories().size(); ++i) {
            if (columns.categories().at(i).id == QLatin1String("AA"))
                aa = i;
        }
        QVERIFY(aa >= 0);
        QList<ColumnBox> boxes = columns.show(aa);
        // The boxes show the letters in use, without the widths.
        QCOMPARE(boxes, columns.choice().boxesFor(QStringLiteral("CAJMNLKO")));
        // The boxes follow the order of the table's columns, so the place of a name in names is
        // also the place of its box.
        const int srp = int(names.indexOf(QStringLiteral("SRP")));
        QVERIFY(boxes.at(srp).ticked);
        boxes[srp].ticked = false; // "SRP" (J) no longer listed
        boxes[srp].position.clear();
        columns.edit(aa, boxes);
        const std::optional<QString> letters = columns.composed(aa);
        QVERIFY(letters && !letters->contains(QLatin1Char('J')) && letters->contains(QLatin1Char('C')));
        QVERIFY(columns.store());
        // The composed letters carry no widths. The one for C is put back right after its letter,
        // as in CAM becoming C2250AM, while the 1200 of J must be gone.
        QString expected = *letters;
        expected.insert(expected.indexOf(QLatin1Char('C')) + 1, QStringLiteral("2250"));
        QCOMPARE(settings::Columns.read(QStringLiteral("AA")), std::optional(expected));
    }

    void usualWidestValues_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<CellKind>("kind");
        QTest::addColumn<QString>("widest");
        // Wide enough for five digits before the decimal point, with separators as the US locale
        // writes them.
        QTest::newRow("money") << "SRP" << CellKind::Money << "99,999.99";
        // Code has the kind Plain, as does Company below, yet only Code gets a sample number. The
        // header text makes the difference.
        QTest::newRow("code") << "Code" << CellKind::Plain << "99999";
        QTest::newRow("number") << "OnHand" << CellKind::Number << "99999";
        // Month and day have two digits each, so shorter dates fit as well.
        QTest::newRow("date") << "TrxDate" << CellKind::Date << "12/28/00";
        // Text has no usual widest value, so an empty string is returned.
        QTest::newRow("text") << "Description" << CellKind::Text << "";
        QTest::newRow("item text") << "Company" << CellKind::Plain << "";
    }
    void usualWidestValues()
    {
        QFETCH(QString, header);
        QFETCH(CellKind, kind);
        QFETCH(QString, widest);
        ListColumn c;
        c.text = header;
        c.kind = kind;
        QCOMPARE(usualWidestValue(c, QLocale()), widest);
    }

    void storedWidthsReachTheHeaders()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        const ItemListing l = ItemListings::category(m_session.db(), QStringLiteral("AA"), QStringLiteral("C2250AJ"));
        QVERIFY2(l.ok(), qPrintable(l.error));
        const QList<ListColumn> &columns = l.contents.columns;
        QCOMPARE(columns.size(), 3);
        QCOMPARE(columns.at(0).text, QStringLiteral("Description"));
        // The stored number is taken over as it is, without the size and factor calculation, and
        // userWidth marks it as the user's.
        QCOMPARE(columns.at(0).width, 2250);
        QVERIFY(columns.at(0).userWidth);
        QCOMPARE(columns.at(1).text, QStringLiteral("Code"));
        const ItemListing plain = ItemListings::category(m_session.db(), QStringLiteral("AA"), QStringLiteral("CAJ"));
        // Compared with a listing that has no stored widths: the width of C must not affect its
        // neighbour.
        QCOMPARE(columns.at(1).width, plain.contents.columns.at(1).width); // as designed
        QVERIFY(!columns.at(1).userWidth);
        QCOMPARE(l.columnSpec, QStringLiteral("C2250AJ")); // kept as stored
    }

    // ---- In the list

    void columnsStartReadable_data()
    {
        QTest::addColumn<QString>("node");
        // The dash is needed because an empty string already has a meaning, namely every column.
        QTest::addColumn<QString>("columns"); // stored beforehand; "-": nothing stored
        QTest::newRow("products as delivered") << "AA" << "-";
        QTest::newRow("every product column") << "AA" << "";
        QTest::newRow("sales aids") << "BA" << "-";
        QTest::newRow("clients") << "CA" << "-";
        QTest::newRow("master of products") << "A" << "-";
        QTest::newRow("master of clients") << "C" << "-";
    }
    void columnsStartReadable()
    {
        QFETCH(QString, node);
        QFETCH(QString, columns);
        // Codes of five digits, prices just below 100,000 and large counts fill the number columns
        // close to the widest values expected.
        QVERIFY(addProduct(99999, "AA", "Soap"));
        QVERIFY(addProduct(99998, "BA", "Brochure"));
        QVERIFY(exec(QStringLiteral("UPDATE PRODUCTS SET SRP = 99999.99, CSRP = 99999.99, DP = 88888.88, "
                                    "CaseLot = 99999, OnHand = 32767")));
        QVERIFY(addRecipient(QStringLiteral("CA"), QStringLiteral("A")) > 0);
        // Stored before the window starts, so the category is first shown with these columns.
        if (columns != QLatin1String("-"))
            settings::Columns.write(node, columns);
        auto w = startExplorer(m_session);
        w->SetViewMode(3);
        clickNode(*w, node);
        // With no rows there would be no values to measure, and the width check would cover
        // headers alone.
        QVERIFY(w->itemModel()->rowCount() > 0);
        everyColumnFits(*w, qPrintable(node));
    }

    void draggedWidthsAreKeptPerCategory()
    {
        QVERIFY(addProduct(1, "AA", "Soap"));
        QVERIFY(addProduct(2, "AB", "Polish"));
        auto w = startExplorer(m_session);
        w->SetViewMode(3);
        clickNode(*w, "AA");
        QHeaderView *h = details(*w)->header();
        // "SRP" (J, the third column) dragged wide, then moved first.
        QCOMPARE(w->itemModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("SRP"));
        h->resizeSection(2, 150);
        // Moving a section changes its place on screen, not its index in the model, so the stored
        // order has to be taken from the visual positions.
        h->moveSection(2, 0);
        clickNode(*w, "AB");
        // 150 pixels become 2250. J now leads, the other letters keep their order, and they get no
        // width because the user did not drag them.
        QCOMPARE(settings::Columns.read(QStringLiteral("AA")), std::optional(QStringLiteral("J2250CAMNLKO")));
        // Another category keeps its own widths.
        QCOMPARE(settings::Columns.read(QStringLiteral("AB")), std::optional(QStringLiteral("CAJMNLKO")));
        clickNode(*w, "AA");
        // The list is built anew in the stored order, so SRP is now column 0 in the model too.
        QCOMPARE(w->itemModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("SRP"));
        QCOMPARE(h->sectionSize(0), 150);
        // A column dragged narrower than its contents stays as the user left it.
        h->resizeSection(1, 20);
        clickNode(*w, "AB");
        clickNode(*w, "AA");
        // Widening columns to be readable must leave this one alone, since its width was set by
        // the user.
        QCOMPARE(h->sectionSize(1), 20);
        QCOMPARE(h->sectionSize(0), 150);
        // 20 pixels are stored as 20 * 15 = 300, next to the width kept from the first drag.
        QCOMPARE(settings::Columns.read(QStringLiteral("AA")), std::optional(QStringLiteral("J2250C300AMNLKO")));
        // A stored width that is no whole number of pixels is kept as stored
        // when another column is moved.
        settings::Columns.write(QStringLiteral("AA"), QStringLiteral("C1000AJ"));
        // Leaving and coming back makes the list read the string just written. Leaving AA must not
        // overwrite it with the widths on screen.
        clickNode(*w, "AB");
        clickNode(*w, "AA");
        // 1000 / 15 is about 66.7 pixels, so a width worked back from the screen would come out as
        // 990 or 1005. Only the order may change here.
        h->moveSection(2, 1);
        clickNode(*w, "AB");
        QCOMPARE(settings::Columns.read(QStringLiteral("AA")), std::optional(QStringLiteral("C1000JA")));
    }

    void unchangedColumnsStoreNoWidths()
    {
        // Only the user's own widths are stored: listing, refreshing and
        // leaving a category keep its plain letters.
        QVERIFY(addProduct(1, "AA", "Soap"));
        // Two letters without widths: a width written by the program itself would show up as
        // digits in this string.
        settings::Columns.write(QStringLiteral("AA"), QStringLiteral("CJ"));
        auto w = startExplorer(m_session);
        w->SetViewMode(3);
        clickNode(*w, "AA");
        // A refresh fills the list again and may fit the columns to their contents. That must not
        // be taken for a drag by the user.
        w->runCommand(Command::Refresh);
        clickNode(*w, "AB");
        QCOMPARE(settings::Columns.read(QStringLiteral("AA")), std::optional(QStringLiteral("CJ")));
        clickNode(*w, "AA");
        // The columns still have to be readable although no width was stored for them.
        everyColumnFits(*w, "AA");
    }
};

MERCANTA_TEST_MAIN(tst_ColumnWidths)
#include "tst_columnwidths.moc"
