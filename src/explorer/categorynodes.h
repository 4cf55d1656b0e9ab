#pragma once

#include <QList>
#include <QString>

namespace mercanta {

// The tree's fixed nodes and the kinds that node keys stand for.
struct MasterNode {
    QString key;
    QString text;
    QString picture;
    QString selectedPicture;
};

namespace CategoryNodes {

inline const QString RootKey = QStringLiteral("ROOT");
inline const QString ReportsKey = QStringLiteral("P");
inline const QString SetupKey = QStringLiteral("XSET");

MasterNode root();
// The seven children of the root, in tree order.
QList<MasterNode> masters();
// The masters whose categories come from the CATEGORIES table: "A", "B", "C", "D", "S".
QStringList categoryMasters();
bool isCategoryMaster(const QString &key);
// A key that names a category rather than a fixed node.
bool isCategoryKey(const QString &key);

// "Root", "Setup", "Products", "Recipients", "Reports" or empty, from the
// first letter of a node key. "Products" and "Recipients" are table names.
QString kindOfKey(const QString &key);

QString categoryPicture(const QString &id);
QString categorySelectedPicture(const QString &id);

} // namespace CategoryNodes

} // namespace mercanta
