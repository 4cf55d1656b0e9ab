/*
 * Builds the QAction for each explorer command from one static table and reports triggers as a
 * single signal carrying the command. The constructor uses the enumeration value as row number, so
 * Descriptions, m_actions and Command must share one order. A row gives the caption, object name,
 * picture, shortcut and starting state; view modes also join an exclusive group, and entries of
 * menu arrays get an index that becomes part of their name. Since the menus add these same
 * actions, a later setEnabled shows there at once.
 */
#include "explorer/ui/commandactions.h"

#include "common/ui/pictures.h"
#include "explorer/menustate.h"

#include <QAction>
#include <QActionGroup>

namespace mercanta {

namespace {

// Menu entries that share a name and an index, as one array of entries.
bool isArrayName(const QString &name)
{
    // The constructor appends the index to these names to keep them distinct; a name not listed
    // here stays as the table has it.
    return name == QLatin1String("mnuPopupSub") || name == QLatin1String("mnuDummy")
           || name == QLatin1String("mnuListViewMode");
}

// Bits combined per row: Checkable | Disabled is 5, which the constructor's tests read as
// checkable, unchecked and disabled.
enum Flag : unsigned {
    None = 0,
    Checkable = 1,
    Checked = 2,
    Disabled = 4, // at start; the menu state enables it when it applies
};

// Texts must not be null, because the constructor dereferences toolTip and picture to test for an
// empty string. They are converted as Latin-1.
struct Description {
    Command command;
    const char *name;    // object name: the menu bar's name where the command is on it
    const char *caption; // in the menu bar (the context menu has its own captions)
    const char *toolTip; // on the toolbar or side bar; empty: none
    const char *picture; // empty: none
    QKeyCombination shortcut = {};
    unsigned flags = None;
};

using C = Command;

// In the order of the enumeration. The File menu's "New ..." entries are
// named alike and found in this order.
const Description Descriptions[] = {
    {C::New, "mnuFileNew", "&New", "", "", {}, Disabled},
    {C::SelectAll, "mnuEditSelectAll", "Select &All", "", "", Qt::CTRL | Qt::Key_A, Disabled},
    {C::InvertSelection, "mnuEditInvertSelection", "&Invert Selection", "", "", {}, Disabled},
    {C::ArrangeIcons, "mnuViewArrangeIcons", "Arrange &Icons", "", "", {}, Disabled},
    {C::LineUpIcons, "mnuViewLineUpIcons", "Li&ne Up Icons", "", "", {}, None},
    {C::MoveHere, "mnuPopupSub", "Move Here", "", "", {}, Disabled},
    {C::CopyHere, "mnuPopupSub", "Copy Here", "", "", {}, Disabled},
    {C::Delete, "mnuFileDelete", "&Delete", "Delete", "Delete", {}, Disabled},
    {C::Cut, "mnuEditCut", "Cu&t", "Cut", "Cut", Qt::CTRL | Qt::Key_X, Disabled},
    {C::Copy, "mnuEditCopy", "&Copy", "Copy", "Copy", Qt::CTRL | Qt::Key_C, Disabled},
    {C::Paste, "mnuEditPaste", "&Paste", "Paste", "Paste", Qt::CTRL | Qt::Key_V, Disabled},
    {C::PasteSpecial, "mnuEditPasteSpecial", "Paste &Special...", "", "", {}, Disabled},
    {C::Invoice, "mnuPopupSub", "In&voice", "", "", {}, Disabled},
    {C::Credit, "mnuPopupSub", "Credi&t", "", "", {}, Disabled},
    {C::Order, "mnuPopupSub", "&Order", "", "", {}, Disabled},
    {C::Properties, "mnuFileProperties", "Propert&ies", "Properties", "Properties", {}, Disabled},
    {C::Refresh, "mnuViewRefresh", "&Refresh", "Refresh", "Refresh", {}, None},
    {C::UpLevel, "cmdUpLevel", "Up one level in the Tree", "Up one level in the Tree", "UpLevel", {}, Disabled},
    {C::Back, "cmdBack", "Previous Item", "Previous Item", "Back", {}, Disabled},
    {C::Forward, "cmdForward", "Next Item", "Next Item", "Forward", {}, Disabled},
    {C::Info, "cmdInfo", "Item Information", "Item Information", "Info", {}, Checkable | Disabled},
    {C::ViewLarge, "mnuListViewMode", "Lar&ge Icons", "Large Icon View", "LargeIcon", {}, Checkable | Checked},
    {C::ViewSmall, "mnuListViewMode", "S&mall Icons", "Small Icon View", "SmallIcon", {}, Checkable},
    {C::ViewList, "mnuListViewMode", "&List", "List View", "List", {}, Checkable},
    {C::ViewDetails, "mnuListViewMode", "&Details", "Details View", "Report", {}, Checkable},
    {C::ToggleToolbar, "mnuViewToolbar", "&Toolbar", "", "", {}, Checkable | Checked},
    {C::ToggleStatusBar, "mnuViewStatusBar", "Status &Bar", "", "", {}, Checkable | Checked},
    {C::ToggleTreeView, "mnuViewTreeView", "Tree &View", "", "", {}, Checkable | Checked},
    {C::ToggleActiveSideBar, "mnuViewActiveSideBar", "&Active SideBar", "", "", {}, Checkable | Checked},
    {C::Options, "mnuViewOptions", "&Options...", "", "", {}, None},
    {C::NewInvoice, "mnuDummy", "New Invoice", "", "", {}, None},
    {C::NewCreditNote, "mnuDummy", "New Credit Note", "", "", {}, None},
    {C::NewPurchaseOrder, "mnuDummy", "New Purchase Order", "", "", {}, None},
    {C::NewClient, "mnuDummy", "New Client", "New Client", "NewClient", {}, None},
    {C::NewProduct, "mnuDummy", "New Product", "New Product", "NewProduct", {}, None},
    {C::NewDistributor, "mnuDummy", "New Distributor", "New Distributor", "NewDistributor", {}, None},
    {C::FindTransaction, "mnuDummy", "Find Transaction", "", "", {}, None},
    {C::Inventory, "Inventory", "Inventory", "Inventory", "Inventory", {}, None},
    {C::TransactionWizard, "Transaction", "Transaction", "Transaction", "Transaction", {}, None},
    {C::Statistics, "Statistics", "Statistics", "Statistics", "Statistics", {}, None},
    {C::HelpContents, "mnuHelpContents", "&Contents", "", "", {}, None},
    {C::HelpSearch, "mnuHelpSearch", "&Search For Help On...", "", "", {}, None},
    {C::About, "mnuHelpAbout", "&About", "About...", "Ledgrove", {}, None},
    {C::Close, "mnuFileClose", "&Close", "", "", {}, None},
    {C::BackUp, "mnuFileBackUp", "&Back Up...", "", "", {}, None},
    {C::Restore, "mnuFileRestore", "&Restore...", "", "", {}, None},
};
// This catches a missing or extra row at compile time, but not two rows swapped; the constructor's
// Q_ASSERT checks the order, in builds that have assertions on.
static_assert(std::size(Descriptions) == std::size_t(CommandCount), "one description per command");

} // namespace

CommandActions::CommandActions(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("commandActions"));
    // Exclusive, so checking one view mode unchecks the one before; large icons start checked
    // through their table flags.
    m_viewModes = new QActionGroup(this);
    m_viewModes->setExclusive(true);
    for (int i = 0; i < CommandCount; ++i) {
        const Description &d = Descriptions[i];
        Q_ASSERT(int(d.command) == i);
        auto *a = new QAction(QString::fromLatin1(d.caption), this);
        a->setObjectName(QString::fromLatin1(d.name));
        // Without a tool tip of its own a QAction offers its caption, so rows with an empty one
        // are left to that default.
        if (*d.toolTip)
            a->setToolTip(QString::fromLatin1(d.toolTip));
        if (*d.picture) {
            a->setIcon(picture(QString::fromLatin1(d.picture)));
            // The key stays readable beside the icon. ExplorerMenus::showNode changes both
            // together, and other code that changes the icon has to do the same.
            a->setProperty("pictureKey", QString::fromLatin1(d.picture));
        }
        a->setIconVisibleInMenu(false); // the menus show words only
        if (d.shortcut != QKeyCombination())
            a->setShortcut(QKeySequence(d.shortcut));
        // Checkable goes first, since a checked state means nothing on an action that cannot be
        // checked.
        a->setCheckable(d.flags & Checkable);
        a->setChecked(d.flags & Checked);
        a->setEnabled(!(d.flags & Disabled));
        if (const std::optional<int> mode = viewModeOf(d.command)) {
            a->setProperty("index", *mode);
            m_viewModes->addAction(a);
        }
        // The index counts from NewInvoice, which gets 0, up to FindTransaction, which gets 6.
        // This relies on the seven commands standing together in the enumeration.
        if (d.command >= C::NewInvoice && d.command <= C::FindTransaction)
            a->setProperty("index", i - int(C::NewInvoice));
        // The index is the entry's position in the context menu, found by searching popupCommand.
        // The test compares the bare table name, so it must run before the index is appended
        // below.
        if (a->objectName() == QLatin1String("mnuPopupSub")) { // only in the context menu
            for (int p = 0; p < PopupEntry::Count; ++p) {
                if (popupCommand(p) == d.command)
                    a->setProperty("index", p);
            }
        }
        // Entries of one menu array are told apart by their index.
        if (const QVariant index = a->property("index"); index.isValid() && isArrayName(a->objectName()))
            a->setObjectName(a->objectName() + QString::number(index.toInt()));
        const Command command = d.command;
        connect(a, &QAction::triggered, this, [this, command] { emit triggered(command); });
        m_actions[std::size_t(i)] = a;
        // The separator takes index 7, right after FindTransaction's 6. It is no command, so it
        // stays out of m_actions and is reached through fileNewSeparator; ExplorerMenus::setUp
        // places it.
        if (command == C::FindTransaction) {
            m_fileNewSeparator = new QAction(this);
            m_fileNewSeparator->setObjectName(QStringLiteral("mnuDummy7"));
            m_fileNewSeparator->setSeparator(true);
            m_fileNewSeparator->setProperty("index", 7);
        }
    }
}

// The context menu's separate entries pick the change up through the action's changed signal,
// where popupEntryFollowsCommand says so.
void CommandActions::setEnabled(Command command, bool enabled)
{
    action(command)->setEnabled(enabled);
}

} // namespace mercanta
