#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace mercanta {

// The program's pictures by key: toolbar images ("Back", "Print", ...), tree
// and list images (category IDs, ID + "O" for a selected tree node, "Root",
// "Setup", "Closed", "Open", "Printer", "Reports"), side-bar buttons
// ("Inventory", ..., "NewDistributor") and the window icon "Mercanta".
// A key without a picture of its own gets the "Unknown" picture.
QIcon picture(const QString &key);
bool hasPicture(const QString &key);

// The program's artwork ("Logo", "SplashTile", "SplashArtwork",
// "SplashBanner", "AboutPanel", "TipBulb", "WizardProduct", "WizardFinish") drawn at exactly the given size in
// device-independent pixels; a null pixmap for an unknown name.
QPixmap artwork(const QString &name, const QSize &size, qreal devicePixelRatio = 1.0);
// The artwork's own size.
QSize artworkSize(const QString &name);

} // namespace mercanta
