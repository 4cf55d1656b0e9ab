#pragma once

#include <QIcon>
#include <QString>

namespace mercanta {

// The program's picture named by a key (a category ID); a null icon when
// there is none.
QIcon picture(const QString &key);

} // namespace mercanta
