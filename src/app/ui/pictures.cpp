#include "app/ui/pictures.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

// The resources are linked from a static library: nothing refers to them, so
// they are registered by hand before the first use.
static void registerPictures()
{
    Q_INIT_RESOURCE(mercanta);
}

namespace mercanta {

namespace {

void ensureRegistered()
{
    static const bool registered = (registerPictures(), true);
    Q_UNUSED(registered);
}

QString iconPath(const QString &key)
{
    return QStringLiteral(":/icons/") + key + QStringLiteral(".svg");
}

QString artPath(const QString &name)
{
    if (name.contains(QLatin1Char('/')))
        return QString();
    return QStringLiteral(":/art/") + name + QStringLiteral(".svg");
}

} // namespace

bool hasPicture(const QString &key)
{
    ensureRegistered();
    // Keys are plain names; anything else must not reach into other folders.
    const bool plain = !key.isEmpty() && std::all_of(key.cbegin(), key.cend(), [](QChar c) {
        return c.unicode() < 128 && c.isLetterOrNumber();
    });
    return plain && QFile::exists(iconPath(key));
}

QIcon picture(const QString &key)
{
    return QIcon(hasPicture(key) ? iconPath(key) : iconPath(QStringLiteral("Unknown")));
}

QSize artworkSize(const QString &name)
{
    ensureRegistered();
    QImageReader reader(artPath(name));
    return reader.canRead() ? reader.size() : QSize();
}

QPixmap artwork(const QString &name, const QSize &size, qreal devicePixelRatio)
{
    ensureRegistered();
    QImageReader reader(artPath(name));
    if (!reader.canRead() || size.isEmpty())
        return {};
    reader.setScaledSize(size * devicePixelRatio);
    QPixmap pixmap = QPixmap::fromImage(reader.read());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace mercanta
