/*
 * Translates between the places that offer a command and the Command values, by way of constant
 * tables. The context menu, File menu, side bar and view modes are looked up by position, so the
 * order of a table is part of its meaning and moving an entry changes what an index runs. The
 * toolbar is searched by key or by command. A lookup that finds nothing returns an empty result.
 */
#include "explorer/explorercommand.h"

#include "explorer/menustate.h"

#include <array>
#include <utility>

namespace mercanta {

namespace {

using C = Command;

// The context menu's entries in order; separators have no command.
constexpr std::array<std::optional<Command>, PopupEntry::Count> PopupCommands = {
    C::New,         std::nullopt, C::SelectAll, C::InvertSelection, std::nullopt, C::ArrangeIcons,
    C::LineUpIcons, std::nullopt, C::MoveHere,  C::CopyHere,        std::nullopt, C::Delete,
    C::Cut,         C::Copy,      C::Paste,     C::PasteSpecial,    std::nullopt, C::Invoice,
    C::Credit,      C::Order,     std::nullopt, C::Properties,      C::Refresh};

// One toolbar button. Both searches stop at the first match, so a key and a command may each stand
// in the table only once if the two are to be each other's inverse.
struct Keyed {
    const char *key;
    Command command;
};

constexpr Keyed ToolbarCommands[] = {
    {"UpLevel", C::UpLevel},   {"Back", C::Back},           {"Forward", C::Forward},       {"Cut", C::Cut},
    {"Copy", C::Copy},         {"Paste", C::Paste},         {"Refresh", C::Refresh},       {"Delete", C::Delete},
    {"Properties", C::Properties}, {"Info", C::Info},       {"ViewLarge", C::ViewLarge},   {"ViewSmall", C::ViewSmall},
    {"ViewList", C::ViewList}, {"ViewDetails", C::ViewDetails}, {"About", C::About}};

constexpr Command FileNewCommands[] = {C::NewInvoice, C::NewCreditNote,  C::NewPurchaseOrder, C::NewClient,
                                       C::NewProduct, C::NewDistributor, C::FindTransaction};

// The last three are in the File menu too, but at other places: index 3 is NewDistributor here and
// NewClient there.
constexpr Command SideBarCommands[] = {C::Inventory,      C::TransactionWizard, C::Statistics,
                                       C::NewDistributor, C::NewProduct,        C::NewClient};

// The position is the list mode, from 0 for ViewLarge to 3 for ViewDetails, and is read in both
// directions.
constexpr Command ViewModeCommands[] = {C::ViewLarge, C::ViewSmall, C::ViewList, C::ViewDetails};

} // namespace

std::optional<Command> popupCommand(int index)
{
    // A caller cannot tell a separator from an index out of range: 1 and -1 both give nothing.
    if (index < 0 || index >= int(PopupCommands.size()))
        return std::nullopt;
    return PopupCommands[std::size_t(index)];
}

bool popupEntryFollowsCommand(int index)
{
    // File "&New", "&Delete", "Propert&ies", Edit "Cu&t", "&Copy" and "&Paste"
    // and the toolbar's "Delete", "Cut", "Copy", "Paste" and "Properties" show
    // the same state as these entries.
    using namespace PopupEntry;
    // These names are entry positions from PopupEntry, not Command values. Separators and
    // positions out of range give false.
    return index == New || index == Delete || index == Cut || index == Copy || index == Paste || index == Properties;
}

std::optional<Command> toolbarCommand(QStringView key)
{
    for (const Keyed &k : ToolbarCommands) {
        if (key == QLatin1String(k.key))
            return k.command;
    }
    return std::nullopt;
}

// A command without a toolbar button, such as Options, gives an empty key.
QString toolbarKey(Command command)
{
    for (const Keyed &k : ToolbarCommands) {
        if (k.command == command)
            return QString::fromLatin1(k.key);
    }
    return QString();
}

std::optional<Command> fileNewCommand(int index)
{
    if (index < 0 || index >= int(std::size(FileNewCommands)))
        return std::nullopt;
    return FileNewCommands[index];
}

std::optional<Command> sideBarCommand(int index)
{
    if (index < 0 || index >= int(std::size(SideBarCommands)))
        return std::nullopt;
    return SideBarCommands[index];
}

std::optional<int> viewModeOf(Command command)
{
    for (int mode = 0; mode < int(std::size(ViewModeCommands)); ++mode) {
        if (ViewModeCommands[mode] == command)
            return mode;
    }
    return std::nullopt;
}

std::optional<Command> viewModeCommand(int mode)
{
    if (mode < 0 || mode >= int(std::size(ViewModeCommands)))
        return std::nullopt;
    return ViewModeCommands[mode];
}

} // namespace mercanta
