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

// A name the search offers, with the key it stands for.
struct NameChoice {
    qint32 code = 0;
    QString name;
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
QString firstNames(SearchKind kind);
// Either case, on the back end in use.
QString namesBeginning(SearchKind kind);
QString transactionsOf(SearchKind kind);
// The codes among `codes` bound codes that are products' codes.
QString productsAmong(int codes);
// How many codes one statement binds at most: drivers limit the placeholders.
constexpr int CodesPerStatement = 500;
QString recipientCategory();
// Processed invoices' and credit notes' lines in a period, grouped by month
// and by every value a line's amount follows from, so that identical lines
// come as one row with their count: month, TrxType, Quantity, Price,
// Discount, TrxDiscount, Points, BusValue, count. Bound: the two types, the
// processed status, the first day and the day after the last, then the
// scope's key (none for the whole business).
QString monthlySales(int scope);

// The recipients a transaction of this type may address, in code order.
bool recipients(const QSqlDatabase &db, qint32 trxType, QList<RecipientChoice> *rows, QString *error);
// The product categories a transaction of this type may draw from.
bool categories(const QSqlDatabase &db, qint32 trxType, QList<CategoryChoice> *rows, QString *error);
// The products of one category (an empty ID: every category the type may
// draw from), in code order.
bool products(const QSqlDatabase &db, qint32 trxType, const QString &categoryId, QList<ProductChoice> *rows,
              QString *error);

// How many names the search box holds at a time.
constexpr int NamePageSize = 100;
// The names of a kind that begin with the typed text, in either case, with
// their codes, in the order the search lists them; at most limit of them.
// The typed text is matched as it is: "%" and "_" are no wildcards.
bool namesBeginningWith(const QSqlDatabase &db, SearchKind kind, const QString &typed, int limit,
                        QList<NameChoice> *rows, QString *error);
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
