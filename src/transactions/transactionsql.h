#pragma once

#include "transactions/creditnote.h"
#include "transactions/staledocument.h"
#include "transactions/trxheader.h"
#include "transactions/trxline.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace mercanta {
class DataEvents;
}

namespace mercanta::trxsql {

// Every statement of the transaction documents. Values are always bound.

// The type's counter in the company's own SYSTEMINFO row (the one the
// options dialog shows, whatever row has ID 1); nullopt without that row.
std::optional<int> readNextNumber(const QSqlDatabase &db, int type, const QString &companyName);
std::optional<TaxSettings> readTaxSettings(const QSqlDatabase &db, const QString &companyName);

enum class ReadStatus { Found, Missing, Failed };
// Stored values that are not what their column must hold (a text in a
// money column, a date that is none, an unknown status) are named, one per
// entry, in unreadable; without that list they make the read fail instead.
ReadStatus readHeader(const QSqlDatabase &db, int type, int number, TrxHeader *header, QString *error,
                      QStringList *unreadable = nullptr);
// A line whose product is no longer stored comes with the product's code
// only, marked as not in the catalogue.
bool readLines(const QSqlDatabase &db, std::int64_t trxId, QList<TrxLine> *lines, QString *error,
               QStringList *unreadable = nullptr);
// A product whose prices or values cannot be read is Failed, with the reason.
ReadStatus readProduct(const QSqlDatabase &db, int code, ProductFacts *product, QString *error);
ReadStatus readRecipient(const QSqlDatabase &db, int code, QString *error);

// One product as readProducts found it: Found with its facts, Missing, or
// Failed with the reason its prices or values cannot be used.
struct ProductRead {
    ReadStatus status = ReadStatus::Missing;
    ProductFacts product;
    QString error;
};
// The products of these codes, each judged as readProduct judges one, read
// in statements of at most ProductsPerStatement codes. False, with the
// database's complaint, when a statement fails.
constexpr int ProductsPerStatement = 500;
bool readProducts(const QSqlDatabase &db, const QList<int> &codes, QHash<int, ProductRead> *products,
                  QString *error);

// Companies for the recipient box, sorted by name.
QList<RecipientEntry> listRecipients(const QSqlDatabase &db, int type);

// Products whose code begins with the digits typed, in code order, or, for
// other text, whose description begins with it; at most limit rows. Each
// code range is read through the key, so this stays quick on any catalogue.
QList<ProductFacts> searchProducts(const QSqlDatabase &db, const QString &typed, int limit);

// What the invoice of that key sold, per product in single items, against
// what the credit notes made from it credit, leaving out the credit note
// exceptTrxId (0: none). Every stored credit note counts, processed or not,
// so that two of them cannot both claim the same units.
bool readCreditable(const QSqlDatabase &db, std::int64_t invoiceTrxId, std::int64_t exceptTrxId,
                    CreditableByProduct *out, QString *error);

// Everything a save writes, in one database transaction.
struct SaveRequest {
    TrxHeader header;            // with the total to store
    QList<TrxLine> lines;        // in document order
    QList<std::int64_t> removed; // stored lines deleted from the document
    bool process = false;        // post the stock and statistics
    QString companyName;         // whose SYSTEMINFO row numbers a new document
    DocumentImage shown;         // a stored document as read for the window
};

struct SaveOutcome {
    bool saved = false;
    QString message; // why not, for the user
    int number = 0;
    std::int64_t trxId = 0;
    // Refused because the stored document is no longer the one shown.
    bool changedMeanwhile = false;
};

// Whether a stored document is still the one shown: its header and lines
// read again and compared. Run it inside the write transaction that is to
// store the changes, so nothing can come between the check and the write.
struct StaleCheck {
    bool failed = false;            // the stored document could not be read (error)
    QString error;
    std::optional<QString> changed; // why not, for the user
};
StaleCheck checkShownIsStored(const QSqlDatabase &db, const DocumentImage &shown);

// An existing document is stored only while it is still the one shown
// (request.shown); a new one takes the next number of its type.
// The changes are announced to events (when given) after the commit.
SaveOutcome storeDocument(const QSqlDatabase &db, const SaveRequest &request, DataEvents *events = nullptr);

} // namespace mercanta::trxsql
