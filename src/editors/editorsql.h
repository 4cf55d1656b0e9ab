#pragma once

#include "common/commonsql.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>
#include <QString>
#include <optional>

namespace mercanta {

// One entry of a property sheet's category list.
struct CategoryEntry {
    QString id;
    QString description;
};

// The record editors' SQL text and the read-only look-ups they run. Rows a
// sheet or the options dialog edits go through EditableRecord.
namespace editorsql {

// The property sheets.
constexpr const char *ProductsTable = "PRODUCTS";
constexpr const char *RecipientsTable = "RECIPIENTS";
constexpr const char *KeyColumn = "Code";

QString sheetProductCategories();
QString sheetRecipientCategories();
QString categoryIdByDescription();
QString productCodeCount();

// The categories a query lists, in its order; empty when it fails.
QList<CategoryEntry> readCategories(const QSqlDatabase &db, const QString &query);
// The ID of the category with this description; nullopt when there is none.
std::optional<QString> categoryId(const QSqlDatabase &db, const QString &description);
// Whether some product has this code.
bool productCodeExists(const QSqlDatabase &db, int code);

// The cases of one product on lines of documents not yet processed, which
// its Reserved (invoices) and OnOrder (purchase orders) hold in single items.
struct HeldCases {
    qint64 onInvoices = 0;
    qint64 onOrders = 0;
};
QString heldCasesOfProduct(); // the codes bound as readHeldCases() binds them
// Reads them for the product code; an invalid error when it worked.
QSqlError readHeldCases(const QSqlDatabase &db, const QVariant &code, HeldCases *into);

// The options dialog.

// SYSTEMINFO: the company's details (its row is common ground, see CompanyRow).
using commonsql::SystemInfoTable;
using commonsql::SystemInfoKey;
using commonsql::SystemInfoCompany;

// The product categories of the options dialog's drop-down: DESCRIPTION, ID.
QString optionsProductCategories();
// LISTVIEW of the category whose description is bound to the one "?".
QString categoryListViewByDescription();

// One product's single items per month: month, units. Bound: the invoice
// type (counted up, the credit note down), the processed status, the two
// types, the first day, the day after the last, the product's code.
QString monthlyUnits();

} // namespace editorsql
} // namespace mercanta
