/*
 * Checks the picture and artwork lookups by drawing what they return and inspecting the pixels, so
 * a blank or wrongly sized image fails where a null check alone would pass. The icon tests turn a
 * QIcon into an ARGB image with rendered(), measure it with coverage(), and compare it with the
 * drawing for the key "Unknown", which stands in for keys that have no picture. The artwork tests
 * ask for a name at an exact size and check the pixels returned. The data tables supply the keys
 * and sizes; no state passes from one test to the next.
 */
#include "common/ui/pictures.h"
#include "support/testenv.h"

#include <QtTest>

using namespace mercanta;

namespace {

// Each id here needs two pictures, the plain one and one under the id with "O" added: "AA" and
// "AAO". "AE" is left out on purpose, as unknownFallback uses it as a category without a picture.
const QStringList categoryIds{"AA", "AB", "AC", "AD", "BA", "BB", "BC", "BD", "BE",
                              "BF", "BG", "CA", "CB", "CC", "CD", "DA", "DB", "SA"};

// Share of pixels that are drawn (not transparent).
double coverage(const QImage &image)
{
    // Partly transparent pixels count in full. A 16 by 16 image has 256 pixels, so passing the
    // 0.15 limit takes at least 39 drawn ones.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0;
    // An image without pixels gives 0.0 / 0, which is not a number and fails a "greater than"
    // check.
    return double(drawn) / (image.width() * image.height());
}

// The fixed format matters because QImage equality also compares formats; without it two like
// drawings could differ.
QImage rendered(const QIcon &icon, int size)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT
private slots:
    void everyKeyRenders_data();
    void everyKeyRenders();
    void unknownFallback_data();
    void unknownFallback();
    void openVariantsDiffer();
    void artworkAtExactSize_data();
    void artworkAtExactSize();
    void unknownArtwork();
};

void TestPictures::everyKeyRenders_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("size");
    const QStringList toolbar{"Back", "Forward", "Cut",  "Copy",   "Paste",   "Delete", "Properties", "LargeIcon",
                              "SmallIcon", "List", "Report", "UpLevel", "Refresh", "Info", "Ledgrove", "Print"};
    const QStringList tree{"Root", "Setup", "Closed", "Open", "Printer", "Reports"};
    for (const QString &key : toolbar + tree)
        QTest::addRow("%s", qPrintable(key)) << key << 16;
    for (const QString &id : categoryIds) {
        QTest::addRow("%s at 16", qPrintable(id)) << id << 16;
        QTest::addRow("%s at 32", qPrintable(id)) << id << 32;
        QTest::addRow("%sO", qPrintable(id)) << id + QLatin1Char('O') << 16;
    }
    QTest::newRow("Reports at 32") << "Reports" << 32;
    for (const char *key : {"Inventory", "Transaction", "Statistics", "NewClient", "NewProduct", "NewDistributor"})
        QTest::addRow("%s", key) << QString::fromLatin1(key) << 40;
    QTest::newRow("Mercanta at 16") << "Mercanta" << 16;
    QTest::newRow("Mercanta at 48") << "Mercanta" << 48;
    QTest::newRow("Unknown at 16") << "Unknown" << 16;
    QTest::newRow("Unknown at 32") << "Unknown" << 32;
}

void TestPictures::everyKeyRenders()
{
    QFETCH(QString, key);
    QFETCH(int, size);
    QVERIFY(hasPicture(key));
    const QIcon icon = picture(key);
    QVERIFY(!icon.isNull());
    // Sizes 16 and 32 are tried for every key, whatever its row says; the row's own size adds a
    // third, such as 40 or 48.
    for (int s : {16, 32, size}) {
        const QImage image = rendered(icon, s);
        QCOMPARE(image.size(), QSize(s, s));
        QVERIFY2(coverage(image) > 0.15, qPrintable(QStringLiteral("%1 at %2: %3").arg(key).arg(s).arg(coverage(image))));
    }
    // A picture of its own, not the stand-in.
    if (key != QLatin1String("Unknown"))
        QVERIFY(rendered(icon, 16) != rendered(picture(QStringLiteral("Unknown")), 16));
}

void TestPictures::unknownFallback_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("category without a picture") << "AE";
    QTest::newRow("open state of it") << "AEO";
    QTest::newRow("lower case id") << "aa";
    QTest::newRow("empty") << "";
    QTest::newRow("path-like") << "../icons/Back";
}

void TestPictures::unknownFallback()
{
    QFETCH(QString, key);
    QVERIFY(!hasPicture(key));
    const QIcon icon = picture(key);
    QVERIFY(!icon.isNull());
    // The fallback has to match at both sizes, since an icon may hold separate drawings for 16 and
    // 32.
    QCOMPARE(rendered(icon, 16), rendered(picture(QStringLiteral("Unknown")), 16));
    QCOMPARE(rendered(icon, 32), rendered(picture(QStringLiteral("Unknown")), 32));
}

void TestPictures::openVariantsDiffer()
{
    for (const QString &id : categoryIds)
        QVERIFY2(rendered(picture(id), 16) != rendered(picture(id + QLatin1Char('O')), 16), qPrintable(id));
    QVERIFY(rendered(picture(QStringLiteral("Closed")), 16) != rendered(picture(QStringLiteral("Open")), 16));
}

void TestPictures::artworkAtExactSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("logo as on About") << "Logo" << QSize(142, 70);
    // 89 by 56 has other proportions than 142 by 70, so the artwork must fill the size asked for
    // and not keep its own shape.
    QTest::newRow("logo stretched") << "Logo" << QSize(89, 56);
    QTest::newRow("splash tile") << "SplashTile" << QSize(200, 130);
    QTest::newRow("splash artwork") << "SplashArtwork" << QSize(134, 187);
    QTest::newRow("splash banner") << "SplashBanner" << QSize(414, 103);
    QTest::newRow("about panel") << "AboutPanel" << QSize(362, 170);
    QTest::newRow("tip bulb") << "TipBulb" << QSize(32, 32);
    QTest::newRow("wizard product") << "WizardProduct" << QSize(131, 131);
    QTest::newRow("wizard finish") << "WizardFinish" << QSize(129, 201);
}

void TestPictures::artworkAtExactSize()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QVERIFY(artworkSize(name).isValid());
    const QPixmap pixmap = artwork(name, size);
    QCOMPARE(pixmap.size(), size);
    QVERIFY(coverage(pixmap.toImage().convertToFormat(QImage::Format_ARGB32)) > 0.15);
    const QPixmap sharp = artwork(name, size, 2.0);
    QCOMPARE(sharp.size(), size * 2);
    // At ratio 2.0 the 142 by 70 logo has 284 by 140 pixels but still takes up 142 by 70 in layout
    // units.
    QCOMPARE(sharp.deviceIndependentSize().toSize(), size);
}

void TestPictures::unknownArtwork()
{
    QVERIFY(artwork(QStringLiteral("NoSuchArt"), QSize(10, 10)).isNull());
    QVERIFY(!artworkSize(QStringLiteral("NoSuchArt")).isValid());
    // An empty size gives a null pixmap even for a name that exists.
    QVERIFY(artwork(QStringLiteral("Logo"), QSize()).isNull());
    QVERIFY(artwork(QStringLiteral("../art/Logo"), QSize(10, 10)).isNull());
}

MERCANTA_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
