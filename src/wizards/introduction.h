#pragma once

#include <QString>

namespace mercanta {

// Whether a wizard opens on its introduction page, kept per wizard as
// "ShowIntroduction" in its settings section: "0" (or nothing stored) skips
// the page, "-1" or any other value shows it.
bool introductionShown(const QString &section);
void storeIntroductionShown(const QString &section, bool shown);
// The same rule on a stored text.
bool introductionShownFor(const QString &storedText);

} // namespace mercanta
