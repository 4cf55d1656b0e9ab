/*
 * Loads and stores the explorer's window placement, view mode and pane switches through the
 * settings objects. Numbers are range-checked when they are read and written as given, so an
 * unusable one is replaced by its default on the next read, not refused on saving.
 */
#include "explorer/explorersettings.h"

#include "common/settings.h"
#include "common/settingsstore.h"

#include <cmath>

namespace mercanta::ExplorerSettings {

namespace {

// Wider than any desktop of several screens, yet far from overflowing a
// pixel coordinate.
constexpr double MaxPosition = 1000000;
constexpr double MaxSize = 200000;

// A negative position is kept, since a screen left of or above the main one has such coordinates.
// NaN fails the comparison and so gives the default too.
double position(const Setting<double> &setting)
{
    const double v = setting.read();
    return std::fabs(v) <= MaxPosition ? v : setting.defaultValue;
}

double size(const Setting<double> &setting)
{
    const double v = setting.read();
    return v > 0 && v <= MaxSize ? v : setting.defaultValue;
}

} // namespace

ExplorerPlacement readPlacement()
{
    ExplorerPlacement p;
    p.left = position(settings::MainLeft);
    p.top = position(settings::MainTop);
    p.width = size(settings::MainWidth);
    p.height = size(settings::MainHeight);
    // Not read through size(), because 0 is a valid splitter position but no valid width.
    const double s = settings::SplitterLeft.read();
    p.splitterLeft = s >= 0 && s <= MaxSize ? s : settings::SplitterLeft.defaultValue;
    return p;
}

void writePlacement(const ExplorerPlacement &p)
{
    settings::MainLeft.write(p.left);
    settings::MainTop.write(p.top);
    settings::MainWidth.write(p.width);
    settings::MainHeight.write(p.height);
    settings::SplitterLeft.write(p.splitterLeft);
}

int viewModeFromText(const QString &text)
{
    return validViewMode(SettingsStore::leadingInteger(text));
}

// 3 stays 3, while 4 and -1 both become 0. Text and stored modes both pass through here, so they
// share one range.
int validViewMode(int mode)
{
    return mode >= 0 && mode <= 3 ? mode : 0;
}

int readViewMode()
{
    return validViewMode(settings::ViewMode.read());
}

void writeViewMode(int mode)
{
    settings::ViewMode.write(mode);
}

bool isViewModeSetting(const QString &section, const QString &name)
{
    return section == QLatin1String(settings::ViewMode.section) && name == QLatin1String(settings::ViewMode.name);
}

bool readActiveTree()
{
    return settings::ActiveTree.read();
}

void writeActiveTree(bool shown)
{
    settings::ActiveTree.write(shown);
}

bool readActiveSideBar()
{
    return settings::ActiveSideBar.read();
}

void writeActiveSideBar(bool active)
{
    settings::ActiveSideBar.write(active);
}

bool readEnableNewExplorer()
{
    return settings::EnableNewExplorer.read();
}

} // namespace mercanta::ExplorerSettings
