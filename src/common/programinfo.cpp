/*
 * Composes the version text and main window caption, and gives Qt the application's names.
 */
#include "common/programinfo.h"

#include <QCoreApplication>

namespace mercanta {

QString ProgramInfo::versionText()
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

QString ProgramInfo::mainCaption(const QString &companyName)
{
    return QString::fromLatin1(title) + QLatin1Char(' ') + versionText() + QStringLiteral(" - ") + companyName;
}

void ProgramInfo::nameApplication()
{
    // Qt derives default settings and application data locations from these names, so set them
    // before either is used.
    QCoreApplication::setApplicationName(QLatin1String(title));
    QCoreApplication::setOrganizationName(QStringLiteral("Ledgrove"));
    QCoreApplication::setApplicationVersion(versionText());
}

} // namespace mercanta
