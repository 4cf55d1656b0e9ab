/*
 * Checks whether a short date pattern shows a four-digit year, words the advice to change it, and
 * looks for a desktop tool that can do so. The pattern is passed in rather than read by the check,
 * so the check works on any text.
 */
#include "common/shortdate.h"

#include <QLocale>
#include <QStandardPaths>

namespace mercanta {

bool shortDateHasFourDigitYear(const QString &pattern)
{
    // Case is ignored, so "dd/MM/yyyy" and "DD/MM/YYYY" both pass, while "dd/MM/yy" does not.
    return pattern.contains(QLatin1String("yyyy"), Qt::CaseInsensitive);
}

QString shortDateMessage()
{
    return QStringLiteral("It is recommended for 'Year 2000' compliancy that your Windows Short Date style "
                          "displays a four-digit year. ")
        + QStringLiteral("\n\n") + QStringLiteral("Click OK to make this change now.");
}

QString desktopShortDatePattern()
{
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

std::optional<RegionSettingsTool> findRegionSettingsTool(const QStringList &searchPaths)
{
    // The usual desktops first; each opens its page for regional formats.
    struct Known {
        const char *program;
        QStringList arguments;
    };
    const Known known[] = {
        {"gnome-control-center", {QStringLiteral("region")}},
        {"cinnamon-settings", {QStringLiteral("region")}},
        {"systemsettings", {QStringLiteral("kcm_regionandlang")}},
        {"kcmshell6", {QStringLiteral("kcm_regionandlang")}},
        {"kcmshell5", {QStringLiteral("formats")}},
        {"xfce4-settings-manager", {}},
    };
    // The order of the table decides: with several tools installed, the earliest entry wins.
    for (const Known &k : known) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(k.program), searchPaths);
        if (!path.isEmpty())
            return RegionSettingsTool{path, k.arguments};
    }
    return std::nullopt;
}

} // namespace mercanta
