#pragma once

#include "common/shortdate.h"

#include <QString>
#include <optional>

class QWidget;

namespace mercanta {

enum class ShortDateCheckResult {
    FourDigitYear, // nothing shown
    Cancelled,     // the user chose Cancel
    ToolStarted,   // OK, and the region settings were opened
    NoTool         // OK, but the desktop offers no tool (or it would not start)
};

// The start-up check of the desktop's short date pattern: recommends a
// four-digit year and on OK opens the region settings without waiting.
ShortDateCheckResult runShortDateCheck(QWidget *owner);
ShortDateCheckResult runShortDateCheck(QWidget *owner, const QString &pattern);
// The same with a given tool (none: the message alone).
ShortDateCheckResult runShortDateCheck(QWidget *owner, const QString &pattern,
                                       const std::optional<RegionSettingsTool> &tool);

} // namespace mercanta
