#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

namespace mercanta {

// One table's rows touched by a committed database transaction.
struct DataChange {
    enum class Kind { Inserted, Updated, Deleted };
    QString table; // as written in the statements: "PRODUCTS", "RECIPIENTS", "CATEGORIES", ...
    Kind kind = Kind::Updated;
    QVariantList keys; // the rows' key values; empty when the rows are not known one by one

    bool operator==(const DataChange &other) const = default;
};
using DataChanges = QList<DataChange>;

// Whether any of the changes touches this table (names compare without case).
bool touchesTable(const DataChanges &changes, const QString &table);

// Tells the windows what was stored, once per committed database
// transaction. The session owns the one instance; windows listen to it
// instead of asking whether something changed.
class DataEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Emits changed() unless there is nothing to tell.
    void announce(const DataChanges &changes);

signals:
    void changed(const mercanta::DataChanges &changes);
};

} // namespace mercanta

Q_DECLARE_METATYPE(mercanta::DataChange)
