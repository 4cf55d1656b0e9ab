#pragma once

#include <QString>
#include <QStringList>

namespace mercanta {

// The eight reports: the names callers pass and the explorer lists, the
// template file inside the "Reports" folder, and what each still needs.
struct ReportDef {
    enum class Kind {
        Plain,       // needs nothing
        Transaction, // one document, by type and number
        Period,      // a date range, defaulted to this month so far
    };
    enum class Id {
        TransactionReport,
        DistributorPriceList,
        CustomerPriceList,
        Inventory,
        PointsAndBusinessValue,
        Sales,
        TransactionSummary,
        CustomerListing,
    };
    Id id;
    QString name;
    QString templateFile;
    Kind kind;
};

namespace ReportCatalogue {

inline const QString TransactionReport = QStringLiteral("Transaction Report");
inline const QString InventoryReport = QStringLiteral("Inventory Report");

// Exact, case-sensitive; nullptr for a name outside the catalogue.
const ReportDef *find(const QString &name);
const QList<ReportDef> &all();
// The order in which the explorer lists them.
QStringList listOrder();
// The template's full path beside the program.
QString templatePath(const QString &programDir, const ReportDef &report);

QString unknownNameMessage(); // "Please check your report filename."

} // namespace ReportCatalogue
} // namespace mercanta
