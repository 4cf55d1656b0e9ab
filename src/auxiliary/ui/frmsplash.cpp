/*
 * Shows a frameless window tiled with one block of a wallpaper, with two pictures on top. m_wait
 * is filled when the window is first shown and emptied when it closes or is destroyed. Closing
 * also deletes the window, so whoever keeps a pointer to it needs a guarded one.
 */
#include "auxiliary/ui/frmsplash.h"

#include "common/twips.h"
#include "common/ui/pictures.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace mercanta {

namespace {

constexpr int px(int twips)
{
    return twipsToPixels(twips);
}

QLabel *addPicture(QWidget *parent, const char *name, const QString &art, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setPixmap(artwork(art, geometry.size(), parent->devicePixelRatioF()));
    return label;
}

} // namespace

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(px(6420), px(4635));
    setCursor(Qt::WaitCursor);

    // The wallpaper's top-left block at its own size.
    const qreal dpr = devicePixelRatioF();
    const QSize wallpaper = artworkSize(QStringLiteral("SplashTile"));
    const QPixmap full = artwork(QStringLiteral("SplashTile"), wallpaper, dpr);
    // Pixmaps are cut in device pixels, so at a ratio of 2 the block is twice TileWidth by twice
    // TileHeight. Setting the ratio afterwards makes it paint at TileWidth by TileHeight, the
    // steps paintEvent() takes.
    const QSize block = QSize(TileWidth, TileHeight) * dpr;
    m_tile = full.size() == block ? full : full.copy(QRect(QPoint(0, 0), block));
    m_tile.setDevicePixelRatio(dpr);

    addPicture(this, "imgArtwork", QStringLiteral("SplashArtwork"), QRect(px(4275), px(90), px(2010), px(2805)));
    addPicture(this, "imgBanner", QStringLiteral("SplashBanner"), QRect(px(90), px(2970), px(6210), px(1545)));

    if (const QScreen *s = screen())
        move(s->geometry().center() - rect().center());
}

frmSplash::~frmSplash()
{
    // Covers a splash deleted without being closed; after closeEvent() the reset finds m_wait
    // empty and does nothing.
    restorePointer();
}

void frmSplash::showEvent(QShowEvent *event)
{
    // Start-up may hide the splash for a question and show it again; m_wait is then still held and
    // is not replaced.
    if (!m_wait)
        m_wait.emplace();
    QWidget::showEvent(event);
}

void frmSplash::closeEvent(QCloseEvent *event)
{
    restorePointer();
    QWidget::closeEvent(event);
}

void frmSplash::restorePointer()
{
    m_wait.reset();
}

void frmSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_tile.isNull())
        return;
    // The last column and row are clipped at the edges, never squeezed.
    for (int x = 0; x < width(); x += TileWidth)
        for (int y = 0; y < height(); y += TileHeight)
            p.drawPixmap(x, y, m_tile);
}

} // namespace mercanta
