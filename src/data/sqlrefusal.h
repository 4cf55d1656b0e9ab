#pragma once

#include <QSqlError>

namespace mercanta::sql {

// Whether the database refused a change because a row still refers to the
// one changed (or a changed row would refer to one that is not there): the
// SQLite driver's constraint failure (native code 19, extended 787) for a
// foreign key, or the server's foreign key violation. Other constraint failures, such as a duplicate key, are not
// refusals of this kind.
bool isReferenceRefusal(const QSqlError &error);

// Whether the database refused a text longer than its column (the server's
// state 22001; the file holds any length).
bool isValueTooLong(const QSqlError &error);

// Whether the server refused the login the rights on a table (state 42501).
bool isNotPermitted(const QSqlError &error);

// Whether the statement failed because another connection held the lock it
// waited for (SQLite's busy or locked codes, the server's lock timeout).
bool isBusy(const QSqlError &error);

} // namespace mercanta::sql
