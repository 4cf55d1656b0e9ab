#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace mercanta {

// A desktop tool that opens the regional format settings.
struct RegionSettingsTool {
    QString program; // absolute path
    QStringList arguments;
};

// True when the short date pattern writes the year with four digits; an empty
// pattern counts as lacking it.
bool shortDateHasFourDigitYear(const QString &pattern);

// The recommendation shown when the year is written with fewer digits.
QString shortDateMessage();

// The desktop's short date pattern.
QString desktopShortDatePattern();

// The first known region settings tool found on the search path (the PATH when
// searchPaths is empty), or nothing on desktops that have none.
std::optional<RegionSettingsTool> findRegionSettingsTool(const QStringList &searchPaths = {});

} // namespace mercanta
