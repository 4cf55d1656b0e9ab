/*
 * Checks a side bar at the left edge of a window that holds one tool button per command and slides
 * between a narrow and a full width. Fixture builds the window, the commands, the bar and a second
 * widget to move the mouse to; the tests then call the bar's methods directly or move the pointer.
 * Expected widths come from twips at 15 to the pixel, so 90 gives 6 and 830 gives 55.
 */
#include "explorer/explorercommand.h"
#include "explorer/ui/commandactions.h"
#include "explorer/ui/sidebar.h"
#include "support/testenv.h"

#include <QAction>
#include <QCursor>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace mercanta;

namespace {

// The member order matters: client is built first, because the others take it as parent, and
// destroyed last.
struct Fixture {
    QWidget client;
    CommandActions commands{&client};
    SideBar *bar = new SideBar(&client);
    QWidget *elsewhere = new QWidget(&client);

    Fixture()
    {
        client.resize(400, 300);
        bar->setGeometry(0, 0, 6, 300);
        // Starts at x = 200, well past the 55 pixels of the bar when it is out, so a point on this
        // widget is outside the bar in either state.
        elsewhere->setGeometry(200, 0, 200, 300);
        client.show();
    }
    // The timer and the lines are looked up by object name; renaming them in the bar makes these
    // return null.
    QTimer *timer() const { return bar->findChild<QTimer *>(QStringLiteral("tmrSideBar")); }
    QWidget *line(int n) const { return bar->findChild<QWidget *>(QStringLiteral("linSideBar%1").arg(n)); }
};

} // namespace

class tst_SideBar : public QObject
{
    Q_OBJECT

private slots:
    void aButtonPerCommandOnce()
    {
        Fixture f;
        const QList<QToolButton *> made = f.bar->loadButtons(f.commands);
        int count = 0;
        // sideBarCommand() gives nothing past the last command, so the count needs no fixed number
        // here.
        while (sideBarCommand(count))
            ++count;
        QCOMPARE(made.size(), count);
        QCOMPARE(f.bar->buttons(), made);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(made.at(i)->defaultAction(), f.commands.action(*sideBarCommand(i)));
            QCOMPARE(made.at(i)->property("index").toInt(), i);
            QCOMPARE(made.at(i)->parentWidget(), f.bar);
        }
        // Each below the one before.
        QVERIFY(made.at(1)->y() > made.at(0)->y());
        QVERIFY(f.bar->loadButtons(f.commands).isEmpty());
        QCOMPARE(f.bar->findChildren<QToolButton *>().size(), count);
    }

    void anActiveBarSlidesOutAndIn()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.client));
        f.bar->setActive(true);
        QCOMPARE(f.bar->width(), 6); // 90 twips
        QCOMPARE(f.bar->layoutWidth(), SideBar::CollapsedWidth);
        QVERIFY(!f.bar->isOut());
        f.bar->mouseOver();
        QVERIFY(f.bar->isOut());
        QCOMPARE(f.bar->width(), 55); // 830 twips
        QVERIFY(f.timer()->isActive());
        // The layout keeps the narrow width: the bar lies over the tree.
        QCOMPARE(f.bar->layoutWidth(), SideBar::CollapsedWidth);
        QCursor::setPos(f.bar->mapToGlobal(QPoint(40, 10)));
        // Called by hand, so the test does not depend on when the timer fires.
        f.bar->checkMouse();
        QVERIFY(f.bar->isOut()); // still over it
        // The bar's own pixels are 0 to 54, so x = 55 is the first one past it.
        QCursor::setPos(f.bar->mapToGlobal(QPoint(55, 10)));
        f.bar->checkMouse();
        QVERIFY(f.bar->isOut()); // the edge counts as inside
        QCursor::setPos(f.elsewhere->mapToGlobal(QPoint(100, 100)));
        f.bar->checkMouse();
        QVERIFY(!f.bar->isOut());
        QCOMPARE(f.bar->width(), 6);
        QVERIFY(!f.timer()->isActive());
    }

    void theMouseMovingInSlidesItOut()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.client));
        f.bar->setActive(true);
        QTest::mouseMove(f.bar, QPoint(3, 100));
        QTRY_VERIFY(f.bar->isOut());
        QTest::mouseMove(f.elsewhere, QPoint(100, 100));
        // Nothing is called by hand here: the bar has to notice by itself, within 1000 ms, that
        // the pointer has left.
        QTRY_VERIFY_WITH_TIMEOUT(!f.bar->isOut(), 1000);
    }

    void anInactiveBarStaysOut()
    {
        Fixture f;
        f.bar->setActive(true);
        f.bar->slideOut();
        f.bar->setActive(false);
        QVERIFY(!f.bar->isActive());
        // Being out means lying over the layout, not being wide: an inactive bar is 55 wide, takes
        // its full width in the layout and still answers false.
        QVERIFY(!f.bar->isOut());
        QVERIFY(!f.timer()->isActive());
        QCOMPARE(f.bar->width(), 55);
        QCOMPARE(f.bar->layoutWidth(), SideBar::FullWidth);
        QVERIFY(f.line(1)->isHidden());
        QVERIFY(f.line(2)->isHidden());
        // Nothing slides.
        f.bar->mouseOver();
        f.bar->slideIn();
        QCOMPARE(f.bar->width(), 55);
        QVERIFY(!f.bar->isOut());
        f.bar->setActive(true);
        QVERIFY(!f.line(1)->isHidden());
        QCOMPARE(f.bar->width(), 6);
    }

    void theEdgeLines()
    {
        Fixture f;
        f.bar->placeLines(10, 200);
        // 745 twips are 49.67 pixels and round to 50. The second line starts right beside the
        // first, at 51, and is 2 wide.
        QCOMPARE(f.line(1)->geometry(), QRect(50, 10, 1, 200)); // 745 twips
        QCOMPARE(f.line(2)->geometry(), QRect(51, 10, 2, 200));
    }
};

MERCANTA_TEST_MAIN(tst_SideBar)
#include "tst_sidebar.moc"
