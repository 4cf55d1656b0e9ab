#include "common/ui/pictures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <optional>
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

namespace {

// Parses its picture only when first drawn: the explorer makes some sixty
// pictures at start-up and shows only a few of them.
class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(const QString &path) : m_path(path) {}
    QIconEngine *clone() const override { return new DeferredIconEngine(m_path); }
    QString key() const override { return QStringLiteral("mercanta-deferred"); }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return real().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return real().pixmap(size, scale, mode, state);
    }

private:
    QIcon &real()
    {
        if (!m_icon)
            m_icon = QIcon(m_path);
        return *m_icon;
    }
    QString m_path;
    std::optional<QIcon> m_icon;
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

QSize artworkSize(const QString &name)
{
    ensureRegistered();
    QImageReader reader(artPath(name));
    return reader.canRead() ? reader.size() : QSize();
}

QPixmap artwork(const QString &name, const QSize &size, qreal devicePixelRatio)
{
    ensureRegistered();
    if (size.isEmpty())
        return {};
    const QSize pixels = size * devicePixelRatio;
    // The splash draws its artwork while the program starts; rendering the
    // drawings (and their lettering) costs more than reading back a picture
    // rendered on an earlier start, so renderings are kept in the user's cache.
    QFile source(artPath(name));
    if (source.fileName().isEmpty() || !source.open(QIODevice::ReadOnly))
        return {};
    const QByteArray hash = QCryptographicHash::hash(source.readAll(), QCryptographicHash::Sha1).toHex().left(16);
    const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                             + QStringLiteral("/Ledgrove/Mercanta");
    const QString cached = QStringLiteral("%1/%2-%3x%4-%5.png")
                               .arg(cacheDir, name)
                               .arg(pixels.width())
                               .arg(pixels.height())
                               .arg(QString::fromLatin1(hash));
    QImage image;
    if (!image.load(cached, "PNG") || image.size() != pixels) {
        QImageReader reader(artPath(name));
        if (!reader.canRead())
            return {};
        reader.setScaledSize(pixels);
        image = reader.read();
        if (!image.isNull() && QDir().mkpath(cacheDir)) {
            QSaveFile out(cached);
            if (out.open(QIODevice::WriteOnly) && image.save(&out, "PNG"))
                out.commit();
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace mercanta
