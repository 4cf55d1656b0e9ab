#include "explorer/itemcommands.h"

#include "data/sqlrefusal.h"
#include "explorer/categorynodes.h"
#include "explorer/explorersql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace mercanta::ItemCommands {

QString deleteOneQuestion()
{
    return QStringLiteral("Are you sure you want to delete this item?");
}

QString deleteManyQuestion()
{
    return QStringLiteral("Are you sure you want to delete these items?");
}

QString codeColumnForDelete()
{
    return QStringLiteral("The Code column must be present. Check your column settings.");
}

QString codeColumnForProperties()
{
    return QStringLiteral("The Code column needs to be present. Please check your column settings.");
}

QString itemInUse(const QString &code)
{
    // The same words for recipients.
    return QStringLiteral("The product ") + code
           + QStringLiteral(" is part of one or more current transactions and cannot be deleted at this time");
}

QString categoryInUse()
{
    return QStringLiteral("Products in this category are part of one or more current transactions and cannot be "
                          "deleted at this time");
}

QString systemRootRefused()
{
    return QStringLiteral("You cannot delete the system root!");
}

QString masterRefused()
{
    return QStringLiteral("Master categories may not be deleted!");
}

QString setupRefused()
{
    return QStringLiteral("You cannot delete the setup item!");
}

QString deleteCategoryWarning()
{
    return QStringLiteral("Deleting this category will delete any items it contains. Are you sure you wish to "
                          "continue?");
}

QString deleteCategoryConfirm()
{
    return QStringLiteral("Are you sure?");
}

std::optional<qint32> itemCode(const QString &text)
{
    bool ok = false;
    const qint32 code = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return code;
}

bool isItemTable(const QString &kind)
{
    return kind == QLatin1String("Products") || kind == QLatin1String("Recipients");
}

NodeDelete nodeDelete(const QString &key)
{
    if (key == CategoryNodes::RootKey)
        return NodeDelete::SystemRoot;
    if (key == CategoryNodes::SetupKey)
        return NodeDelete::Setup;
    if (CategoryNodes::isCategoryMaster(key) || key == CategoryNodes::ReportsKey)
        return NodeDelete::Master;
    return NodeDelete::Category;
}

Outcome run(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    if (q.exec(statement))
        return {};
    return refusalOrFailure(q.lastError());
}

Outcome refusalOrFailure(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return {sql::isReferenceRefusal(e) ? Change::Refused : Change::Failed, text};
}

namespace {

Outcome notAnItemTable(const QString &kind)
{
    return {Change::Failed, QStringLiteral("\"%1\" holds no items.").arg(kind)};
}

} // namespace

Outcome deleteItem(const QSqlDatabase &db, const QString &kind, qint32 code)
{
    if (!isItemTable(kind))
        return notAnItemTable(kind);
    return run(db, ExplorerSql::deleteItem(kind, code));
}

Outcome deleteCategory(const QSqlDatabase &db, const QString &id)
{
    return run(db, ExplorerSql::deleteCategory(id));
}

Outcome moveItem(const QSqlDatabase &db, const QString &kind, const QString &target, qint32 code)
{
    if (!isItemTable(kind))
        return notAnItemTable(kind);
    QSqlQuery q(db);
    if (!q.exec(ExplorerSql::moveItem(kind, target, code)))
        return refusalOrFailure(q.lastError());
    // An item deleted since it was listed or cut changes no row: that is no move.
    if (q.numRowsAffected() == 0)
        return {Change::Failed, QStringLiteral("it no longer exists")};
    return {};
}

QString moveFailures(const QList<MoveFailure> &failures)
{
    QStringList lines;
    for (const MoveFailure &f : failures) {
        // A move is refused only when the category it goes to is not there (any more).
        const QString why = f.outcome.change == Change::Refused ? QStringLiteral("the category no longer exists")
                                                                 : f.outcome.error;
        lines.append(QStringLiteral("The item %1 could not be moved: %2.").arg(f.code).arg(why));
    }
    return lines.join(QLatin1Char('\n'));
}

FocusStop nextFocusStop(FocusStop from, bool treeShown)
{
    switch (from) {
    case FocusStop::List: return FocusStop::LocationBox;
    case FocusStop::LocationBox: return treeShown ? FocusStop::Tree : FocusStop::List;
    case FocusStop::Tree: return FocusStop::List;
    case FocusStop::None: break;
    }
    return FocusStop::None;
}

} // namespace mercanta::ItemCommands
