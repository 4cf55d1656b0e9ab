/*
 * Composes the words and sentences the wizards show, from a type code, search kind or report
 * option and the values passed in. The functions read no database and keep no state, so equal
 * arguments give equal texts. typeCaption and partyWord also feed longer sentences: changing their
 * words changes transactionSummary, and partyWord's reach chooseRecipient too.
 */
#include "wizards/wizardtexts.h"

namespace mercanta::wizardtext {

QString typeCaption(qint32 trxType)
{
    switch (trxType) {
    case trxtype::Invoice:
        return QStringLiteral("Invoice");
    case trxtype::CreditNote:
        return QStringLiteral("Credit Note");
    default:
        return QStringLiteral("Order");
    }
}

QString resultTypeText(qint32 trxType)
{
    switch (trxType) {
    case trxtype::Invoice:
        return QStringLiteral("Invoice");
    case trxtype::CreditNote:
        return QStringLiteral("Credit");
    case trxtype::Order:
        return QStringLiteral("Order");
    default:
        // An unknown code is shown as its number, so the row stays identifiable in the result
        // list.
        return QString::number(trxType);
    }
}

QString partyWord(qint32 trxType)
{
    return trxType == trxtype::Order ? QStringLiteral("Supplier") : QStringLiteral("Customer");
}

// The parts are joined with + and not through arg(), so a "%1" inside a company name stays as it
// is. Codes 12 and 15 read "Products: 12, 15.".
QString transactionSummary(qint32 trxType, const QString &company, const QStringList &productCodes)
{
    return QStringLiteral("You have chosen to add the following transaction:\n") + typeCaption(trxType)
           + QLatin1Char('\n') + partyWord(trxType) + QStringLiteral(": ") + company
           + QStringLiteral("\nProducts: ") + productCodes.join(QStringLiteral(", "))
           + QStringLiteral(".\n\nClick 'Finish' to create this transaction, or 'Back' to make changes.");
}

QString searchKindText(SearchKind kind)
{
    switch (kind) {
    case SearchKind::Client:
        return QStringLiteral("Client");
    case SearchKind::Supplier:
        return QStringLiteral("Supplier");
    case SearchKind::Product:
        return QStringLiteral("Product");
    // None has its own case and there is no default, so a compiler that checks enum switches can
    // report a kind added later.
    case SearchKind::None:
        break;
    }
    return QString();
}

QString periodReportName(int option)
{
    switch (option) {
    case 0:
        return QStringLiteral("Points & Business Value");
    case 1:
        return QStringLiteral("Sales Report");
    case 2:
        return QStringLiteral("Transaction Summary");
    default:
        return QString();
    }
}

QString codeColumnMissing()
{
    return QStringLiteral("The Code column needs to be present. Please check your column settings.");
}

QString productsGone(const QStringList &codes)
{
    return QStringLiteral("These products no longer exist and were left out: %1.").arg(codes.join(QStringLiteral(", ")));
}

QString recipientGone()
{
    return QStringLiteral("The recipient you dragged no longer exists. Please choose one from the list.");
}

QString recipientNotOffered(qint32 trxType)
{
    return trxType == trxtype::Order
               ? QStringLiteral("An order can only be addressed to a supplier. Please choose one from the list.")
               : QStringLiteral("Invoices and credit notes cannot be addressed to a supplier. Please choose a "
                                "customer from the list.");
}

QString chooseRecipient(qint32 trxType)
{
    // partyWord is capitalised for use as a label; within the sentence it is lowered, giving "a
    // customer" or "a supplier".
    return QStringLiteral("Please choose a %1 from the list before you go on.").arg(partyWord(trxType).toLower());
}

QString periodBackwards()
{
    return QStringLiteral("The start date is after the end date, so the report would list nothing. Please choose a "
                          "start date on or before the end date.");
}

QString readFailed(const QString &what, const QString &reason)
{
    // Both values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a "%2" inside the first value would be replaced by the reason.
    return QStringLiteral("The %1 could not be read from the database.\n\n%2").arg(what, reason);
}

} // namespace mercanta::wizardtext
