#include "common/companyname.h"

#include "common/settings.h"

namespace mercanta {

bool CompanyName::isStored()
{
    return !cleaned(stored()).isEmpty();
}

QString CompanyName::stored()
{
    // As stored: the company's SYSTEMINFO row is found by exactly this text.
    return settings::CompanyName.read();
}

bool CompanyName::store(const QString &name)
{
    return settings::CompanyName.write(name);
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
