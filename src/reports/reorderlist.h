#pragma once

#include "common/stockfigures.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace mercanta {

// What a re-order puts on a new purchase order: every product whose
// available stock is at or below its re-order level, with the quantity to
// order (StockFigures::reorderQuantity), in the inventory window's order.
struct ReorderLine {
    int code = 0;
    QString description;
    StockFigures figures;
    int quantity = 0;
};

struct ReorderList {
    QList<ReorderLine> lines;
    // Products left out because a figure is not a whole number ("12 (Wax)").
    QStringList unreadable;
    QString error; // the database's description when the list could not be read
    bool ok() const { return error.isEmpty(); }
};

ReorderList readReorderList(const QSqlDatabase &db);

struct SupplierEntry {
    int code = 0;
    QString company;
};
// The suppliers (category 'SA'), by company; false with the error on failure.
bool readSuppliers(const QSqlDatabase &db, QList<SupplierEntry> *out, QString *error);

} // namespace mercanta
