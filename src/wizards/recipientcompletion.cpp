/*
 * Searches the entries once round for a beginning that matches.
 */
#include "wizards/recipientcompletion.h"

namespace mercanta {

int completionIndex(const QStringList &entries, const QString &text)
{
    const int n = int(entries.size());
    if (text.isEmpty() || n == 0)
        return -1;
    // With three entries the order is 1, 2, 0.
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        if (entries.at(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

} // namespace mercanta
