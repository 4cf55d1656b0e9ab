#pragma once

namespace mercanta {

// The three per-user option flags of the options dialog's System page.
// Each is ticked when absent; stored as "1" or "0" (common/settings.h).
struct OptionFlags {
    bool showTips = true;
    bool smartWizards = true;
    bool newExplorer = true;

    static OptionFlags read();
    void write() const;
};

} // namespace mercanta
