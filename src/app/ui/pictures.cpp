#include "app/ui/pictures.h"

#include <QPainter>
#include <QPixmap>
#include <QStringList>

namespace mercanta {

// A plain stand-in: a tinted tile with the key's letters.
QIcon picture(const QString &key)
{
    static const QStringList known = {"AA", "AB", "AC", "AD", "BA", "BB", "BC", "BD", "BE",
                                      "BF", "BG", "CA", "CB", "CC", "CD", "DA", "DB", "SA"};
    if (!known.contains(key))
        return QIcon();
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv((key.at(0).unicode() * 47 + key.at(1).unicode() * 13) % 360, 90, 210));
    p.setPen(QColor(60, 60, 60));
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 5, 5);
    p.drawText(pixmap.rect(), Qt::AlignCenter, key);
    p.end();
    return QIcon(pixmap);
}

} // namespace mercanta
