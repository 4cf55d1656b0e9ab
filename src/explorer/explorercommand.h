#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace mercanta {

// Every command of the explorer. Each has one QAction (CommandActions), which
// the menu bar, the toolbar, the side bar and the context menu show; the
// window runs it by this value (frmExplorer::runCommand).
enum class Command {
    // Item commands.
    New,
    SelectAll,
    InvertSelection,
    ArrangeIcons,
    LineUpIcons,
    MoveHere,
    CopyHere,
    Delete,
    Cut,
    Copy,
    Paste,
    PasteSpecial,
    Invoice, // the selection handed to the transaction wizard
    Credit,
    Order,
    Properties,
    Refresh,
    // Navigation and the information pane.
    UpLevel,
    Back,
    Forward,
    Info,
    // View.
    ViewLarge,
    ViewSmall,
    ViewList,
    ViewDetails,
    ToggleToolbar,
    ToggleStatusBar,
    ToggleTreeView,
    ToggleActiveSideBar,
    Options,
    // The File menu's new documents and items, in the menu's order.
    NewInvoice,
    NewCreditNote,
    NewPurchaseOrder,
    NewClient,
    NewProduct,
    NewDistributor,
    FindTransaction,
    // Side bar only.
    Inventory,
    TransactionWizard,
    Statistics,
    // Help and the window.
    HelpContents,
    HelpSearch,
    About,
    Close,
    // File: the whole database copied out and back.
    BackUp,
    Restore,
    Count
};

constexpr int CommandCount = int(Command::Count);

// The command of a context-menu entry by its index; none for separators.
std::optional<Command> popupCommand(int index);
// Whether a context-menu entry takes its enabled state from its command's
// action (the entries the menu bar and toolbar mirror); the others keep a
// state of their own, which may differ from the menu bar's.
bool popupEntryFollowsCommand(int index);
// The command of a toolbar button by its key ("Cut", "ViewLarge", ...), and back.
std::optional<Command> toolbarCommand(QStringView key);
QString toolbarKey(Command command);
// The File menu's "New ..." entries by their index (0 "New Invoice" .. 6 "Find Transaction").
std::optional<Command> fileNewCommand(int index);
// The side-bar buttons by their index (0 "Inventory" .. 5 "New Client").
std::optional<Command> sideBarCommand(int index);
// The view-mode commands and the list mode (0..3) each stands for.
std::optional<int> viewModeOf(Command command);
std::optional<Command> viewModeCommand(int mode);

} // namespace mercanta
