#pragma once

#include "common/documentcodes.h"

#include <QString>

namespace mercanta {

bool isTrxType(int code);
// "Invoice", "Credit Note", "Purchase Order".
QString trxCaption(int code);
// "Customer:" or "Supplier:".
QString recipientLabel(int code);
// Whether the type's documents go to suppliers (category 'SA').
bool addressesSuppliers(int code);
// Invoices reserve stock, orders put it on order, credit notes move
// nothing until they are processed.
bool reservesStock(int code);
// "You need to enter a Customer."
QString recipientMissingMessage(int code);
// "This Customer does not exist. Would you like to add details now?"
QString recipientUnknownQuestion(int code);
// "customer" or "supplier".
QString recipientWord(int code);
// A document whose recipient row was deleted by another tool.
QString recipientGoneMessage(int code);

} // namespace mercanta
