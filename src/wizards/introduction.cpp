#include "wizards/introduction.h"

#include "common/settingsstore.h"

namespace mercanta {

bool introductionShownFor(const QString &storedText)
{
    return flagFromText(TextForm::MinusOneZero, storedText, false);
}

bool introductionShown(const Setting<bool> &setting)
{
    return setting.read();
}

void storeIntroductionShown(const Setting<bool> &setting, bool shown)
{
    setting.write(shown);
}

} // namespace mercanta
