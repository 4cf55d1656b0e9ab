#include "editors/sheettabkeys.h"

namespace mercanta {

int switchedTab(int current, int count, int key, Qt::KeyboardModifiers modifiers)
{
    if (count <= 0 || !(modifiers & Qt::ControlModifier))
        return -1;
    // Shift+Tab arrives as Backtab from the platform, as Tab with Shift from others.
    const bool back = key == Qt::Key_Backtab || (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier));
    if (!back && key != Qt::Key_Tab)
        return -1;
    if (current < 0 || current >= count)
        current = 0;
    return back ? (current + count - 1) % count : (current + 1) % count;
}

} // namespace mercanta
