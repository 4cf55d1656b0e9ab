/*
 * Builds the explorer's statements as text, with a "?" wherever a value belongs. Callers bind the
 * values in the order the marks appear, so moving a clause changes what they must bind. The two
 * master listings share one builder, which takes the table from the master letter and accepts an
 * extra condition.
 */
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

namespace {

// The condition in `also` lands after the LIKE, so its values are bound after the pattern. The
// join drops items whose category has no row in CATEGORIES.
QString masterListingWhere(const QString &masterLetter, const QString &also)
{
    const bool products = CategoryNodes::kindOfKey(masterLetter) == QLatin1String("Products");
    const QString table = products ? QStringLiteral("PRODUCTS") : QStringLiteral("RECIPIENTS");
    const QString name = products ? QStringLiteral("DESCRIPTION") : QStringLiteral("COMPANY");
    QString text = QStringLiteral("SELECT %1.CODE, %1.%2, CATEGORIES.DESCRIPTION, CATEGORIES.ID "
                                  "FROM %1, CATEGORIES WHERE %1.CATEGORY = CATEGORIES.ID AND "
                                  "CATEGORIES.ID LIKE ?")
                       .arg(table, name);
    if (!also.isEmpty())
        text += QStringLiteral(" AND ") + also;
    return text + QStringLiteral(" ORDER BY %1.CATEGORY, %1.CODE;").arg(table);
}

} // namespace

QString masterListing(const QString &masterLetter)
{
    return masterListingWhere(masterLetter, {});
}

// Three codes for "PRODUCTS.CODE" give "PRODUCTS.CODE IN (?, ?, ?)". At least one code is needed,
// because 0 leaves an empty list, which many databases reject.
QString codeIn(const QString &column, int codes)
{
    QString marks;
    // The first mark takes one character and each later one three, so this is always enough.
    marks.reserve(codes * 3);
    for (int i = 0; i < codes; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return column + QStringLiteral(" IN (") + marks + QLatin1Char(')');
}

// The column must belong to the table masterListingWhere() picks, so both derive it from the same
// kindOfKey() test.
QString masterListingOf(const QString &masterLetter, int codes)
{
    const bool products = CategoryNodes::kindOfKey(masterLetter) == QLatin1String("Products");
    return masterListingWhere(masterLetter,
                              codeIn(products ? QStringLiteral("PRODUCTS.CODE") : QStringLiteral("RECIPIENTS.CODE"), codes));
}

// An empty condition or order drops its whole clause, keyword included. Both go into the text as
// they are, so values in them have to be "?" marks.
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

QString categoryExists()
{
    return QStringLiteral("SELECT COUNT(*) FROM CATEGORIES WHERE ID = ?;");
}

QString moveItem(const QString &table)
{
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET CATEGORY = ? WHERE CODE = ?;");
}

} // namespace mercanta::ExplorerSql
