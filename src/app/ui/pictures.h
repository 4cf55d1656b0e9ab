#pragma once

#include <QIcon>
#include <QString>

namespace mercanta {

// The program's pictures by key: toolbar images, tree and list images
// (category IDs, ID + "O" for a selected tree node, ...), side-bar buttons.
// A key without a picture of its own gets the "Unknown" picture.
QIcon picture(const QString &key);

} // namespace mercanta
