#pragma once

#include "data/money.h"
#include "data/decimal4.h"
#include "data/missingproduct.h"

#include <QString>
#include <cstdint>

namespace mercanta {

// What a line needs to know of its product.
struct ProductFacts {
    int code = 0;
    QString description;
    int caseLot = 1; // a case lot below 1 counts as 1
    Money csrp, srp;
    Decimal4 cpv, pv;
    Money cbv, bv;
    int onHand = 0, onOrder = 0, reserved = 0;
    // False for a stored line's product that has since left the catalogue:
    // only its code is known.
    bool inCatalogue = true;
};

// A stored line's values that could not be read, each as stored (empty for
// one that was read); the document holding them is shown read-only.
struct UnreadableLineValues {
    QString quantity, discount, price, points, busValue;
    bool any() const
    {
        return !(quantity.isEmpty() && discount.isEmpty() && price.isEmpty() && points.isEmpty() && busValue.isEmpty());
    }
};

// One line of a document as the window holds it.
struct TrxLine {
    std::int64_t id = 0; // TRXITEMS.ID; 0 until the line is stored
    bool dirty = false;  // differs from the stored line
    ProductFacts product;
    bool caseQty = true;
    int quantity = 0;
    Decimal4 discount;
    Money price;
    Decimal4 points;
    Money busValue;
    UnreadableLineValues unreadable;
};

} // namespace mercanta
