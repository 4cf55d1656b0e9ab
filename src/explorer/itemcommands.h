#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>
#include <optional>

#include "data/dataevents.h"

namespace mercanta {

// What the explorer's item commands say and do to the database, without the
// window: their messages, the code of a list item, and the delete and move
// statements with the database's answer sorted into done, refused (a row in
// use, or a category that is not there) and failed.
namespace ItemCommands {

// The messages, in the program's own words.
QString deleteOneQuestion();       // "Are you sure you want to delete this item?"
QString deleteManyQuestion();      // "... these items?"
QString codeColumnForDelete();     // delete without a "Code" column
QString codeColumnForProperties(); // properties without a "Code" column
// A refused delete, in the words of the category's items: product, client,
// distributor or supplier, by the master letter that starts the category's ID.
QString itemNoun(const QString &categoryId);
QString itemInUse(const QString &categoryId, const QString &code);
QString categoryInUse(const QString &categoryId);
QString systemRootRefused();
QString masterRefused();
QString setupRefused();
QString deleteCategoryWarning();
QString deleteCategoryConfirm();

// A list item's code as a whole number; nothing for any other text.
std::optional<qint32> itemCode(const QString &text);

// The tables that hold items.
bool isItemTable(const QString &kind);

// Why a tree node may not be deleted, or that it may.
enum class NodeDelete { SystemRoot, Master, Setup, Category };
NodeDelete nodeDelete(const QString &key);

enum class Change { Done, Refused, Failed };
struct Outcome {
    Change change = Change::Done;
    QString error; // the database's description unless Done
};

// One statement of a command with its values bound, in a database
// transaction of its own, so that a refusal changes nothing of that
// statement and leaves the earlier ones in place. What it changed is
// announced to the events (when given) once it is committed.
Outcome run(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {},
            DataEvents *events = nullptr, const DataChanges &changes = {});
Outcome refusalOrFailure(const QSqlError &error);
Outcome deleteItem(const QSqlDatabase &db, DataEvents *events, const QString &kind, qint32 code);
Outcome deleteCategory(const QSqlDatabase &db, DataEvents *events, const QString &id);
Outcome moveItem(const QSqlDatabase &db, DataEvents *events, const QString &kind, const QString &target,
                 qint32 code);

// What the user is told about items a move or paste left where they were.
struct MoveFailure {
    qint32 code = 0;
    Outcome outcome;
};
QString moveFailures(const QList<MoveFailure> &failures);

// F6's round: list, location box, tree (when shown), list again.
enum class FocusStop { None, List, LocationBox, Tree };
FocusStop nextFocusStop(FocusStop from, bool treeShown);

} // namespace ItemCommands

} // namespace mercanta
