#pragma once

#include "common/settings.h"

#include <QString>

namespace mercanta {

// Whether a wizard opens on its introduction page, kept per wizard as
// "ShowIntroduction" (settings::TRXWizardIntroduction and its siblings): "0"
// (as a number) or nothing stored skips the page, "-1" or any other value shows it.
bool introductionShown(const Setting<bool> &setting);
void storeIntroductionShown(const Setting<bool> &setting, bool shown);
// The same rule on a stored text.
bool introductionShownFor(const QString &storedText);

} // namespace mercanta
