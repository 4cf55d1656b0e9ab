#pragma once

#include <QVariant>
#include <cstdint>
#include <optional>

namespace mercanta {

// A product's stock figures as stored, and what follows from them. Each is
// a 16-bit count where stock moves, but what is derived from them is worked
// out in 64 bits so that no sum wraps.
struct StockFigures {
    std::int64_t onHand = 0, reserved = 0, onOrder = 0;
    std::int64_t reorderLevel = 0, reorderQty = 0, maximum = 0;

    // What can still be promised: on hand, less what unprocessed invoices
    // hold, plus what unprocessed orders bring.
    std::int64_t available() const { return availableStock(onHand, reserved, onOrder); }
    // At or below the re-order level: to be ordered.
    bool isShort() const { return available() <= reorderLevel; }
    // What a re-order asks for: the re-order quantity, or with none set the
    // fill-up to the maximum; never so much that on hand plus on order would
    // pass a maximum that is set, never below 0 and never more than one
    // line holds (lineLimit).
    std::int64_t reorderQuantity(std::int64_t lineLimit) const;

    static std::int64_t availableStock(std::int64_t onHand, std::int64_t reserved, std::int64_t onOrder)
    {
        return onHand - reserved + onOrder;
    }
};

// A stored figure read as a whole number: null or empty text is 0; anything
// else that is not a whole number gives nullopt.
std::optional<std::int64_t> storedFigure(const QVariant &value);

// The most one document line holds (three digits).
inline constexpr int OrderLineLimit = 999;

// One product and quantity of a new document.
struct OrderItem {
    int code = 0;
    int quantity = 0;
};

} // namespace mercanta
