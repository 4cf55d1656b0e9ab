#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

namespace mercanta {

// One entry of a property sheet's category list.
struct CategoryEntry {
    QString id;
    QString description;
};

// The SQL text of the product and recipient property sheets, and the
// read-only look-ups they run. Rows a sheet edits go through EditableRecord.
namespace sheetsql {

constexpr const char *ProductsTable = "PRODUCTS";
constexpr const char *RecipientsTable = "RECIPIENTS";
constexpr const char *KeyColumn = "Code";

QString productCategories();
QString recipientCategories();
QString categoryIdByDescription();
QString productCodeCount();

// The categories a query lists, in its order; empty when it fails.
QList<CategoryEntry> readCategories(const QSqlDatabase &db, const QString &query);
// The ID of the category with this description; nullopt when there is none.
std::optional<QString> categoryId(const QSqlDatabase &db, const QString &description);
// Whether some product has this code.
bool productCodeExists(const QSqlDatabase &db, int code);

} // namespace sheetsql
} // namespace mercanta
