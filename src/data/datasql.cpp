#include "data/datasql.h"

#include <QStringList>

namespace mercanta::datasql {

QString beginWrite()
{
    return QStringLiteral("BEGIN IMMEDIATE");
}

QString commitWrite()
{
    return QStringLiteral("COMMIT");
}

QString rollbackWrite()
{
    return QStringLiteral("ROLLBACK");
}

QString savepoint(const QString &name)
{
    return QStringLiteral("SAVEPOINT %1").arg(name);
}

QString releaseSavepoint(const QString &name)
{
    return QStringLiteral("RELEASE SAVEPOINT %1").arg(name);
}

QString rollbackToSavepoint(const QString &name)
{
    return QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(name);
}

QString selectRowWhere(const QString &table, const QString &column)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, column);
}

QString insertDefaultRow(const QString &table)
{
    return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
}

QString insertRow(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString updateRow(const QString &table, const QStringList &columns, const QString &keyColumn)
{
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), keyColumn);
}

QString highestKey(const QString &table, const QString &keyColumn)
{
    return QStringLiteral("SELECT MAX(%1) FROM %2").arg(keyColumn, table);
}

} // namespace mercanta::datasql
