#pragma once

#include <QString>

namespace mercanta {

// What the navigation buttons depend on, read off the explorer.
struct NavInputs {
    bool hasSelectedItem = false;
    QString selectedText; // the selected item's text
    QString firstText;    // the first and last items' texts
    QString lastText;
    bool paneOpen = false;
    bool hasSelectedNode = false;
    int nodeCount = 0;
    bool selectedNodeHasParent = false;
};

struct NavState {
    bool back = false;
    bool forward = false;
    bool info = false;
    bool properties = false;
    bool upLevel = false;
    bool closePane = false; // the pane is open and "Info" went off
};

// The toolbar's "Back", "Forward", "Info", "Properties" and "UpLevel".
// Items are compared by text, not position: two items of equal text at the
// ends disable the button on either of them.
NavState computeNavButtons(const NavInputs &in);

} // namespace mercanta
