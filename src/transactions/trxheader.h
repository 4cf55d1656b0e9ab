#pragma once

#include "data/money.h"
#include "data/decimal4.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace mercanta {

// The header of a document as the window holds it.
struct TrxHeader {
    int type = 1;
    int number = 0;          // the stored number; for a new document the one it expects
    std::int64_t trxId = 0;  // TRANSACTIONS.TrxID; 0 until stored
    QDate date;
    int recipient = 0;       // RECIPIENTS.Code; 0 while none is chosen
    QString reference;
    QString remark;
    Decimal4 discount;       // document discount in percent
    Money total;
    Decimal4 taxRate;        // the rate in force when stored
    bool processed = false;  // TRXSTATUS
    // A credit note made from an invoice: the invoice's TrxID; 0 otherwise.
    std::int64_t creditFor = 0;
    QString unknownStatus;   // a stored TRXSTATUS other than 0, 1 or empty, as stored
    // A stored date or discount that could not be read, as stored (the
    // document is then read-only); empty when it was read.
    QString unreadableDate, unreadableDiscount;
};

struct TaxSettings {
    QString registration;
    Decimal4 rate;
    QString name;
};

struct RecipientEntry {
    QString company;
    int code = 0;
};

} // namespace mercanta
