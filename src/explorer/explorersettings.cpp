#include "explorer/explorersettings.h"

#include "common/settingsstore.h"

#include <cmath>

namespace mercanta::ExplorerSettings {

namespace {

const QString Settings = QString::fromLatin1(SettingsStore::Settings);

// Wider than any desktop of several screens, yet far from overflowing a
// pixel coordinate.
constexpr double MaxPosition = 1000000;
constexpr double MaxSize = 200000;

double position(const char *name, double defaultValue)
{
    const double v = SettingsStore::readNumber(Settings, QString::fromLatin1(name), defaultValue);
    return std::fabs(v) <= MaxPosition ? v : defaultValue;
}

double size(const char *name, double defaultValue)
{
    const double v = SettingsStore::readNumber(Settings, QString::fromLatin1(name), defaultValue);
    return v > 0 && v <= MaxSize ? v : defaultValue;
}

} // namespace

ExplorerPlacement readPlacement()
{
    const ExplorerPlacement d;
    ExplorerPlacement p;
    p.left = position("MainLeft", d.left);
    p.top = position("MainTop", d.top);
    p.width = size("MainWidth", d.width);
    p.height = size("MainHeight", d.height);
    const double s = SettingsStore::readNumber(Settings, QStringLiteral("SplitterLeft"), d.splitterLeft);
    p.splitterLeft = s >= 0 && s <= MaxSize ? s : d.splitterLeft;
    return p;
}

void writePlacement(const ExplorerPlacement &p)
{
    auto whole = [](double v) { return qlonglong(std::llround(v)); };
    SettingsStore::write(Settings, QStringLiteral("MainLeft"), whole(p.left));
    SettingsStore::write(Settings, QStringLiteral("MainTop"), whole(p.top));
    SettingsStore::write(Settings, QStringLiteral("MainWidth"), whole(p.width));
    SettingsStore::write(Settings, QStringLiteral("MainHeight"), whole(p.height));
    SettingsStore::write(Settings, QStringLiteral("SplitterLeft"), whole(p.splitterLeft));
}

int viewModeFromText(const QString &text)
{
    const int mode = SettingsStore::leadingInteger(text);
    return mode >= 0 && mode <= 3 ? mode : 0;
}

int readViewMode()
{
    return viewModeFromText(SettingsStore::read(Settings, QStringLiteral("ViewMode"), QStringLiteral("0")));
}

void writeViewMode(int mode)
{
    SettingsStore::write(Settings, QStringLiteral("ViewMode"), mode);
}

bool readActiveTree()
{
    return SettingsStore::readFlag(Settings, QStringLiteral("ActiveTree"), true);
}

void writeActiveTree(bool shown)
{
    SettingsStore::write(Settings, QStringLiteral("ActiveTree"), shown);
}

bool readActiveSideBar()
{
    return SettingsStore::readFlag(Settings, QStringLiteral("ActiveSideBar"), true);
}

void writeActiveSideBar(bool active)
{
    SettingsStore::write(Settings, QStringLiteral("ActiveSideBar"), active);
}

bool readEnableNewExplorer()
{
    return SettingsStore::readFlag(QString::fromLatin1(SettingsStore::Options), QStringLiteral("Enable New Explorer"),
                                   false);
}

} // namespace mercanta::ExplorerSettings
