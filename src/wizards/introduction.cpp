#include "wizards/introduction.h"

#include "common/settingsstore.h"

namespace mercanta {

namespace {
const char *const ShowIntroduction = "ShowIntroduction";
}

bool introductionShownFor(const QString &storedText)
{
    // Compared as a number: "0", "00" and " 0 " all skip.
    bool ok = false;
    const double value = storedText.trimmed().toDouble(&ok);
    return !(ok && value == 0);
}

bool introductionShown(const QString &section)
{
    return introductionShownFor(SettingsStore::read(section, QString::fromLatin1(ShowIntroduction), QStringLiteral("0")));
}

void storeIntroductionShown(const QString &section, bool shown)
{
    SettingsStore::write(section, QString::fromLatin1(ShowIntroduction), shown ? QStringLiteral("-1") : QStringLiteral("0"));
}

} // namespace mercanta
