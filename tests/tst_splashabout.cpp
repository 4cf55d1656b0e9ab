/*
 * Checks the About box and the splash window: their texts, their geometry and painting to the
 * pixel, the ways the box closes, and how the splash sets the hourglass pointer and takes it back.
 * Qt keeps override pointers on one stack for the whole application, so tests that push a pointer
 * of their own must pop it at their end, and cleanup() checks that the stack is empty. Child
 * widgets are found by object name, so those names are part of what is tested.
 */
#include "common/programinfo.h"
#include "common/ui/pictures.h"
#include "auxiliary/ui/frmabout.h"
#include "auxiliary/ui/frmsplash.h"
#include "support/modalresponder.h"
#include "support/testenv.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QtTest>

using namespace mercanta;
using mercanta::test::ModalResponder;

class TestSplashAbout : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void aboutTexts();
    void aboutLayout();
    void aboutCloses_data();
    void aboutCloses();

    void splashWindow();
    void splashTiling_data();
    void splashTiling();
    void splashPointer_data();
    void splashPointer();
    void splashNeverShown();
};

// Qt Test calls this after each test function and each data row, so a pointer left behind fails
// the very test that left it.
void TestSplashAbout::cleanup()
{
    // No test may leave a pointer behind for the next one.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestSplashAbout::aboutTexts()
{
    frmAbout about(nullptr);
    QCOMPARE(about.windowTitle(), QStringLiteral("About Mercanta"));
    auto *title = about.findChild<QLabel *>(QStringLiteral("lblTitle"));
    auto *version = about.findChild<QLabel *>(QStringLiteral("lblVersion"));
    QVERIFY(title && version);
    QCOMPARE(title->text(), QString::fromLatin1(ProgramInfo::title));
    QCOMPARE(version->text(), QStringLiteral("Version %1.%2.%3")
                                  .arg(ProgramInfo::major)
                                  .arg(ProgramInfo::minor)
                                  .arg(ProgramInfo::revision));
    // The check above ties the label to ProgramInfo; this fixed text makes a change of version
    // show, and has to be updated along with it.
    QCOMPARE(version->text(), QStringLiteral("Version 1.0.0"));
    QVERIFY(title->font().bold());
    QVERIFY(version->font().bold());
    // The title uses the palette's colour for highlighted text, so it follows the colour scheme
    // and is no fixed value.
    QCOMPARE(title->palette().color(QPalette::WindowText), about.palette().color(QPalette::HighlightedText));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestSplashAbout::aboutLayout()
{
    QWidget owner;
    frmAbout about(&owner);
    QVERIFY(about.isModal());
    QCOMPARE(about.size(), QSize(368, 275));
    // Equal limits mean that the box cannot be resized.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QVERIFY(!(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(about.parentWidget(), &owner);

    auto *panel = about.findChild<QLabel *>(QStringLiteral("picAbout"));
    auto *logo = about.findChild<QLabel *>(QStringLiteral("imgLogo"));
    auto *ok = about.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    QVERIFY(panel && logo && ok);
    QCOMPARE(panel->size(), QSize(362, 170));
    QCOMPARE(logo->geometry(), QRect(0, 0, 142, 70));
    QVERIFY(!logo->pixmap().isNull());
    QVERIFY(!panel->pixmap().isNull());
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->geometry(), QRect(9, 249, 74, 23));
    QVERIFY(ok->isDefault());

    // The sunken separator: grey at 186, white at 188 and 189.
    const QImage shot = about.grab().toImage();
    QCOMPARE(QColor(shot.pixel(200, 186)), QColor(0x80, 0x80, 0x80));
    QCOMPARE(QColor(shot.pixel(200, 188)), QColor(Qt::white));
    QCOMPARE(QColor(shot.pixel(200, 189)), QColor(Qt::white));
}

void TestSplashAbout::aboutCloses_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("OK") << 0;
    QTest::newRow("Enter") << 1;
    QTest::newRow("Escape") << 2;
}

void TestSplashAbout::aboutCloses()
{
    // 0 clicks OK, 1 presses Return and 2 presses Escape. Return has no focus set up for it here;
    // it works through the default button, which aboutLayout() checks.
    QFETCH(int, how);
    QWidget owner;
    frmAbout about(&owner);
    ModalResponder responder;
    bool seen = false;
    // exec() blocks until the box closes, so the handler has to be in place before it and does its
    // work while exec() waits.
    responder.setOtherHandler([&](QWidget *w) {
        seen = w == &about;
        if (how == 0)
            about.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        else
            QTest::keyClick(w, how == 1 ? Qt::Key_Return : Qt::Key_Escape);
    });
    about.exec();
    // Without this, an exec() that returned by itself, with the handler never given this box,
    // would pass.
    QVERIFY(seen);
    QVERIFY(!about.isVisible());
}

void TestSplashAbout::splashWindow()
{
    auto *splash = new frmSplash;
    // A QPointer turns null when its object is destroyed, so deletion can be checked without
    // touching freed memory.
    QPointer<frmSplash> guard(splash);
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash->windowType(), Qt::SplashScreen);
    QCOMPARE(splash->size(), QSize(428, 309));
    // Centred on the whole screen: geometry() includes the areas of panels and task bars, which
    // availableGeometry() would leave out.
    QCOMPARE(splash->geometry().center(), splash->screen()->geometry().center());
    QCOMPARE(splash->cursor().shape(), Qt::WaitCursor);

    auto *artworkLabel = splash->findChild<QLabel *>(QStringLiteral("imgArtwork"));
    auto *banner = splash->findChild<QLabel *>(QStringLiteral("imgBanner"));
    QVERIFY(artworkLabel && banner);
    QCOMPARE(artworkLabel->geometry(), QRect(285, 6, 134, 187));
    QCOMPARE(banner->geometry(), QRect(6, 198, 414, 103));
    // The pictures are exactly as large as their labels, so they are shown unscaled.
    QCOMPARE(artworkLabel->pixmap().size(), QSize(134, 187));
    QCOMPARE(banner->pixmap().size(), QSize(414, 103));
    delete splash;
    QVERIFY(guard.isNull());
}

void TestSplashAbout::splashTiling_data()
{
    QTest::addColumn<QSize>("size");
    // QSize() is invalid and keeps the window's own 428 by 309. Over tiles of 200 by 130 that is
    // two whole columns and 28 pixels, and two whole rows and 49 pixels.
    QTest::newRow("own size, 28 and 49 clipped") << QSize();
    QTest::newRow("450 wide") << QSize(450, 300);
    // 401 is two tiles and one pixel, 131 one tile and one pixel, so a last strip left unpainted
    // would show.
    QTest::newRow("one pixel past a tile") << QSize(401, 131);
    QTest::newRow("exactly one tile") << QSize(200, 130);
    QTest::newRow("narrower than a tile") << QSize(150, 90);
}

void TestSplashAbout::splashTiling()
{
    QFETCH(QSize, size);
    frmSplash splash;
    if (size.isValid())
        splash.setFixedSize(size);
    // From here on size is the real size, also for the row that gave none.
    size = splash.size();

    // The tile is the wallpaper's own top-left block: neither scaled nor plain.
    const QImage tile = splash.tile().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(tile.size(), QSize(200, 130));
    const QImage wallpaper = artwork(QStringLiteral("SplashTile"), artworkSize(QStringLiteral("SplashTile")))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(tile, wallpaper.copy(0, 0, 200, 130));
    QSet<QRgb> colours;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            colours.insert(tile.pixel(x, y));
    // With a plain tile the comparison below would pass wherever the tiling began, so the tile
    // must have more than two colours.
    QVERIFY(colours.size() > 2);

    // The window's own painting, without the pictures on it.
    QImage painted(size, QImage::Format_ARGB32);
    // Starts out transparent, so that a pixel the window leaves unpainted differs from an opaque
    // tile.
    painted.fill(Qt::transparent);
    splash.render(&painted, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // The remainders give the place inside the tile: pixel 405,135 must equal the tile's
            // 5,5. The test stops at the first mismatch and names it.
            if (painted.pixel(x, y) != tile.pixel(x % 200, y % 130))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is not the tile's %3,%4").arg(x).arg(y).arg(x % 200).arg(y % 130)));
        }
    }
}

void TestSplashAbout::splashPointer_data()
{
    QTest::addColumn<bool>("closeIt");
    QTest::addColumn<bool>("deleteIt");
    // Nobody deletes the splash in this row; close() has to see to that.
    QTest::newRow("closed, releases itself") << true << false;
    QTest::newRow("closed, then deleted at once") << true << true;
    QTest::newRow("deleted while shown") << false << true;
}

void TestSplashAbout::splashPointer()
{
    QFETCH(bool, closeIt);
    QFETCH(bool, deleteIt);
    // Somebody else's pointer below: the splash must take back its own only.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    auto *splash = new frmSplash;
    QPointer<frmSplash> guard(splash);
    splash->show();
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    splash->hide();
    splash->show(); // shown again: still one hourglass
    if (closeIt) {
        splash->close();
        // The pointer must be back as soon as close() returns, while the object may still exist.
        // Had the second show() pushed another hourglass, that one would be on top here.
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    }
    if (deleteIt) {
        // In the row that closed first, the pointer has already been given back; a second restore
        // in the destructor would take the cross as well.
        delete splash;
    } else {
        // Carries out the pending deleteLater() now, as the test does not return to an event loop
        // before checking the guard.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVERIFY(guard.isNull());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Pops the cross pushed at the start, so that cleanup() finds the stack empty.
    QApplication::restoreOverrideCursor();
}

void TestSplashAbout::splashNeverShown()
{
    QApplication::setOverrideCursor(Qt::CrossCursor);
    // A splash that was never shown has pushed no hourglass, so its destructor must restore
    // nothing, or the cross would be lost.
    delete new frmSplash;
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QApplication::restoreOverrideCursor();
}

// The macro stands in place of a written main(). The moc include below it is needed because the
// Q_OBJECT class is declared in a source file and not in a header.
MERCANTA_TEST_MAIN(TestSplashAbout)
#include "tst_splashabout.moc"
