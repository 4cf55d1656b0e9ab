#pragma once

#include "data/money.h"
#include "editors/sheetfields.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

namespace mercanta {

// A numeric field of a file read by the property sheet's rules, and for
// money the amount itself, which the plan compares with the stored value.
struct CsvNumber {
    fieldtext::Parsed parsed;
    std::optional<Money> amount; // money read without a problem
};

// Reads the numbers of an import. A file written by a program holds plain
// digits with at most one "." nearly everywhere; those are read here
// directly, for every locale in which the sheet reads them as they stand,
// with the very result the sheet's reading gives. Any other text is left to
// the caller, which reads it as the sheet does.
class CsvNumberReader
{
public:
    explicit CsvNumberReader(const QLocale &locale);

    // Nothing when the text is not plain digits or the reading of this
    // locale might differ from the plain one.
    std::optional<CsvNumber> readPlain(const QString &text, FieldKind kind) const;

    // The amount a reading by the sheet (fieldtext::parse) stands for.
    static std::optional<Money> amountOf(const fieldtext::Parsed &parsed);

private:
    bool m_plainReading = false;
};

// Whether a stored money value is the amount, as
// Money::fromVariant(stored).value_or(Money()) == amount decides it.
// The amount must be storable (Money::isStorable).
bool sameStoredAmount(const QVariant &stored, Money amount);

} // namespace mercanta
