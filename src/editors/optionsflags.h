#pragma once

namespace mercanta {

// The three per-user option flags of the options dialog's System page.
// Each is ticked when absent; stored as "1" or "0".
struct OptionFlags {
    static constexpr const char *ShowTips = "Show Tips at Startup";
    static constexpr const char *SmartWizards = "Enable Smart Wizards";
    static constexpr const char *NewExplorer = "Enable New Explorer";

    bool showTips = true;
    bool smartWizards = true;
    bool newExplorer = true;

    static OptionFlags read();
    void write() const;
};

} // namespace mercanta
