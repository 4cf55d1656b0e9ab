/*
 * Checks how a splitter drag turns mouse movement in pixels into a position in twips, and how it
 * moves the bar that shows it. A drag runs from begin() through moveTo() to end(), and outside
 * that span moveTo() changes nothing. The vertical case also covers the states before and after a
 * drag.
 */
#include "explorer/ui/splitterdrag.h"
#include "support/testenv.h"

#include <QTest>
#include <QWidget>

using namespace mercanta;

// 15 twips a pixel.
class tst_SplitterDrag : public QObject
{
    Q_OBJECT

private slots:
    void theVerticalSplitterMovesAcross()
    {
        QWidget client;
        auto *bar = new QWidget(&client);
        bar->hide();
        SplitterDrag drag(Qt::Vertical, bar);
        drag.moveTo(QPoint(30, 0), 1500, 9000); // no drag yet
        QVERIFY(!drag.active());
        QCOMPARE(drag.position(), 0.0);

        // In pixels the area starts at 100, 40 and is 4 wide.
        drag.begin({1500, 600, 60, 3020});
        QVERIFY(drag.active());
        QVERIFY(!bar->isHidden());
        QCOMPARE(bar->geometry(), QRect(100, 40, 2, 200)); // half the hit area's width
        QCOMPARE(drag.position(), 1500.0);
        // 30 pixels are 450 twips, so 1500 becomes 1950; the 77 down is ignored.
        drag.moveTo(QPoint(30, 77), 1500, 9000);
        QCOMPARE(drag.position(), 1950.0);
        QCOMPARE(bar->pos(), QPoint(130, 40)); // only across
        // 500 twips inside the window's edges.
        drag.moveTo(QPoint(-200, 0), 1500, 9000);
        QCOMPARE(drag.position(), 500.0);
        // 1500 + 9000 would be 10500, so the limit 9000 - 500 holds.
        drag.moveTo(QPoint(600, 0), 1500, 9000);
        QCOMPARE(drag.position(), 8500.0);
        QCOMPARE(drag.end(), 8500.0);
        QVERIFY(!drag.active());
        QVERIFY(bar->isHidden());
        drag.moveTo(QPoint(0, 0), 1500, 9000);
        QCOMPARE(drag.position(), 8500.0);
    }

    void theHorizontalSplitterMovesDown()
    {
        QWidget client;
        auto *bar = new QWidget(&client);
        SplitterDrag drag(Qt::Horizontal, bar);
        drag.begin({3000, 4500, 6020, 60});
        QCOMPARE(bar->geometry(), QRect(200, 300, 400, 2)); // half the hit area's height
        QCOMPARE(drag.position(), 4500.0);
        // 20 pixels up take off 300 twips.
        drag.moveTo(QPoint(99, -20), 4500, 7000);
        QCOMPARE(drag.position(), 4200.0);
        QCOMPARE(bar->pos(), QPoint(200, 280)); // only down
        drag.moveTo(QPoint(0, 400), 4500, 7000);
        QCOMPARE(drag.end(), 6500.0);
    }
};

MERCANTA_TEST_MAIN(tst_SplitterDrag)
#include "tst_splitterdrag.moc"
