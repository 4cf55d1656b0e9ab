/*
 * Looks up a wizard's yes/no setting by its section name and reads or writes it.
 */
#include "wizards/introduction.h"

#include "common/settings.h"

namespace mercanta {

namespace {

const Setting<bool> *introductionSetting(const QString &section)
{
    for (const Setting<bool> *s : {&settings::SearchWizardIntroduction, &settings::StatsWizardIntroduction,
                                   &settings::TRXWizardIntroduction}) {
        if (section == QLatin1String(s->section))
            return s;
    }
    return nullptr;
}

} // namespace

bool introductionShownFor(const QString &storedText)
{
    return flagFromText(TextForm::MinusOneZero, storedText, false);
}

bool introductionShown(const QString &section)
{
    const Setting<bool> *s = introductionSetting(section);
    return s && s->read();
}

// A section that matches none of the three settings is ignored here without notice, just as
// introductionShown() answers false for it.
void storeIntroductionShown(const QString &section, bool shown)
{
    if (const Setting<bool> *s = introductionSetting(section))
        s->write(shown);
}

} // namespace mercanta
