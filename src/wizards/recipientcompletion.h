#pragma once

#include <QString>
#include <QStringList>

namespace mercanta {

// The entry that typing this text completes to: the first that begins with
// it, upper and lower case alike, searched from the second entry on with the
// first entry last; -1 when none does (or the text is empty).
int completionIndex(const QStringList &entries, const QString &text);

} // namespace mercanta
