#include "common/programinfo.h"

namespace mercanta {

QString ProgramInfo::versionText()
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

QString ProgramInfo::mainCaption(const QString &companyName)
{
    return QString::fromLatin1(title) + QLatin1Char(' ') + versionText() + QStringLiteral(" - ") + companyName;
}

} // namespace mercanta
