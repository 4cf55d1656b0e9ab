/*
 * Keeps the fixed table of reports and answers lookups on it. all() builds the table on its first
 * call and hands out a reference to that one static list. find() returns a pointer into the same
 * list, so callers can keep it for the rest of the run and must not delete it. The order for
 * display is a separate list of names.
 */
#include "reports/reportcatalogue.h"

#include <QDir>

namespace mercanta::ReportCatalogue {

const QList<ReportDef> &all()
{
    using K = ReportDef::Kind;
    using I = ReportDef::Id;
    static const QList<ReportDef> reports = {
        {I::TransactionReport, TransactionReport, QStringLiteral("TRX.rpt"), K::Transaction},
        {I::DistributorPriceList, QStringLiteral("Distributor Price List"), QStringLiteral("DistPriceList.rpt"), K::Plain},
        {I::CustomerPriceList, QStringLiteral("Customer Price List"), QStringLiteral("PubPriceList.rpt"), K::Plain},
        {I::Inventory, InventoryReport, QStringLiteral("Inventory.rpt"), K::Plain},
        {I::PointsAndBusinessValue, QStringLiteral("Points & Business Value"), QStringLiteral("PandB.rpt"), K::Period},
        {I::Sales, QStringLiteral("Sales Report"), QStringLiteral("Sales.rpt"), K::Period},
        {I::TransactionSummary, QStringLiteral("Transaction Summary"), QStringLiteral("Audit.rpt"), K::Period},
        {I::CustomerListing, QStringLiteral("Customer Listing"), QStringLiteral("Customer.rpt"), K::Plain},
    };
    return reports;
}

const ReportDef *find(const QString &name)
{
    for (const ReportDef &r : all()) {
        if (r.name == name)
            return &r;
    }
    return nullptr;
}

QStringList listOrder()
{
    // These names are matched by text with those in all(); a report renamed or added there needs
    // the same change here.
    return {QStringLiteral("Transaction Summary"), QStringLiteral("Distributor Price List"),
            QStringLiteral("Customer Price List"), InventoryReport, TransactionReport,
            QStringLiteral("Points & Business Value"), QStringLiteral("Sales Report"),
            QStringLiteral("Customer Listing")};
}

QString templatePath(const QString &programDir, const ReportDef &report)
{
    // Only joins the path; whether the template exists is not looked at.
    return QDir(programDir).filePath(QStringLiteral("Reports/") + report.templateFile);
}

QString unknownNameMessage()
{
    return QStringLiteral("Please check your report filename.");
}

} // namespace mercanta::ReportCatalogue
