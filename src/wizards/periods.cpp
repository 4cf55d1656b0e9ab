/*
 * Works out a preset's first and last day from the first day of today's year or month.
 */
#include "wizards/periods.h"

namespace mercanta {

Period periodFor(PeriodPreset preset, const QDate &today, const Period &current)
{
    const QDate yearStart(today.year(), 1, 1);
    const QDate monthStart(today.year(), today.month(), 1);
    switch (preset) {
    case PeriodPreset::Custom:
        return {current.start.isValid() ? current.start : today, current.end.isValid() ? current.end : today};
    case PeriodPreset::ThisYearToDate:
        return {yearStart, today};
    case PeriodPreset::LastYear:
        return {yearStart.addYears(-1), yearStart.addDays(-1)};
    case PeriodPreset::ThisMonthToDate:
        return {monthStart, today};
    // The day before this month's first is the last of the previous month, whatever its length: 15
    // Mar 2024 gives 1 to 29 Feb.
    case PeriodPreset::LastMonth:
        return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    }
    return current;
}

} // namespace mercanta
