#include "editors/optionsflags.h"

#include "common/settingsstore.h"

#include <QString>

namespace mercanta {

namespace {

bool readFlag(const char *name)
{
    const QString section = QString::fromLatin1(SettingsStore::Options);
    return SettingsStore::readFlag(section, QString::fromLatin1(name), true);
}

void writeFlag(const char *name, bool on)
{
    SettingsStore::write(QString::fromLatin1(SettingsStore::Options), QString::fromLatin1(name),
                         on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

OptionFlags OptionFlags::read()
{
    OptionFlags f;
    f.showTips = readFlag(ShowTips);
    f.smartWizards = readFlag(SmartWizards);
    f.newExplorer = readFlag(NewExplorer);
    return f;
}

void OptionFlags::write() const
{
    writeFlag(ShowTips, showTips);
    writeFlag(SmartWizards, smartWizards);
    writeFlag(NewExplorer, newExplorer);
}

} // namespace mercanta
