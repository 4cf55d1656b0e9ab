#pragma once

#include <QDate>

namespace mercanta {

// The statistics wizard's period choices, in the order it offers them.
enum class PeriodPreset { Custom = 0, ThisYearToDate, LastYear, ThisMonthToDate, LastMonth };

struct Period {
    QDate start;
    QDate end;
    bool complete() const { return start.isValid() && end.isValid(); }
    // Starts after it ends: no day lies in it.
    bool backwards() const { return complete() && start > end; }
    bool operator==(const Period &) const = default;
};

// The period a choice gives on the day "today". "Custom" keeps the dates
// already set and fills only those missing with today.
Period periodFor(PeriodPreset preset, const QDate &today, const Period &current = {});

} // namespace mercanta
