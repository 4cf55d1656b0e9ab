/*
 * Works out which context menu entries are enabled and visible from a snapshot of the explorer.
 * computeMenuState starts with entries that are enabled and visible, then applies the normal
 * state, the drop rules, the tree selection and the list contents in that order, so a later step
 * overrides an earlier one. mirroredCommands reads its flags from the finished state, and nothing
 * is kept between calls.
 */
#include "explorer/menustate.h"

namespace mercanta {

QString kindOfMaster(const QString &masterKey)
{
    if (masterKey == QLatin1String("A") || masterKey == QLatin1String("B"))
        return QStringLiteral("Products");
    if (masterKey == QLatin1String("C") || masterKey == QLatin1String("D") || masterKey == QLatin1String("S"))
        return QStringLiteral("Recipients");
    return QString();
}

MenuState computeMenuState(const MenuInputs &in)
{
    using namespace PopupEntry;
    MenuState s;
    auto &e = s.entries;
    // Normal state first.
    e[SelectAll].enabled = false;
    e[InvertSelection].enabled = false;
    e[MoveHere].visible = false;
    e[Delete].enabled = in.deleteEnabled;
    e[Cut].enabled = false;
    e[Copy].enabled = false;
    e[Properties].enabled = false;
    // Hidden for the whole run.
    for (int i : {Sep7, CopyHere, PasteSpecial}) {
        e[i].visible = false;
        e[i].enabled = false;
    }

    if (in.forDrop) {
        for (int i : {New, Sep1, SelectAll, InvertSelection, Sep4, ArrangeIcons, LineUpIcons, Sep10, Delete, Cut,
                      Copy, Paste, Sep16, Sep20, Properties, Refresh})
            e[i].visible = false;
        const bool onCategory = !in.dropNodeKey.isEmpty() && in.dropNodeKey != QLatin1String("ROOT")
                                && in.dropNodeParentKey != QLatin1String("ROOT");
        // A category is a node below a master, so neither the node nor its parent may be ROOT.
        if (onCategory) {
            const QString target = kindOfMaster(in.dropNodeParentKey);
            // An unknown master gives an empty kind and leaves MoveHere hidden.
            if (!target.isEmpty())
                e[MoveHere].visible = in.currentKind == target;
            // With Products listed, a drop under master "A" shows MoveHere and hides these three;
            // a drop under "C" does the reverse.
            for (int i : {Invoice, Credit, Order})
                e[i].visible = !e[MoveHere].visible;
        }
    }

    if (in.hasSelectedNode) {
        const bool rootOrMaster = in.selectedNodeKey == QLatin1String("ROOT")
                                  || in.selectedNodeParentKey == QLatin1String("ROOT");
        if (rootOrMaster) {
            e[New].enabled = false;
            e[Paste].enabled = false;
        } else {
            // Cut items can go only into a list of their own kind.
            e[Paste].enabled = in.cutPending && in.cutKind == in.currentKind;
        }
    }

    if (in.itemCount > 0) {
        // With a single item there is nothing more to select or invert.
        if (in.itemCount >= 2) {
            e[SelectAll].enabled = true;
            e[InvertSelection].enabled = true;
        }
        if (in.hasSelectedItem) {
            e[Cut].enabled = in.currentKind != QLatin1String("Reports");
            e[Copy].enabled = true; // as text, whatever the list shows
            e[Properties].enabled = true;
        }
    }
    return s;
}

std::array<CommandEnabled, 6> mirroredCommands(const MenuState &state)
{
    const auto &e = state.entries;
    return {{{Command::New, e[PopupEntry::New].enabled},
             {Command::Delete, e[PopupEntry::Delete].enabled},
             {Command::Properties, e[PopupEntry::Properties].enabled},
             {Command::Cut, e[PopupEntry::Cut].enabled},
             {Command::Copy, e[PopupEntry::Copy].enabled},
             {Command::Paste, e[PopupEntry::Paste].enabled}}};
}

} // namespace mercanta
