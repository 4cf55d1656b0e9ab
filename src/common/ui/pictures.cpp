#include "common/ui/pictures.h"

#include "common/ui/lazyiconengine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <optional>
#include <QImageReader>

#include <algorithm>
#include <utility>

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

namespace {

// Parses its picture only when first drawn: the explorer makes some sixty
// pictures at start-up and shows only a few of them.
class DeferredIconEngine : public LazyIconEngine
{
public:
    explicit DeferredIconEngine(const QString &path) : m_path(path) {}
    QIconEngine *clone() const override { return new DeferredIconEngine(m_path); }
    QString key() const override { return QStringLiteral("mercanta-deferred"); }
    // Answered without parsing: a layout asks for sizes before anything is drawn.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    bool isNull() override { return false; }

protected:
    QIcon load() override { return QIcon(m_path); }

private:
    QString m_path;
};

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
    return QIcon(new DeferredIconEngine(hasPicture(key) ? iconPath(key) : iconPath(QStringLiteral("Unknown"))));
}

namespace {

// The splash draws its artwork while the program starts; rendering the
// drawings (and their lettering) costs more than reading back what an
// earlier start rendered, so renderings and sizes are kept in the user's
// cache, under a name that changes with the drawing. Empty for an unknown name.
QString cachePath(const QString &name, const QString &variant, const char *suffix)
{
    QFile source(artPath(name));
    if (source.fileName().isEmpty() || !source.open(QIODevice::ReadOnly))
        return {};
    const QByteArray hash = QCryptographicHash::hash(source.readAll(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("%1/Ledgrove/Mercanta/%2-%3-%4.%5")
        .arg(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation), name, variant,
             QString::fromLatin1(hash), QLatin1String(suffix));
}

// Replaces a cache file whole; a cache that cannot be written is no fault.
void writeCacheFile(const QString &path, const QByteArray &head, const char *data, qint64 size)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(head) == head.size() && out.write(data, size) == size)
        out.commit();
}

} // namespace

QSize artworkSize(const QString &name)
{
    ensureRegistered();
    const QString cached = cachePath(name, QStringLiteral("own"), "size");
    if (cached.isEmpty())
        return {};
    QFile file(cached);
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> parts = file.read(32).trimmed().split('x');
        bool w = false, h = false;
        const QSize size = parts.size() == 2 ? QSize(parts[0].toInt(&w), parts[1].toInt(&h)) : QSize();
        if (w && h && size.isValid() && !size.isEmpty())
            return size;
    }
    QImageReader reader(artPath(name));
    const QSize size = reader.canRead() ? reader.size() : QSize();
    if (size.isValid() && !size.isEmpty())
        writeCacheFile(cached, QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()), nullptr, 0);
    return size;
}

namespace {

// A rendering: a small header, then the pixels as they lie in memory, so
// that reading one back is a copy, not a decode.
struct CachedHeader
{
    quint32 magic;
    qint32 width;
    qint32 height;
    qint32 format;
};
constexpr quint32 CachedMagic = 0x3143524D; // "MRC1"
constexpr QImage::Format CachedFormat = QImage::Format_ARGB32_Premultiplied;

QImage readCached(const QString &path, const QSize &pixels)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    CachedHeader header{};
    if (file.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header)
        || header.magic != CachedMagic || header.format != CachedFormat
        || QSize(header.width, header.height) != pixels)
        return {};
    QImage image(pixels, CachedFormat);
    // A short or overlong file is a damaged one: render afresh.
    if (image.isNull() || file.size() != qint64(sizeof header) + image.sizeInBytes()
        || file.read(reinterpret_cast<char *>(image.bits()), image.sizeInBytes()) != image.sizeInBytes())
        return {};
    return image;
}

} // namespace

QPixmap artwork(const QString &name, const QSize &size, qreal devicePixelRatio)
{
    ensureRegistered();
    if (size.isEmpty())
        return {};
    const QSize pixels = size * devicePixelRatio;
    const QString cached =
        cachePath(name, QStringLiteral("%1x%2").arg(pixels.width()).arg(pixels.height()), "pixels");
    if (cached.isEmpty())
        return {};
    QImage image = readCached(cached, pixels);
    if (image.isNull()) {
        QImageReader reader(artPath(name));
        if (!reader.canRead())
            return {};
        reader.setScaledSize(pixels);
        image = reader.read().convertToFormat(CachedFormat);
        if (!image.isNull()) {
            const CachedHeader header{CachedMagic, image.width(), image.height(), CachedFormat};
            writeCacheFile(cached, QByteArray(reinterpret_cast<const char *>(&header), sizeof header),
                           reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
        }
    }
    // Handed over, not copied: the splash reads some hundred kilobytes here.
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace mercanta
