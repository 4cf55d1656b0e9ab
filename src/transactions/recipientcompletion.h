#pragma once

#include <QStringList>

namespace mercanta {

// The entry that completes what was typed into the recipient box: the first
// that begins with it (any letter case), searched from the second entry on,
// the first entry last. -1 when none does.
int recipientCompletion(const QStringList &entries, const QString &typed);

} // namespace mercanta
