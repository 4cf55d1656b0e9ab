#include "editors/editorsql.h"

namespace mercanta::editorsql {

QString productCategories()
{
    return QStringLiteral(
        "SELECT DESCRIPTION, ID FROM CATEGORIES WHERE ID LIKE 'A%' OR ID LIKE 'B%' ORDER BY DESCRIPTION;");
}

QString categoryListViewByDescription()
{
    return QStringLiteral("SELECT LISTVIEW FROM CATEGORIES WHERE DESCRIPTION = ?;");
}

} // namespace mercanta::editorsql
