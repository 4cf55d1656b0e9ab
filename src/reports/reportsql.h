#pragma once

#include "reports/reportcatalogue.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace mercanta {

// A statement with its values, bound in order, never spliced into the text.
struct BoundQuery {
    QString text;
    QVariantList values;
};

namespace ReportSql {

struct Arguments {
    QString companyName;
    qint32 number = 0;  // the transaction report's document
    qint32 type = 0;    // 1 invoice, -1 credit note, 0 purchase order
    QDate from, to;     // the period reports' bounds, both inclusive
};

BoundQuery forReport(ReportDef::Id report, const Arguments &args);

// The inventory window's rows: every product with any stock figure.
BoundQuery inventoryWindow();

// The products a re-order looks at (those the inventory window lists) with
// the figures it needs: Code, Description, OnHand, Reserved, OnOrder,
// ReOrderLvl, ReOrderQty, Maximum; by category ID, then code.
BoundQuery reorderCandidates();
// The suppliers a purchase order can go to: Code, Company, by company.
BoundQuery suppliers();

// The result set's column names as the select list writes them
// ("Products.Description"), in order.
QStringList selectedColumns(const QString &sqlText);

} // namespace ReportSql
} // namespace mercanta
