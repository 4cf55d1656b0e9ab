#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <utility>

class QWidget;

namespace mercanta {

// The product sheet's small chart of one product's single items sold per
// month over the last twelve months.
QWidget *newMonthlyUnitsChart(QWidget *parent);
// Fills it for the product (0: a new one, nothing sold yet); a failed read
// shows its reason as the chart's title.
void showMonthlyUnits(QWidget *view, const QSqlDatabase &db, int productCode, const QDate &today);

} // namespace mercanta
