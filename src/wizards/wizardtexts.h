#pragma once

#include <QString>
#include <QStringList>

#include "common/documentcodes.h"
#include "wizards/wizardsql.h"

namespace mercanta {

// Type codes of a transaction.
namespace trxtype {
constexpr qint32 Invoice = TrxType::Invoice;
constexpr qint32 CreditNote = TrxType::CreditNote;
constexpr qint32 Order = TrxType::PurchaseOrder;
} // namespace trxtype

namespace wizardtext {

// The caption of the transaction wizard's type option for a type code:
// "Invoice", "Credit Note" or "Order".
QString typeCaption(qint32 trxType);
// How the search wizard's result list names a type: "Invoice", "Order" or "Credit".
QString resultTypeText(qint32 trxType);
// "Customer" for sales, "Supplier" for orders.
QString partyWord(qint32 trxType);

// The transaction wizard's last page: what "&Finish" will create.
QString transactionSummary(qint32 trxType, const QString &company, const QStringList &productCodes);

QString searchKindText(SearchKind kind);

// The report the statistics wizard prints for its report option 0, 1 or 2.
QString periodReportName(int option);

QString codeColumnMissing();
// The dragged products that no longer exist (codes in list order).
QString productsGone(const QStringList &codes);
// A dragged recipient that no longer exists, or that this type cannot address.
QString recipientGone();
QString recipientNotOffered(qint32 trxType);
// Going on from the recipient page without a recipient of the list.
QString chooseRecipient(qint32 trxType);
// Going on from the period page with a start after the end.
QString periodBackwards();
// A look-up that failed: what could not be read, and the database's reason.
QString readFailed(const QString &what, const QString &reason);

} // namespace wizardtext
} // namespace mercanta
