/*
 * Checks how ListSelection reads and changes a view's selection, working on a real ItemListModel
 * and QItemSelectionModel without a view. Most tests build a Fixture with a given number of rows,
 * select through the Qt selection model, call one ListSelection method and compare the resulting
 * row numbers. Selections are also made cell by cell, because the Qt model stores ranges of cells
 * while the class under test answers in whole rows. The copy test adds a QHeaderView, whose column
 * order and hidden columns shape the copied text.
 */
#include "explorer/itemlistmodel.h"
#include "explorer/ui/listselection.h"
#include "support/testenv.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTest>

using namespace mercanta;

namespace {

// Rows "r0".."r<n-1>" in a "Code" and a "Description" column.
ItemListContents contents(int rows)
{
    // Columns are set before rows are added. Each row then adds one value to both columns, one
    // picture and one to the row count, so the lists stay the same length.
    ItemListContents c;
    ListColumn code, description;
    code.text = QStringLiteral("Code");
    description.text = QStringLiteral("Description");
    c.setColumns({code, description});
    const int picture = c.pictureIndex(QStringLiteral("AA"));
    for (int r = 0; r < rows; ++r) {
        // Row 2 holds "102" and "r2", so a copied text shows which row it came from.
        c.cells[0].append(QString::number(100 + r));
        c.cells[1].append(QStringLiteral("r%1").arg(r));
        c.pictures.append(quint16(picture));
        ++c.rows;
    }
    return c;
}

// Members are built in the order declared: the selection model needs the address of the item
// model, and the selection needs both. Reordering them would pass on objects not yet built.
struct Fixture {
    ItemListModel model;
    QItemSelectionModel selectionModel{&model};
    ListSelection selection{&selectionModel, &model};

    explicit Fixture(int rows) { model.setContents(contents(rows)); }

    // Adds to what is already selected, one row per call in the order given, and the Rows flag
    // widens the index in column 0 to the full row.
    void select(const QList<int> &rows)
    {
        for (int r : rows)
            selectionModel.select(model.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

} // namespace

class tst_ListSelection : public QObject
{
    Q_OBJECT

private slots:
    void theSelectedRow()
    {
        Fixture f(6);
        QCOMPARE(f.selection.selectedRow(), -1);
        QVERIFY(f.selection.selectedRows().isEmpty());
        f.select({4, 2});
        // Without a selected current row, the first selected.
        QCOMPARE(f.selection.selectedRow(), 2);
        // NoUpdate moves the current index without touching the selection. Column 1 is used to
        // show that only the row of the current index counts.
        f.selectionModel.setCurrentIndex(f.model.index(4, 1), QItemSelectionModel::NoUpdate);
        QCOMPARE(f.selection.selectedRow(), 4);
        f.selectionModel.setCurrentIndex(f.model.index(5, 0), QItemSelectionModel::NoUpdate);
        QCOMPARE(f.selection.selectedRow(), 2); // the current one is not selected
        // Rows once each, in list order, however the ranges overlap.
        f.selectionModel.select(QItemSelection(f.model.index(1, 0), f.model.index(3, 1)), QItemSelectionModel::Select);
        // Row 2 lies both in the earlier selection and in the new range 1 to 3, yet is listed
        // once.
        QCOMPARE(f.selection.selectedRows(), (QList<int>{1, 2, 3, 4}));
    }

    void selectOnlyOneRow()
    {
        Fixture f(4);
        f.select({0, 3});
        f.selection.selectOnly(2);
        QCOMPARE(f.selection.selectedRows(), QList<int>{2});
        QCOMPARE(f.selectionModel.currentIndex().row(), 2);
        // isRowSelected needs the cells of both columns, which selectedRows alone would not prove.
        QVERIFY(f.selectionModel.isRowSelected(2, {})); // the whole row
    }

    void selectAll()
    {
        Fixture f(5);
        f.select({1});
        f.selection.selectAll();
        QCOMPARE(f.selection.selectedRows(), (QList<int>{0, 1, 2, 3, 4}));
        QVERIFY(f.selectionModel.isRowSelected(4, {}));
        Fixture empty(0);
        empty.selection.selectAll();
        QVERIFY(empty.selection.selectedRows().isEmpty());
    }

    void invert_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("inverted");
        QTest::newRow("none") << 4 << QList<int>{} << QList<int>{0, 1, 2, 3};
        QTest::newRow("all") << 3 << QList<int>{0, 1, 2} << QList<int>{};
        QTest::newRow("ends") << 5 << QList<int>{0, 4} << QList<int>{1, 2, 3};
        // With rows 0 to 7 and 2, 3 and 5 selected, the gaps are 0 to 1, 4 and 6 to 7: one before,
        // one between and one after the runs.
        QTest::newRow("middle runs") << 8 << QList<int>{2, 3, 5} << QList<int>{0, 1, 4, 6, 7};
        QTest::newRow("one row") << 1 << QList<int>{} << QList<int>{0};
    }
    void invert()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, inverted);
        Fixture f(rows);
        f.select(selected);
        f.selection.invert();
        QCOMPARE(f.selection.selectedRows(), inverted);
        for (int r : inverted)
            QVERIFY(f.selectionModel.isRowSelected(r, {}));
        // Inverting twice must restore the start. The selected lists are written in ascending
        // order because selectedRows answers in list order.
        f.selection.invert();
        QCOMPARE(f.selection.selectedRows(), selected);
    }

    void invertOverlappingRanges()
    {
        // Ranges of a selection made by hand may overlap or come in any order.
        Fixture f(10);
        f.selectionModel.select(QItemSelection(f.model.index(6, 0), f.model.index(7, 1)), QItemSelectionModel::Select);
        f.selectionModel.select(QItemSelection(f.model.index(2, 0), f.model.index(4, 0)), QItemSelectionModel::Select);
        // Together the ranges touch rows 2 to 7. Row 2 is selected only in column 0 and row 5 only
        // in column 1, so a partly selected row counts as selected and is not in the inverse.
        f.selectionModel.select(QItemSelection(f.model.index(3, 1), f.model.index(6, 1)), QItemSelectionModel::Select);
        f.selection.invert();
        QCOMPARE(f.selection.selectedRows(), (QList<int>{0, 1, 8, 9}));
    }

    void copyTextFollowsTheHeader()
    {
        Fixture f(3);
        QHeaderView header(Qt::Horizontal);
        header.setModel(&f.model);
        f.select({2, 0});
        QCOMPARE(f.selection.copyText(&header), QStringLiteral("Code\tDescription\n100\tr0\n102\tr2\n"));
        header.moveSection(1, 0);
        QCOMPARE(f.selection.copyText(&header), QStringLiteral("Description\tCode\nr0\t100\nr2\t102\n"));
        // setSectionHidden takes the logical index, so 0 is still "Code" although that column now
        // stands second.
        header.setSectionHidden(0, true);
        QCOMPARE(f.selection.copyText(&header), QStringLiteral("Description\nr0\nr2\n"));
    }
};

MERCANTA_TEST_MAIN(tst_ListSelection)
#include "tst_listselection.moc"
