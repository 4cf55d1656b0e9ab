#pragma once

#include <QString>

namespace mercanta {

// What a document line whose product has left the catalogue (deleted by
// another tool) shows and prints as the product's description.
inline QString productGoneDescription()
{
    return QStringLiteral("(no longer in the catalogue)");
}

} // namespace mercanta
