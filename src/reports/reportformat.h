#pragma once

#include "reports/reporttemplate.h"

#include <QDate>
#include <QLocale>
#include <QVariant>

namespace mercanta {

// A value of a report as text, in a template's format and the user's
// number and date settings.
QString formatReportValue(const QVariant &value, const tmpl::Format &format, const QLocale &locale);

// The user's short date with the year in four digits.
QString reportDate(const QDate &date, const QLocale &locale);

} // namespace mercanta
