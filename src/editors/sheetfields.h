#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

namespace mercanta {

// How a property-sheet field shows and stores its column.
enum class FieldKind {
    Text,      // text as stored
    Whole,     // whole number (32-bit), as stored
    Units,     // whole number of single items that stock postings move (16-bit), as stored
    Number,    // number with a fraction, as stored
    Money,     // currency, shown "##,##0.00"
    Choice,    // the category drop-down list
    ShownOnly, // shown, never stored
};

struct SheetTab {
    QString name;  // the tab's caption
    QString frame; // the panel's frame caption; empty for a panel without one
};

struct SheetField {
    QString column;
    QString caption;   // empty: a further line of the field above
    int tab = 0;
    FieldKind kind = FieldKind::Text;
    int maxLength = 0; // 0: no limit

    bool isNumeric() const
    {
        return kind == FieldKind::Whole || kind == FieldKind::Units || kind == FieldKind::Number
               || kind == FieldKind::Money;
    }
};

// Field texts by column name.
using FieldTexts = QHash<QString, QString>;

namespace fieldtext {

// What a field shows for a column value; null gives an empty field.
QString display(const QVariant &value, FieldKind kind, const QLocale &locale);

enum class Problem {
    None,
    NotANumber,
    NotWhole,
    TooLarge,   // beyond what the column holds (for money: beyond Money::largestStored())
    OutOfRange, // units outside -32,768 to 32,767
};

struct Parsed {
    QVariant value; // ready to store: int, double, or money as plain decimal text
    Problem problem = Problem::None;
};

// Reads a numeric field back: the user's own separators (and a plain "."
// where that is not the group separator), optional sign; empty text is 0.
// Money keeps four decimals, rounded half to even, and never passes
// through a floating value; units are 16-bit.
Parsed parse(const QString &text, FieldKind kind, const QLocale &locale);

// The text as "[-]digits[.digits]", or nullopt when it is not a number.
std::optional<QString> normalised(const QString &text, const QLocale &locale);

// The message for a field whose text is not what its column takes.
QString problemMessage(const SheetField &field, const QString &tabName, Problem problem,
                       const QLocale &locale = QLocale());

// A text column's value from a field: empty text stays empty text, never null.
QVariant storedText(const QString &text);

} // namespace fieldtext
} // namespace mercanta
