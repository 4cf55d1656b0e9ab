#include "explorer/explorersql.h"

#include "data/sqltext.h"
#include "explorer/categorynodes.h"

namespace mercanta::ExplorerSql {

QString categoryNodes(const QString &masterLetter)
{
    return QStringLiteral("SELECT ID, DESCRIPTION FROM CATEGORIES WHERE ID LIKE '") + sql::escaped(masterLetter)
           + QStringLiteral("%' ORDER BY ID;");
}

QString categoryListView()
{
    return QStringLiteral("SELECT LISTVIEW FROM CATEGORIES WHERE ID = ?;");
}

QString categoryCondition(const QString &id)
{
    return QStringLiteral("CATEGORY= ") + sql::literal(id);
}

QString masterListing(const QString &masterLetter)
{
    const QString letter = sql::escaped(masterLetter);
    if (CategoryNodes::kindOfKey(masterLetter) == QLatin1String("Products"))
        return QStringLiteral("SELECT PRODUCTS.CODE, PRODUCTS.DESCRIPTION, CATEGORIES.DESCRIPTION, CATEGORIES.ID "
                              "FROM PRODUCTS, CATEGORIES WHERE PRODUCTS.CATEGORY = CATEGORIES.ID AND "
                              "CATEGORIES.ID LIKE '")
               + letter + QStringLiteral("%' ORDER BY PRODUCTS.CATEGORY, PRODUCTS.CODE;");
    return QStringLiteral("SELECT RECIPIENTS.CODE, RECIPIENTS.COMPANY, CATEGORIES.DESCRIPTION, CATEGORIES.ID "
                          "FROM RECIPIENTS, CATEGORIES WHERE RECIPIENTS.CATEGORY = CATEGORIES.ID AND "
                          "CATEGORIES.ID LIKE '")
           + letter + QStringLiteral("%' ORDER BY RECIPIENTS.CATEGORY, RECIPIENTS.CODE;");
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

QString deleteItem(const QString &table, qint32 code)
{
    return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE CODE = ") + QString::number(code)
           + QLatin1Char(';');
}

QString deleteCategory(const QString &id)
{
    return QStringLiteral("DELETE FROM CATEGORIES WHERE ID = '") + sql::escaped(id) + QStringLiteral("';");
}

QString moveItem(const QString &table, const QString &targetCategory, qint32 code)
{
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET CATEGORY = '") + sql::escaped(targetCategory)
           + QStringLiteral("' WHERE CODE = ") + QString::number(code) + QLatin1Char(';');
}

} // namespace mercanta::ExplorerSql
