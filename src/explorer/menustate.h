#pragma once

#include "explorer/explorercommand.h"

#include <QString>
#include <array>

namespace mercanta {

// The context menu's entries by index, as the menu bar and toolbar mirror them.
namespace PopupEntry {
enum : int {
    New = 0, Sep1 = 1, SelectAll = 2, InvertSelection = 3, Sep4 = 4, ArrangeIcons = 5, LineUpIcons = 6, Sep7 = 7,
    MoveHere = 8, CopyHere = 9, Sep10 = 10, Delete = 11, Cut = 12, Copy = 13, Paste = 14, PasteSpecial = 15,
    Sep16 = 16, Invoice = 17, Credit = 18, Order = 19, Sep20 = 20, Properties = 21, Refresh = 22, Count = 23
};
}

// What the menu state depends on, read off the explorer at the moment.
struct MenuInputs {
    bool forDrop = false;          // shown for a drop rather than a right-click
    QString dropNodeKey;           // the tree's drop-highlighted node, if any
    QString dropNodeParentKey;
    QString selectedNodeKey;       // the tree's selected node, if any
    QString selectedNodeParentKey;
    bool hasSelectedNode = false;
    QString currentKind;           // "Products", "Recipients", ...
    bool deleteEnabled = false;    // the toolbar's "Delete" (a category is listed)
    bool cutPending = false;
    QString cutKind;
    int itemCount = 0;
    bool hasSelectedItem = false;
};

struct EntryState {
    bool enabled = true;
    bool visible = true;
};

struct MenuState {
    std::array<EntryState, PopupEntry::Count> entries;
    // Mirrors in the menu bar and toolbar.
    bool fileNew() const { return entries[PopupEntry::New].enabled; }
    bool fileDelete() const { return entries[PopupEntry::Delete].enabled; }
    bool fileProperties() const { return entries[PopupEntry::Properties].enabled; }
    bool cut() const { return entries[PopupEntry::Cut].enabled; }
    bool copy() const { return entries[PopupEntry::Copy].enabled; }
    bool paste() const { return entries[PopupEntry::Paste].enabled; }
};

// The entries' enabled and visible states for normal use or for a drop.
MenuState computeMenuState(const MenuInputs &in);

// The commands whose actions take their enabled state from the context
// menu's entries: "&New", "&Delete", "P&roperties", "Cu&t", "&Copy" and "&Paste".
struct CommandEnabled {
    Command command;
    bool enabled;
};
std::array<CommandEnabled, 6> mirroredCommands(const MenuState &state);

// The table a category node's items live in, from its master's key; empty for others.
QString kindOfMaster(const QString &masterKey);

} // namespace mercanta
