/*
 * Paints an icon for a key at run time. picture() swaps a key outside a fixed set for "Unknown",
 * then has tile() draw it at 16 and at 32 pixels. The set is built on first use and kept, while
 * the pixmaps are painted anew on each call.
 */
#include "app/ui/pictures.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QSet>

// Stand-in pictures drawn from the key until the program's artwork is in:
// a tile of a colour of its own per key, with the key's first letters.

namespace mercanta {

namespace {

const QSet<QString> &knownKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> k{QStringLiteral("Root"), QStringLiteral("Setup"), QStringLiteral("Closed"),
                        QStringLiteral("Open"), QStringLiteral("Printer"), QStringLiteral("Reports"),
                        QStringLiteral("Back"), QStringLiteral("Forward"), QStringLiteral("Cut"),
                        QStringLiteral("Copy"), QStringLiteral("Paste"), QStringLiteral("Delete"),
                        QStringLiteral("Properties"), QStringLiteral("LargeIcon"), QStringLiteral("SmallIcon"),
                        QStringLiteral("List"), QStringLiteral("Report"), QStringLiteral("UpLevel"),
                        QStringLiteral("Refresh"), QStringLiteral("Info"), QStringLiteral("Ledgrove"),
                        QStringLiteral("Print"), QStringLiteral("Inventory"), QStringLiteral("Transaction"),
                        QStringLiteral("Statistics"), QStringLiteral("NewDistributor"),
                        QStringLiteral("NewProduct"), QStringLiteral("NewClient"), QStringLiteral("Mercanta"),
                        QStringLiteral("Unknown")};
        for (const char *id : {"AA", "AB", "AC", "AD", "BA", "BB", "BC", "BD", "BE", "BF", "BG", "CA", "CB", "CC",
                               "CD", "DA", "DB", "SA"}) {
            // AA gives both AA and AAO. tile() prints just the first two characters, so the two
            // show the same letters and only their colour can tell them apart.
            k.insert(QString::fromLatin1(id));
            k.insert(QString::fromLatin1(id) + QLatin1Char('O'));
        }
        return k;
    }();
    return keys;
}

QPixmap tile(const QString &key, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const bool unknown = key == QLatin1String("Unknown");
    // A seed given here, instead of the one Qt picks per process, keeps a key's hue the same from
    // start to start. The remainder is 0 to 359, the range of hues fromHsv() accepts.
    const QColor fill = unknown ? QColor(0x90, 0x90, 0x90)
                                : QColor::fromHsv(int(qHash(key, 7u) % 360u), 110, 200);
    p.setPen(fill.darker(160));
    p.setBrush(fill);
    // The half-pixel inset puts the one-pixel outline exactly on whole pixels and inside the
    // pixmap: at size 16 the rectangle runs from 0.5 to 15.5, so the line covers 0 to 16.
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
    QFont f = p.font();
    f.setPixelSize(size <= 16 ? 8 : 13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, unknown ? QStringLiteral("?") : key.left(2));
    return pm;
}

} // namespace

QIcon picture(const QString &key)
{
    const QString k = knownKeys().contains(key) ? key : QStringLiteral("Unknown");
    QIcon icon;
    icon.addPixmap(tile(k, 16));
    icon.addPixmap(tile(k, 32));
    return icon;
}

} // namespace mercanta
