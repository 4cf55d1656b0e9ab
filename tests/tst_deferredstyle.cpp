// The style wrapper that reads the toolbars' overflow arrows only when drawn.
#include "common/ui/deferredstyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QtTest>

#include <memory>

using namespace mercanta;

namespace {

// Whether a picture-format plug-in is loaded into this process.
bool pictureFormatLoaded()
{
    // Linux lists the files mapped into the process here, so a loaded plug-in shows up by its
    // folder. Where the file cannot be opened the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

QImage drawn(const QIcon &icon)
{
    // Asking for the pixmap is what makes a deferred icon read its picture. One size and one pixel
    // format for both sides let two images be compared directly.
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QIcon arrow(QStyle *style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
{
    // Only the direction is filled in; given an option, the style takes the direction from it and
    // not from the application.
    QStyleOption option;
    option.direction = direction;
    return style->standardIcon(which, &option);
}

} // namespace

class TestDeferredStyle : public QObject
{
    Q_OBJECT
    QString m_styleName;

private slots:
    void initTestCase()
    {
        // The name has to be taken before the style is wrapped: the other tests build an unwrapped
        // style from it to compare with.
        m_styleName = QApplication::style()->name();
        deferStyleIcons();
    }

    // First, while nothing has been drawn in this process.
    void windowsAreMadeWithoutPictureFormats()
    {
        const QDir formats(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"));
        if (formats.entryList(QDir::Files).isEmpty())
            QSKIP("no picture-format plug-ins installed: nothing would be loaded");
        if (pictureFormatLoaded())
            QSKIP("a picture-format plug-in is loaded already");
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&File"));
        auto *bar = window.addToolBar(QStringLiteral("Tools"));
        bar->addAction(QStringLiteral("One"));
        // A toolbar on the left runs vertically and so needs the other overflow arrow, which
        // brings both deferred pictures into this check.
        auto *side = new QToolBar(&window);
        window.addToolBar(Qt::LeftToolBarArea, side);
        QVERIFY(!pictureFormatLoaded());
        // Drawing the arrow reads it, and that is seen.
        QVERIFY(!drawn(QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)).isNull());
        QVERIFY(pictureFormatLoaded());
    }

    void arrowsAreTheStylesOwn_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // The third picture is labelled as not deferred, so requests that the wrapper merely
        // passes on are covered as well.
        const QList<QPair<const char *, QStyle::StandardPixmap>> pictures = {
            {"horizontal", QStyle::SP_ToolBarHorizontalExtensionButton},
            {"vertical", QStyle::SP_ToolBarVerticalExtensionButton},
            {"not deferred", QStyle::SP_ArrowBack}};
        for (const auto &[name, which] : pictures) {
            QTest::addRow("%s, left to right", name) << int(which) << Qt::LeftToRight;
            QTest::addRow("%s, right to left", name) << int(which) << Qt::RightToLeft;
        }
    }

    void arrowsAreTheStylesOwn()
    {
        QFETCH(int, which);
        QFETCH(Qt::LayoutDirection, direction);
        const auto sp = QStyle::StandardPixmap(which);
        // The factory hands over ownership, hence the unique_ptr. This style does not go through
        // deferStyleIcons(), so it gives the picture to compare with.
        std::unique_ptr<QStyle> plain(QStyleFactory::create(m_styleName));
        QVERIFY(plain);
        const QIcon expected = arrow(plain.get(), sp, direction);
        const QIcon deferred = arrow(QApplication::style(), sp, direction);
        QVERIFY(!deferred.isNull());
        QCOMPARE(drawn(deferred), drawn(expected));
        // The drawn comparison covers 16 by 16 only; this checks that the icon offers the same
        // sizes as well.
        QCOMPARE(deferred.availableSizes(), expected.availableSizes());
    }

    // Without an option the application's direction when the arrow was asked
    // for counts, as in the style itself, not the one when it is drawn.
    void directionIsTakenWhenAsked()
    {
        std::unique_ptr<QStyle> plain(QStyleFactory::create(m_styleName));
        const auto sp = QStyle::SP_ToolBarHorizontalExtensionButton;
        const QImage leftToRight = drawn(arrow(plain.get(), sp, Qt::LeftToRight));
        const QImage rightToLeft = drawn(arrow(plain.get(), sp, Qt::RightToLeft));
        if (leftToRight == rightToLeft)
            QSKIP("the style draws the same arrow both ways");
        // The icon is requested while the application runs right to left and drawn after it has
        // been set back. It must still show the right-to-left arrow, and a second request must
        // give the left-to-right one, so the first direction may not be kept for later requests.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        const QIcon asked = QApplication::style()->standardIcon(sp);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(drawn(asked), rightToLeft);
        QCOMPARE(drawn(QApplication::style()->standardIcon(sp)), leftToRight);
    }

    void secondCallKeepsTheStyle()
    {
        QStyle *wrapped = QApplication::style();
        auto *proxy = qobject_cast<QProxyStyle *>(wrapped);
        QVERIFY(proxy);
        QCOMPARE(proxy->baseStyle()->name(), m_styleName);
        // initTestCase() has wrapped the style already. Another wrapping would replace the
        // application's style and put a proxy inside a proxy, so both the pointer and the base
        // style's name are checked.
        deferStyleIcons();
        QCOMPARE(QApplication::style(), wrapped);
        QCOMPARE(proxy->baseStyle()->name(), m_styleName);
    }
};

QTEST_MAIN(TestDeferredStyle)
#include "tst_deferredstyle.moc"
