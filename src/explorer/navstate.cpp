/*
 * Derives the navigation buttons from a snapshot: item buttons need a selected item, and going up
 * needs a selected node with a parent.
 */
#include "explorer/navstate.h"

namespace mercanta {

NavState computeNavButtons(const NavInputs &in)
{
    NavState s;
    if (in.hasSelectedItem) {
        s.forward = in.selectedText != in.lastText;
        s.back = in.selectedText != in.firstText;
        s.info = true;
        s.properties = true;
    }
    s.closePane = in.paneOpen && !s.info;
    s.upLevel = in.hasSelectedNode && in.nodeCount >= 2 && in.selectedNodeHasParent;
    return s;
}

} // namespace mercanta
