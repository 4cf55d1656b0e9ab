/*
 * Defines the fixed nodes of the explorer tree and sorts node keys into kinds. Fixed nodes are
 * recognised by their exact key, a category by not being one of them, and the kind of either by
 * its first letter alone.
 */
#include "explorer/categorynodes.h"

namespace mercanta::CategoryNodes {

MasterNode root()
{
    return {RootKey, QStringLiteral("System Root"), QStringLiteral("Root"), QStringLiteral("Root")};
}

QList<MasterNode> masters()
{
    const QString closed = QStringLiteral("Closed"), open = QStringLiteral("Open");
    return {
        {QStringLiteral("A"), QStringLiteral("Sales Products"), closed, open},
        {QStringLiteral("B"), QStringLiteral("Sales Aids & Literature"), closed, open},
        {QStringLiteral("C"), QStringLiteral("Clients"), closed, open},
        {QStringLiteral("D"), QStringLiteral("Distributors"), closed, open},
        {QStringLiteral("S"), QStringLiteral("Suppliers"), closed, open},
        {ReportsKey, QStringLiteral("Reports"), QStringLiteral("Reports"), QStringLiteral("Reports")},
        {SetupKey, QStringLiteral("Setup"), QStringLiteral("Setup"), QStringLiteral("Setup")},
    };
}

QStringList categoryMasters()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("S")};
}

bool isCategoryMaster(const QString &key)
{
    return key.size() == 1 && categoryMasters().contains(key);
}

bool isCategoryKey(const QString &key)
{
    // Decided by exclusion, without asking the database: "A1" is a category, "A" and "P" are not,
    // and an unknown key such as "Q7" counts as one too.
    if (key.isEmpty() || key == RootKey || key == ReportsKey || key == SetupKey || isCategoryMaster(key))
        return false;
    return true;
}

QString kindOfKey(const QString &key)
{
    if (key.isEmpty())
        return {};
    // The case matters: "A1" gives "Products" and "S" gives "Recipients", while "a1" gives
    // nothing. The empty key had to leave earlier, as it has no first letter.
    switch (key.at(0).unicode()) {
    case 'R': return QStringLiteral("Root");
    case 'X': return QStringLiteral("Setup");
    case 'A':
    case 'B': return QStringLiteral("Products");
    case 'C':
    case 'D':
    case 'S': return QStringLiteral("Recipients");
    case 'P': return QStringLiteral("Reports");
    default: return {};
    }
}

QString categoryPicture(const QString &id)
{
    return id;
}

QString categorySelectedPicture(const QString &id)
{
    // Category "A1" shows picture "A1" and, when selected, "A1O"; the masters share "Closed" and
    // "Open" instead.
    return id + QLatin1Char('O');
}

} // namespace mercanta::CategoryNodes
