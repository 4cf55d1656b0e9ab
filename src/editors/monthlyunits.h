#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <utility>

namespace mercanta {

// One product's single items sold per month, processed invoices less
// processed credit notes, for the twelve months up to and including the
// month of today, oldest first; months without sales hold 0.
bool monthlyUnits(const QSqlDatabase &db, int productCode, const QDate &today, QList<std::pair<QDate, qint64>> *out,
                  QString *error);

} // namespace mercanta
