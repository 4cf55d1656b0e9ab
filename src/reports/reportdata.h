#pragma once

#include "reports/reportcatalogue.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

namespace mercanta {

struct BoundQuery;

// The rows of one report, read whole before the layout starts: the layout
// counts pages before it paints the first.
struct ReportData {
    QStringList columns; // "Products.Description", or a computed column's bare name
    QList<QVariantList> rows;

    // A template's field: the full name, or a bare column name that only
    // one column carries; both without regard to case. -1 when no column
    // has the name; -2 when several carry it (the candidates are listed).
    int column(const QString &field, QStringList *candidates = nullptr) const;

    // Reads the rows of a statement. On failure the error holds the
    // database's description.
    static bool read(const QSqlDatabase &db, const BoundQuery &query, ReportData *out, QString *error);
};

// The transaction report's computed columns, by the transaction window's
// own arithmetic: each line's total, and the document's net, discount,
// total, contained tax and the tax rate it is computed at on every row.
void addDocumentFigures(ReportData &data);

} // namespace mercanta
