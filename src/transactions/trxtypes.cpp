/*
 * Tells, for a document type code, what the document is called, whom it addresses and whether it
 * reserves stock; the recipient wording is built from recipientLabel(), so a changed label changes
 * the questions and messages too.
 */
#include "transactions/trxtypes.h"

namespace mercanta {

bool isTrxType(int code)
{
    return code == TrxType::Invoice || code == TrxType::CreditNote || code == TrxType::PurchaseOrder;
}

QString trxCaption(int code)
{
    switch (code) {
    case TrxType::Invoice: return QStringLiteral("Invoice");
    case TrxType::CreditNote: return QStringLiteral("Credit Note");
    // Also answers for a code that isTrxType() refuses: 99 would be captioned as an order here,
    // while recipientLabel() would call its recipient a customer.
    default: return QStringLiteral("Purchase Order");
    }
}

QString recipientLabel(int code)
{
    return addressesSuppliers(code) ? QStringLiteral("Supplier:") : QStringLiteral("Customer:");
}

bool addressesSuppliers(int code)
{
    return code == TrxType::PurchaseOrder;
}

bool reservesStock(int code)
{
    return code == TrxType::Invoice || code == TrxType::PurchaseOrder;
}

static QString labelWord(int code)
{
    QString label = recipientLabel(code);
    // Cuts the colon, "Customer:" to "Customer"; a label without one would lose its last letter.
    label.chop(1);
    return label;
}

QString recipientMissingMessage(int code)
{
    return QStringLiteral("You need to enter a ") + labelWord(code) + QStringLiteral(".");
}

QString recipientUnknownQuestion(int code)
{
    return QStringLiteral("This ") + labelWord(code)
           + QStringLiteral(" does not exist. Would you like to add details now?");
}

QString recipientWord(int code)
{
    return labelWord(code).toLower();
}

QString recipientGoneMessage(int code)
{
    return QStringLiteral("The %1 of this document is no longer stored; choose another.").arg(recipientWord(code));
}

} // namespace mercanta
