/*
 * Carries out the explorer's delete and move commands and supplies the questions and messages that
 * go with them. A command checks the item kind where it needs one, takes its SQL from ExplorerSql
 * and runs it inside a DbTransaction, which is told of the data changes just before it commits.
 * The deletes share run(), while moveItem() holds its own transaction because it looks at the
 * target category first. Results come back as an Outcome, in which a refusal over a reference is
 * kept apart from other failures. The same header of rules covers the small decisions about nodes,
 * codes and keyboard focus.
 */
#include "explorer/itemcommands.h"

#include "data/dbtransaction.h"
#include "data/editablerecord.h"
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

// Only the first letter counts, in either case, so "s12" gives "supplier". The blank stands in for
// an empty ID, on which front() must not be called, and leads to "product".
QString itemNoun(const QString &categoryId)
{
    switch (categoryId.isEmpty() ? u' ' : categoryId.front().toUpper().unicode()) {
    case u'C': return QStringLiteral("client");
    case u'D': return QStringLiteral("distributor");
    case u'S': return QStringLiteral("supplier");
    default: return QStringLiteral("product");
    }
}

QString itemInUse(const QString &categoryId, const QString &code)
{
    return QStringLiteral("The ") + itemNoun(categoryId) + QLatin1Char(' ') + code
           + QStringLiteral(" is part of one or more current transactions and cannot be deleted at this time");
}

QString categoryInUse(const QString &categoryId)
{
    QString noun = itemNoun(categoryId) + QLatin1Char('s');
    // Turns "clients" into "Clients" for the start of the sentence. itemNoun() never returns empty
    // text, so there is a first letter.
    noun[0] = noun[0].toUpper();
    return noun + QStringLiteral(" in this category are part of one or more current transactions and cannot be "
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

// Surrounding blanks are ignored, but the rest must be a decimal number that fits 32 bits. "12a"
// and empty text give nullopt, so no command runs on a half-read code.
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

// The fixed nodes are ruled out one by one, and a key that matches none of them counts as a
// category. Nothing here checks that such a category exists.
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

namespace {

Outcome notAnItemTable(const QString &kind)
{
    return {Change::Failed, QStringLiteral("\"%1\" holds no items.").arg(kind)};
}

// Explains a transaction that did not become active. Busy is tested first because it has a message
// of its own, and only otherwise is the last database error used.
Outcome notBegun(const DbTransaction &t)
{
    if (t.isBusy())
        return {Change::Failed, EditableRecord::busyMessage()};
    return refusalOrFailure(t.lastError());
}

// The rows of an item table: "Products" -> "PRODUCTS", as the other writers name them.
QString tableName(const QString &kind)
{
    return kind.toUpper();
}

// Runs the statement inside the open transaction; the rows it changed, or -1 on failure.
int execute(const QSqlDatabase &db, const QString &statement, const QVariantList &values, Outcome *failure)
{
    QSqlQuery q(db);
    if (!q.prepare(statement)) {
        *failure = refusalOrFailure(q.lastError());
        return -1;
    }
    // Values are bound by position, so the list must follow the order of the "?" marks in the
    // statement.
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *failure = refusalOrFailure(q.lastError());
        return -1;
    }
    return q.numRowsAffected();
}

// The changes are handed over before the commit, while the transaction is still open to take them.
// An empty Outcome stands for success.
Outcome commit(DbTransaction &t, const DataChanges &changes)
{
    for (const DataChange &c : changes)
        t.changed(c);
    if (t.commit())
        return {};
    if (t.isBusy())
        return {Change::Failed, EditableRecord::busyMessage()};
    return refusalOrFailure(t.lastError());
}

} // namespace

// Returning before commit() leaves the statement uncommitted. The number of changed rows is not
// examined beyond the failure mark, so deleting an item that is already gone still ends as a
// success.
Outcome run(const QSqlDatabase &db, const QString &statement, const QVariantList &values, DataEvents *events,
            const DataChanges &changes)
{
    DbTransaction t(db, events);
    if (!t.isActive())
        return notBegun(t);
    Outcome failure;
    if (execute(db, statement, values, &failure) < 0)
        return failure;
    return commit(t, changes);
}

// The database's own words are preferred, and the general error text is used only when they are
// blank. The change is Refused only for errors that sql::isReferenceRefusal() recognises.
Outcome refusalOrFailure(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return {sql::isReferenceRefusal(e) ? Change::Refused : Change::Failed, text};
}

Outcome deleteItem(const QSqlDatabase &db, DataEvents *events, const QString &kind, qint32 code)
{
    // A table name cannot be bound as a value, so the kind is checked before it goes into the SQL
    // text.
    if (!isItemTable(kind))
        return notAnItemTable(kind);
    return run(db, ExplorerSql::deleteItem(kind), {code}, events,
               {{tableName(kind), DataChange::Kind::Deleted, {code}}});
}

Outcome deleteCategory(const QSqlDatabase &db, DataEvents *events, const QString &id)
{
    // Its items go with it, which ones is the database's business.
    DataChanges changes{{QStringLiteral("CATEGORIES"), DataChange::Kind::Deleted, {id}}};
    // The item table is reported as changed with an empty key list, because the deleted items are
    // not known here. A category whose kind has no item table reports only CATEGORIES.
    const QString items = CategoryNodes::kindOfKey(id);
    if (isItemTable(items))
        changes.append({tableName(items), DataChange::Kind::Deleted, {}});
    return run(db, ExplorerSql::deleteCategory(), {id}, events, changes);
}

Outcome moveItem(const QSqlDatabase &db, DataEvents *events, const QString &kind, const QString &target,
                 qint32 code)
{
    if (!isItemTable(kind))
        return notAnItemTable(kind);
    // One transaction spans both the category check and the update, and each early return below
    // leaves it uncommitted.
    DbTransaction t(db, events);
    if (!t.isActive())
        return notBegun(t);
    Outcome failure;
    // The category is looked for first: the server refuses an ID longer than
    // its column as too long before any reference to it is checked.
    QSqlQuery exists(db);
    exists.setForwardOnly(true);
    if (!exists.prepare(ExplorerSql::categoryExists()))
        return refusalOrFailure(exists.lastError());
    exists.addBindValue(target);
    if (!exists.exec())
        return refusalOrFailure(exists.lastError());
    // A missing category gives Refused, which moveFailures() relies on to choose its wording.
    if (!exists.next() || exists.value(0).toInt() == 0)
        return {Change::Refused, QStringLiteral("the category %1 does not exist").arg(target)};
    // Releases the result before the update runs on the same connection, since some drivers cannot
    // run a second statement while one is still open.
    exists.finish();
    // The target comes first because SET stands before WHERE in the statement. Swapped, the code
    // would be written as the category.
    const int rows = execute(db, ExplorerSql::moveItem(kind), {target, code}, &failure);
    if (rows < 0)
        return failure;
    // An item deleted since it was listed or cut changes no row: that is no move.
    if (rows == 0)
        return {Change::Failed, QStringLiteral("it no longer exists")};
    return commit(t, {{tableName(kind), DataChange::Kind::Updated, {code}}});
}

// Gives one line per failed item, without a line break at the end, and empty text for an empty
// list.
QString moveFailures(const QList<MoveFailure> &failures)
{
    QStringList lines;
    for (const MoveFailure &f : failures) {
        // A move is refused only when the category it goes to is not there (any more).
        const QString why = f.outcome.change == Change::Refused ? QStringLiteral("the category no longer exists")
                                                                 : f.outcome.error;
        // The reason is inserted last, so a percent sign followed by a digit in a database message
        // is not taken for a placeholder.
        lines.append(QStringLiteral("The item %1 could not be moved: %2.").arg(f.code).arg(why));
    }
    return lines.join(QLatin1Char('\n'));
}

// The focus goes round from the list to the location box, then the tree, then the list again. With
// the tree hidden the location box leads straight back to the list, so focus never lands on a
// hidden control. None stays None.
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
