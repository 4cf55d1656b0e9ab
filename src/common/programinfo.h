#pragma once

#include <QString>

namespace mercanta {

// The program's identity: it names the settings path, the captions and the
// single-instance socket.
struct ProgramInfo {
    static constexpr const char *title = "Mercanta";
    static constexpr int major = 1;
    static constexpr int minor = 0;
    static constexpr int revision = 0;

    static QString versionText();                          // "1.0.0"
    static QString mainCaption(const QString &companyName); // "Mercanta 1.0.0 - name"
    // Gives the running application the names its settings are found by.
    static void nameApplication();
};

} // namespace mercanta
