/*
 * Walks the entries once, circularly through k % n: with 3 entries the indexes tried are 1, 2, 0.
 */
#include "transactions/recipientcompletion.h"

namespace mercanta {

int recipientCompletion(const QStringList &entries, const QString &typed)
{
    if (typed.isEmpty() || entries.isEmpty())
        return -1;
    const int n = int(entries.size());
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        if (entries.at(i).startsWith(typed, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

} // namespace mercanta
