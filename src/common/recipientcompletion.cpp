/*
 * Matches typed text against the list entries by prefix; k runs from 1 to n, so index 0 comes
 * last.
 */
#include "common/recipientcompletion.h"

namespace mercanta {

int recipientCompletion(const QStringList &entries, const QString &typed)
{
    const int n = int(entries.size());
    if (typed.isEmpty() || n == 0)
        return -1;
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        if (entries.at(i).startsWith(typed, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

} // namespace mercanta
