#pragma once

#include <QStringList>

namespace mercanta {

// The entry that completes what was typed into a recipient box: the first
// that begins with it (upper and lower case alike), searched from the second
// entry on, the first entry last. -1 when none does or nothing was typed.
int recipientCompletion(const QStringList &entries, const QString &typed);

} // namespace mercanta
