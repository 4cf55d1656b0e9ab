#include "common/tabswitch.h"

namespace mercanta {

namespace {

// +1 next, -1 previous, 0 not a switching key.
int direction(int key, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ControlModifier))
        return 0;
    // Shift+Tab arrives as Backtab on most desktops.
    if (key == Qt::Key_Backtab)
        return -1;
    if (key == Qt::Key_Tab)
        return (modifiers & Qt::ShiftModifier) ? -1 : 1;
    return 0;
}

} // namespace

bool isTabSwitchKey(int key, Qt::KeyboardModifiers modifiers)
{
    return direction(key, modifiers) != 0;
}

int tabSwitchIndex(int count, int current, int key, Qt::KeyboardModifiers modifiers)
{
    const int d = direction(key, modifiers);
    if (d == 0 || count <= 0)
        return current;
    if (current < 0 || current >= count)
        return d > 0 ? 0 : count - 1;
    return (current + d + count) % count;
}

} // namespace mercanta
