#pragma once

#include <Qt>

namespace mercanta {

// Keyboard switching between the tabs of a tab strip: Ctrl+Tab selects the
// next tab, Ctrl+Shift+Tab the previous one, both wrapping; Alt is ignored.
// Returns the index to select, which is current itself for any other key.
int tabSwitchIndex(int count, int current, int key, Qt::KeyboardModifiers modifiers);

// True when the key is one of the two switching keys.
bool isTabSwitchKey(int key, Qt::KeyboardModifiers modifiers);

} // namespace mercanta
