#include "explorer/explorersql.h"

#include "explorer/categorynodes.h"

namespace mercanta::ExplorerSql {

QString masterPattern(const QString &masterLetter)
{
    return masterLetter + QLatin1Char('%');
}

QString categoryNodes()
{
    return QStringLiteral("SELECT ID, DESCRIPTION FROM CATEGORIES WHERE ID LIKE ? ORDER BY ID;");
}

QString categoryListView()
{
    return QStringLiteral("SELECT LISTVIEW FROM CATEGORIES WHERE ID = ?;");
}

QString categoryCondition()
{
    return QStringLiteral("CATEGORY = ?");
}

QString masterListing(const QString &masterLetter)
{
    if (CategoryNodes::kindOfKey(masterLetter) == QLatin1String("Products"))
        return QStringLiteral("SELECT PRODUCTS.CODE, PRODUCTS.DESCRIPTION, CATEGORIES.DESCRIPTION, CATEGORIES.ID "
                              "FROM PRODUCTS, CATEGORIES WHERE PRODUCTS.CATEGORY = CATEGORIES.ID AND "
                              "CATEGORIES.ID LIKE ? ORDER BY PRODUCTS.CATEGORY, PRODUCTS.CODE;");
    return QStringLiteral("SELECT RECIPIENTS.CODE, RECIPIENTS.COMPANY, CATEGORIES.DESCRIPTION, CATEGORIES.ID "
                          "FROM RECIPIENTS, CATEGORIES WHERE RECIPIENTS.CATEGORY = CATEGORIES.ID AND "
                          "CATEGORIES.ID LIKE ? ORDER BY RECIPIENTS.CATEGORY, RECIPIENTS.CODE;");
}

QString select(const QStringList &columns, const QString &table, const QString &condition, const QString &order)
{
    QString text = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table;
    if (!condition.isEmpty())
        text += QStringLiteral(" WHERE ") + condition;
    if (!order.isEmpty())
        text += QStringLiteral(" ORDER BY ") + order;
    return text + QLatin1Char(';');
}

QString itemRow(const QString &table)
{
    return QStringLiteral("SELECT DISTINCT * FROM ") + table + QStringLiteral(" WHERE CODE = ?;");
}

QString deleteItem(const QString &table)
{
    return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE CODE = ?;");
}

QString deleteCategory()
{
    return QStringLiteral("DELETE FROM CATEGORIES WHERE ID = ?;");
}

QString moveItem(const QString &table)
{
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET CATEGORY = ? WHERE CODE = ?;");
}

} // namespace mercanta::ExplorerSql
