/*
 * Reads one master's categories with a bound query, keeping a failed read (nullopt) apart from a
 * master that has no categories (an empty list).
 */
#include "explorer/categoryrows.h"

#include "explorer/explorersql.h"

#include <QSqlError>
#include <QSqlQuery>

namespace mercanta {

// error must not be null: both failures write through it, and success leaves it untouched.
std::optional<QList<CategoryRow>> readCategories(const QSqlDatabase &db, const QString &masterKey, QString *error)
{
    QList<CategoryRow> rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(ExplorerSql::categoryNodes())) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    q.addBindValue(ExplorerSql::masterPattern(masterKey));
    if (!q.exec()) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

} // namespace mercanta
