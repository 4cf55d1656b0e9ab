#pragma once

#include <QString>

namespace mercanta {

// The company name in use as the settings keep it (section "Options", value
// "Company Name"). An empty name is no name: it is asked for again.
struct CompanyName {
    static bool isStored();
    static QString stored();
    // False when the settings could not be written.
    static bool store(const QString &name);
    static QString promptText();
    // The name as the user typed it, ready to use; empty when there is none.
    static QString cleaned(const QString &typed);
};

} // namespace mercanta
