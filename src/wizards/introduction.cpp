#include "wizards/introduction.h"

#include "common/settingsstore.h"

namespace mercanta {

bool introductionShownFor(const QString &storedText)
{
    // Compared as a number: "0", "00" and " 0 " all skip.
    bool ok = false;
    const double value = storedText.trimmed().toDouble(&ok);
    return !(ok && value == 0);
}

bool introductionShown(const Setting<bool> &setting)
{
    const std::optional<QString> text =
        SettingsStore::find(QString::fromLatin1(setting.section), QString::fromLatin1(setting.name));
    return text ? introductionShownFor(*text) : setting.defaultValue;
}

void storeIntroductionShown(const Setting<bool> &setting, bool shown)
{
    setting.write(shown);
}

} // namespace mercanta
