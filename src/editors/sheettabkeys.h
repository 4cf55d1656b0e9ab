#pragma once

#include <Qt>

namespace mercanta {

// Ctrl+Tab picks the next tab and Ctrl+Shift+Tab the previous one, both
// wrapping around; Alt is ignored. Gives the tab to select, or -1 when the
// key does not switch tabs.
int switchedTab(int current, int count, int key, Qt::KeyboardModifiers modifiers);

} // namespace mercanta
