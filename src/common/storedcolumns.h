#pragma once

#include <QHash>
#include <QString>

namespace mercanta {

// A category's list columns as the "Columns" setting keeps them: the letters
// of its column specification in the order shown, each followed by the width
// in twips the user dragged it to, if any ("C2250AJ1200MNLKO"). Plain letters,
// as earlier versions stored them, have no widths.
struct StoredColumns {
    QString letters;
    QHash<QChar, int> widths; // by letter; only the user's own widths

    static StoredColumns parse(const QString &text);
    QString text() const;
    // The user's widths of the letters that are still shown.
    StoredColumns withLetters(const QString &newLetters) const;
};

} // namespace mercanta
