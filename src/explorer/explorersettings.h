#pragma once

#include <QString>

namespace mercanta {

// The explorer's values in the settings store ("Settings" and "Options").
struct ExplorerPlacement {
    double left = 1000;
    double top = 1000;
    double width = 6500;
    double height = 6500;
    double splitterLeft = 1900;
    bool operator==(const ExplorerPlacement &) const = default;
};

namespace ExplorerSettings {

// Stored placement; a value that is not a number, or is beyond any sensible
// screen (negative or gigantic sizes, positions millions of twips away),
// gives its default instead.
ExplorerPlacement readPlacement();
void writePlacement(const ExplorerPlacement &placement);

// "ViewMode": the leading digits of the text; anything outside 0..3 is 0.
int viewModeFromText(const QString &text);
int validViewMode(int mode);
int readViewMode();
void writeViewMode(int mode);
// Whether a changed setting is "ViewMode".
bool isViewModeSetting(const QString &section, const QString &name);

bool readActiveTree();
void writeActiveTree(bool shown);
bool readActiveSideBar();
void writeActiveSideBar(bool active);
// "Enable New Explorer" as the main window reads it: off when absent.
bool readEnableNewExplorer();

} // namespace ExplorerSettings

} // namespace mercanta
