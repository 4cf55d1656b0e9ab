#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace mercanta {

// A category as the tree shows it: its ID (the node's key) and description.
struct CategoryRow {
    QString id;
    QString text;
    bool operator==(const CategoryRow &) const = default;
};

// The categories of a master ("A", "B", "C", "D" or "S"), in ID order;
// nothing when the database cannot be read, and error holds its complaint.
std::optional<QList<CategoryRow>> readCategories(const QSqlDatabase &db, const QString &masterKey, QString *error);

} // namespace mercanta
