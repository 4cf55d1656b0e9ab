#include "common/companyname.h"

#include "common/settingsstore.h"

namespace mercanta {

namespace {
const QString Name = QStringLiteral("Company Name");
}

bool CompanyName::isStored()
{
    return !cleaned(stored()).isEmpty();
}

QString CompanyName::stored()
{
    // As stored: the company's SYSTEMINFO row is found by exactly this text.
    return SettingsStore::read(QLatin1String(SettingsStore::Options), Name);
}

bool CompanyName::store(const QString &name)
{
    return SettingsStore::write(QLatin1String(SettingsStore::Options), Name, name);
}

QString CompanyName::promptText()
{
    return QStringLiteral("Please enter the name of your business. It appears on your documents and reports.");
}

QString CompanyName::cleaned(const QString &typed)
{
    return typed.trimmed();
}

} // namespace mercanta
