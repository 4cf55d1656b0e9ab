/*
 * Checks the explorer window's layout arithmetic in twips: table rows or hand-set inputs go into
 * SizeControls, and the returned rectangles are compared with worked numbers. Other slots cover
 * the two steps around it, turning a mouse offset into a splitter position and snapping a window
 * to its minimum size, plus the twip and pixel conversions. The slots share no state; each builds
 * its own input, usually from window6500, and passes in a previous layout because SizeControls
 * keeps some old sizes. Expected numbers are written out rather than computed, so a changed margin
 * in the layout code means reworking the rows by hand.
 */
#include "explorer/explorerlayout.h"
#include "support/testenv.h"

#include <QApplication>
#include <QTest>

using namespace mercanta;

// Makes TwipRect usable as a column type for addColumn and QTEST. The macro has to stand at global
// scope, which is why the type name is fully qualified in spite of the using directive.
Q_DECLARE_METATYPE(mercanta::TwipRect)

namespace {

// A window of 6500 x 6500 twips whose client area (under the menu bar,
// inside the frame) is 6380 x 5810.
ExplorerLayoutInput window6500()
{
    // The visibility flags are not set here, so callers that leave them alone depend on the
    // defaults of ExplorerLayoutInput. The expected numbers in those tests assume toolbar, status
    // bar and tree shown and the pane closed.
    ExplorerLayoutInput in;
    in.x = 1900;
    in.y = 3100;
    in.outerWidth = 6500;
    in.outerHeight = 6500;
    in.innerWidth = 6380;
    in.innerHeight = 5810;
    in.sideBarWidth = 90;
    return in;
}

} // namespace

namespace QTest {
// Lets a failed comparison print the rectangle's numbers. The specialization must be seen before
// the first QCOMPARE on a TwipRect, and QTest frees the returned string with delete[], hence
// qstrdup rather than a pointer into the temporary byte array.
template <>
char *toString(const TwipRect &r)
{
    return qstrdup(QStringLiteral("(%1, %2, %3 x %4)").arg(r.left).arg(r.top).arg(r.width).arg(r.height).toUtf8());
}
} // namespace QTest

// QTest runs the private slots in declaration order and pairs a slot with its table by the _data
// suffix, so renaming one means renaming the other.
class tst_ExplorerLayout : public QObject
{
    Q_OBJECT
private slots:
    void sizeControls_data()
    {
        // Column types must match the streamed values and the later QFETCH and QTEST types
        // exactly. That is why whole numbers in the rows are written as 1900.0: an int would not
        // match a double column.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("sideBar");
        QTest::addColumn<bool>("toolbar");
        QTest::addColumn<bool>("statusBar");
        QTest::addColumn<bool>("tree");
        QTest::addColumn<bool>("pane");
        QTest::addColumn<double>("clampedX");
        QTest::addColumn<double>("clampedY");
        QTest::addColumn<TwipRect>("treeRect");
        QTest::addColumn<TwipRect>("listRect");
        QTest::addColumn<TwipRect>("hSplitter");
        QTest::addColumn<TwipRect>("paneRect");
        QTest::addColumn<double>("headerHeight");
        QTest::addColumn<double>("treePanel");
        QTest::addColumn<double>("listPanel");

        // First run: the stored 1900 is raised to 2500. The tree spans
        // x - S + 10 from the side bar; the list starts 50 after x and ends 5
        // beyond the client width; the closed pane lies below the client area
        // (its height is left as it was: 2000 as designed).
        QTest::newRow("first run 6500x6500") << 1900.0 << 3100.0 << 90.0 << true << true << true << false
                                             << 2500.0 << 3100.0 << TwipRect{90, 750, 2420, 4790}
                                             << TwipRect{2550, 750, 3835, 4790} << TwipRect{2550, 5810, 3835, 90}
                                             << TwipRect{2550, 5850, 3815, 2000} << 330.0 << 2490.0 << 3855.0;
        // The right limit is the outer width less 2500, here 6500 - 2500 = 4000. The list width
        // uses the client width instead: 6380 - 4010 - 35 = 2335.
        QTest::newRow("splitter beyond the right clamp")
            << 9000.0 << 3100.0 << 90.0 << true << true << true << false << 4000.0 << 3100.0
            << TwipRect{90, 750, 3920, 4790} << TwipRect{4050, 750, 2335, 4790} << TwipRect{4050, 5810, 2335, 90}
            << TwipRect{4050, 5850, 2315, 2000} << 330.0 << 3990.0 << 2355.0;
        QTest::newRow("splitter inside the limits") << 3000.0 << 3100.0 << 90.0 << true << true << true << false
                                                    << 3000.0 << 3100.0 << TwipRect{90, 750, 2920, 4790}
                                                    << TwipRect{3050, 750, 3335, 4790}
                                                    << TwipRect{3050, 5810, 3335, 90}
                                                    << TwipRect{3050, 5850, 3315, 2000} << 330.0 << 2990.0
                                                    << 3355.0;
        // Without the tree, the header strip goes too and the list takes
        // everything right of the side bar.
        QTest::newRow("tree hidden") << 3000.0 << 3100.0 << 90.0 << true << true << false << false << 3000.0
                                     << 3100.0 << TwipRect{0, 420, 0, 5120} << TwipRect{90, 420, 6290, 5120}
                                     << TwipRect{90, 5810, 6290, 90} << TwipRect{90, 5850, 6270, 2000} << 0.0
                                     << 70.0 << 6310.0;
        // With no toolbar the top is the 330 header strip alone, and with no status bar nothing is
        // taken off at the bottom: 5810 - 330 = 5480. The closed pane's position does not change.
        QTest::newRow("toolbar and status bar hidden")
            << 2500.0 << 3100.0 << 90.0 << false << false << true << false << 2500.0 << 3100.0
            << TwipRect{90, 330, 2420, 5480} << TwipRect{2550, 330, 3835, 5480} << TwipRect{2550, 5810, 3835, 90}
            << TwipRect{2550, 5850, 3815, 2000} << 330.0 << 2490.0 << 3855.0;
        // The top is 420 + 330 = 750, and the height gains the 270 of the status bar: 5810 - 750 =
        // 5060 instead of 4790.
        QTest::newRow("status bar hidden") << 2500.0 << 3100.0 << 90.0 << true << false << true << false << 2500.0
                                           << 3100.0 << TwipRect{90, 750, 2420, 5060}
                                           << TwipRect{2550, 750, 3835, 5060} << TwipRect{2550, 5810, 3835, 90}
                                           << TwipRect{2550, 5850, 3815, 2000} << 330.0 << 2490.0 << 3855.0;
        // The side bar at full width pushes the tree's left edge, not the splitter.
        QTest::newRow("side bar not auto-hiding") << 2500.0 << 3100.0 << 830.0 << true << true << true << false
                                                  << 2500.0 << 3100.0 << TwipRect{830, 750, 1680, 4790}
                                                  << TwipRect{2550, 750, 3835, 4790}
                                                  << TwipRect{2550, 5810, 3835, 90}
                                                  << TwipRect{2550, 5850, 3815, 2000} << 330.0 << 2490.0
                                                  << 3855.0;
        // With the pane open: the list ends at the splitter; the pane starts
        // 40 below it and ends 10 below the tree.
        QTest::newRow("pane open") << 2500.0 << 3100.0 << 90.0 << true << true << true << true << 2500.0 << 3100.0
                                   << TwipRect{90, 750, 2420, 4790} << TwipRect{2550, 750, 3835, 2350}
                                   << TwipRect{2550, 3100, 3835, 90} << TwipRect{2550, 3140, 3815, 2410} << 330.0
                                   << 2490.0 << 3855.0;
        // Same result as the row above, since y = 1000 is raised to 3100 before anything is placed
        // from it.
        QTest::newRow("pane open, splitter raised to 3100") << 2500.0 << 1000.0 << 90.0 << true << true << true
                                                            << true << 2500.0 << 3100.0
                                                            << TwipRect{90, 750, 2420, 4790}
                                                            << TwipRect{2550, 750, 3835, 2350}
                                                            << TwipRect{2550, 3100, 3835, 90}
                                                            << TwipRect{2550, 3140, 3815, 2410} << 330.0 << 2490.0
                                                            << 3855.0;
        // The lower limit comes from the outer height: 6500 - 3100 = 3400. The list is then 3400 -
        // 750 = 2650 high, and the pane runs from 3440 to 5550, which gives 2110.
        QTest::newRow("pane open, splitter lowered to H - 3100")
            << 2500.0 << 5000.0 << 90.0 << true << true << true << true << 2500.0 << 3400.0
            << TwipRect{90, 750, 2420, 4790} << TwipRect{2550, 750, 3835, 2650} << TwipRect{2550, 3400, 3835, 90}
            << TwipRect{2550, 3440, 3815, 2110} << 330.0 << 2490.0 << 3855.0;
    }

    void sizeControls()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, sideBar);
        QFETCH(bool, toolbar);
        QFETCH(bool, statusBar);
        QFETCH(bool, tree);
        QFETCH(bool, pane);
        ExplorerLayoutInput in = window6500();
        in.x = x;
        in.y = y;
        in.sideBarWidth = sideBar;
        in.toolbarVisible = toolbar;
        in.statusBarVisible = statusBar;
        in.treeShown = tree;
        in.paneOpen = pane;
        // The designed layout serves as the previous one. It supplies the 2000 pane height that
        // the rows with a closed pane expect back.
        const ExplorerLayout l = SizeControls(in, ExplorerLayout::designed(x));

        // QTEST compares with the named column of the current row and leaves the function on the
        // first mismatch, so a wrong clamp is reported before the rectangles that derive from it.
        QTEST(l.x, "clampedX");
        QTEST(l.y, "clampedY");
        QCOMPARE(l.treeVisible, tree);
        QTEST(l.tree, "treeRect");
        QTEST(l.list, "listRect");
        QTEST(l.hSplitter, "hSplitter");
        QTEST(l.infoPane, "paneRect");
        QTEST(l.headerStrip.height, "headerHeight");
        QTEST(l.treePanelWidth, "treePanel");
        QTEST(l.listPanelWidth, "listPanel");

        // The rest follows from the tree and the list.
        QCOMPARE(l.headerStrip.top, toolbar ? 420.0 : 0.0);
        // The strip keeps the full client width even in the row without the tree, where its height
        // is 0.
        QCOMPARE(l.headerStrip.width, in.innerWidth);
        // The side bar takes its top and height from the tree rectangle, which therefore has to be
        // valid even when the tree is hidden: 420 and 5120 in that row.
        QCOMPARE(l.sideBar, (TwipRect{0, l.tree.top, sideBar, l.tree.height}));
        // Without the tree the vertical splitter goes to the left edge, although l.x still holds
        // the clamped position (3000 in that row).
        QCOMPARE(l.vSplitter, (TwipRect{tree ? l.x : 0, l.tree.top, 90, l.tree.height}));
        QCOMPARE(l.vDragBar, (TwipRect{l.vSplitter.left, l.vSplitter.top, 90, l.vSplitter.height}));
        QCOMPARE(l.hDragBar, (TwipRect{l.hSplitter.left, l.hSplitter.top, l.hSplitter.width, 90}));
        // Tabs and text are measured from their container, not from the window. On the first run
        // the pane is 3815 x 2000, so the text is 3645 x 1500.
        QCOMPARE(l.infoTabs, (TwipRect{0, 0, l.infoPane.width, l.infoPane.height}));
        QCOMPARE(l.infoText, (TwipRect{45, 405, l.infoTabs.width - 170, l.infoTabs.height - 500}));
        QCOMPARE(l.sideBarLineTop, 0.0);
        QCOMPARE(l.sideBarLineBottom, l.sideBar.height);
        // The toolbar and status bar rectangles are the same in each row, also when the bars are
        // hidden; visibility only changes the space the other controls get.
        QCOMPARE(l.toolbar, (TwipRect{0, 0, in.innerWidth, 420}));
        QCOMPARE(l.statusBar, (TwipRect{0, in.innerHeight - 270, in.innerWidth, 270}));
        // On the first run the tree ends at 90 + 2420 = 2510 and the list starts at 2550. Neither
        // relation holds without the tree, where the list starts at the side bar.
        if (tree) {
            QCOMPARE(l.list.left - l.tree.right(), 40.0);
            QCOMPARE(l.list.right(), in.innerWidth + 5);
        }
        if (pane)
            QCOMPARE(l.infoPane.bottom(), l.tree.bottom() + 10);
    }

    void sizeControlsKeepsWhatWouldBeNegative()
    {
        // A client area far too small: the sizes that would come out
        // negative keep their previous values; the other steps still run.
        ExplorerLayout previous = ExplorerLayout::designed(2500);
        // Unmistakable values, so that a size kept from the previous layout can be told from a
        // computed one.
        previous.list = {1, 2, 3333, 4444};
        previous.tree = {5, 6, 7777, 8888};
        ExplorerLayoutInput in = window6500();
        // The outer size stays 6500, so the splitter limits do not move and x remains 2500.
        in.innerWidth = 100;
        in.innerHeight = 100;
        const ExplorerLayout l = SizeControls(in, previous);
        QCOMPARE(l.x, 2500.0);
        QCOMPARE(l.tree.left, 90.0);
        QCOMPARE(l.tree.width, 2420.0);
        QCOMPARE(l.tree.height, 8888.0); // 100 - 1020 < 0
        QCOMPARE(l.tree.top, 750.0);
        QCOMPARE(l.list.left, 2550.0);
        QCOMPARE(l.list.width, 3333.0); // 100 - 2510 - 35 < 0
        // The list copies the tree's height, which was itself kept, rather than its own previous
        // 4444. The side bar does the same.
        QCOMPARE(l.list.height, 8888.0);
        QCOMPARE(l.sideBar.height, 8888.0);
    }

    void sizeControlsNarrowWindowClampOrder()
    {
        // x is first raised to 2500; the right clamp is not applied then.
        ExplorerLayoutInput in = window6500();
        // The right limit is now 4000 - 2500 = 1500, below the left limit of 2500, so the result
        // depends on which test comes first. At the minimum width of 5000 both limits meet at
        // 2500.
        in.outerWidth = 4000;
        in.x = 100;
        QCOMPARE(SizeControls(in, ExplorerLayout::designed(100)).x, 2500.0);
        in.x = 2600;
        QCOMPARE(SizeControls(in, ExplorerLayout::designed(100)).x, 1500.0);
    }

    void splitterDrag_data()
    {
        QTest::addColumn<double>("hitStart");
        QTest::addColumn<double>("mouse");
        QTest::addColumn<double>("extent");
        QTest::addColumn<double>("bar");
        // The bar is the hit area's start plus the mouse offset, 2500 + 600 = 3100, held between
        // 500 and the extent less 500.
        QTest::newRow("follows the mouse") << 2500.0 << 600.0 << 6500.0 << 3100.0;
        QTest::newRow("moving left of the hit area") << 2500.0 << -900.0 << 6500.0 << 1600.0;
        QTest::newRow("stops at 500") << 2500.0 << -3000.0 << 6500.0 << 500.0;
        QTest::newRow("exactly 500") << 2500.0 << -2000.0 << 6500.0 << 500.0;
        QTest::newRow("stops at W - 500") << 2500.0 << 9000.0 << 6500.0 << 6000.0;
        // The same function serves both directions; here the extent is a height, and 3100 + 6000 =
        // 9100 is cut to 7500.
        QTest::newRow("horizontal stops at H - 500") << 3100.0 << 6000.0 << 8000.0 << 7500.0;
    }

    void splitterDrag()
    {
        QFETCH(double, hitStart);
        QFETCH(double, mouse);
        QFETCH(double, extent);
        QTEST(splitterDragPosition(hitStart, mouse, extent), "bar");
    }

    void splitterReleaseSettlesWithinTheLayoutClamps()
    {
        // Dragged to the far left the bar stops at 500, and the layout then
        // puts the splitter at 2500; to the far right, W - 500 and W - 2500.
        ExplorerLayoutInput in = window6500();
        // The drag result goes in as the raw x, as the wider drag range allows positions that the
        // layout then pulls back.
        in.x = splitterDragPosition(2500, -5000, in.outerWidth);
        QCOMPARE(in.x, 500.0);
        QCOMPARE(SizeControls(in, ExplorerLayout::designed(2500)).x, 2500.0);
        in.x = splitterDragPosition(2500, 50000, in.outerWidth);
        QCOMPARE(in.x, 6000.0);
        QCOMPARE(SizeControls(in, ExplorerLayout::designed(2500)).x, 4000.0);
    }

    void minimumSize_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("snappedW");
        QTest::addColumn<double>("snappedH");
        QTest::newRow("both too small") << 3000.0 << 3000.0 << 5000.0 << 6200.0;
        // Width and height are raised independently; the one that is large enough passes through
        // unchanged.
        QTest::newRow("width too small") << 4999.0 << 9000.0 << 5000.0 << 9000.0;
        QTest::newRow("height too small") << 9000.0 << 6199.0 << 9000.0 << 6200.0;
        QTest::newRow("exactly the minimum") << 5000.0 << 6200.0 << 5000.0 << 6200.0;
        QTest::newRow("large enough") << 6500.0 << 6500.0 << 6500.0 << 6500.0;
    }

    void minimumSize()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        const OuterSize s = snapToMinimumSize({w, h});
        QTEST(s.width, "snappedW");
        QTEST(s.height, "snappedH");
    }

    void twipsAndPixels()
    {
        QCOMPARE(twipsToPixels(15), 1);
        // One pixel is 15 twips: 1000 / 15 = 66.67 rounds to 67, while 7 / 15 = 0.47 gives 0.
        QCOMPARE(twipsToPixels(1000), 67);
        QCOMPARE(twipsToPixels(2500), 167);
        QCOMPARE(twipsToPixels(7), 0);
        QCOMPARE(twipsToPixels(-30), -2);
        QCOMPARE(pixelsToTwips(433), 6495.0);
        // Every window rounds to the nearest pixel, never down.
        QCOMPARE(twipsToPixels(8), 1);
        QCOMPARE(twipsToPixels(22), 1);
        QCOMPARE(twipsToPixels(23), 2);
        QCOMPARE(twipsToPixels(1115), 74);
        // The distance conversion does not round, so fractions of a pixel survive.
        QCOMPARE(twipsToPixelDistance(720), 48.0); // a tab stop
        QCOMPARE(twipsToPixelDistance(7), 7.0 / 15.0);
        // A minimum rounds up, so the window never falls below 5000 x 6200 twips.
        QCOMPARE(twipsToPixelsAtLeast(5000), 334);
        // 5000 / 15 is 333.33; rounding to nearest would give 333 pixels, or 4995 twips, which is
        // under the minimum. An exact multiple such as 6195 = 413 x 15 is not raised.
        QCOMPARE(twipsToPixelsAtLeast(6200), 414);
        QCOMPARE(twipsToPixelsAtLeast(6195), 413);
        QCOMPARE(twipsToPixelsAtLeast(16), 2);
        QCOMPARE(twipsToPixelsAtLeast(0), 0);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a source file
// rather than in a header.
MERCANTA_TEST_MAIN(tst_ExplorerLayout)
#include "tst_explorerlayout.moc"
