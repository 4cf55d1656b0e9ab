#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace mercanta {

// What a search looks for.
enum class SearchKind { None, Client, Supplier, Product };

// One row behind the transaction wizard's three linked recipient boxes.
struct RecipientChoice {
    qint32 code = 0;
    QString contact;
    QString company;
};

struct CategoryChoice {
    QString id;
    QString description;
};

struct ProductChoice {
    qint32 code = 0;
    QString description;
};

// One transaction the search wizard found.
struct FoundTransaction {
    qint32 type = 0;
    qint32 number = 0;
    QVariant date; // as the database gave it
};

// The wizards' SQL and the look-ups that run it on a connection. Every
// outside value is bound. Each look-up returns false and fills the error
// text when the database fails.
namespace wizardsql {

// The supplier category that purchase orders address.
constexpr const char *OrderSupplierCategory = "SA";

QString recipientsForType(qint32 trxType);
QString categoriesForType(qint32 trxType);
QString productsOfCategory();
QString productsLike();
QString searchNames(SearchKind kind);
QString codeOfName(SearchKind kind);
QString transactionsOf(SearchKind kind);
// The codes among `codes` bound codes that are products' codes.
QString productsAmong(int codes);
// How many codes one statement binds at most: drivers limit the placeholders.
constexpr int CodesPerStatement = 500;
QString recipientCategory();

// The recipients a transaction of this type may address, in code order.
bool recipients(const QSqlDatabase &db, qint32 trxType, QList<RecipientChoice> *rows, QString *error);
// The product categories a transaction of this type may draw from.
bool categories(const QSqlDatabase &db, qint32 trxType, QList<CategoryChoice> *rows, QString *error);
// The products of one category (an empty ID: every category the type may
// draw from), in code order.
bool products(const QSqlDatabase &db, qint32 trxType, const QString &categoryId, QList<ProductChoice> *rows,
              QString *error);

// The names the search offers for a kind, in the order it lists them.
bool names(const QSqlDatabase &db, SearchKind kind, QStringList *out, QString *error);
// The code of the first item of that kind with this name; 0 when none.
bool codeOf(const QSqlDatabase &db, SearchKind kind, const QString &name, qint32 *code, QString *error);
// The transactions of a recipient or of a product (one per line that names it).
bool transactions(const QSqlDatabase &db, SearchKind kind, qint32 code, QList<FoundTransaction> *rows,
                  QString *error);

// Which of these product codes still exist; one statement per
// CodesPerStatement codes.
bool existingProducts(const QSqlDatabase &db, const QList<qint32> &codes, QSet<qint32> *existing, QString *error);
// The recipient's category; empty when there is no such recipient.
bool categoryOfRecipient(const QSqlDatabase &db, qint32 code, QString *category, QString *error);

} // namespace wizardsql
} // namespace mercanta
