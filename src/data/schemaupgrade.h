#pragma once

#include "data/datasql.h"
#include "data/sharednumbers.h"

#include <QSqlDatabase>
#include <QString>

namespace mercanta {

// Brings a database file to the schema version of this program.
class SchemaUpgrade
{
public:
    enum class Result {
        UpToDate,
        Upgraded,
        TooNew,  // made by a newer program: left untouched
        Failed,  // nothing changed; the message says why
        Busy,    // another program holds the file's lock; nothing changed
    };
    struct Outcome {
        Result result = Result::Failed;
        int from = -1;
        int to = -1;
        QString backupPath; // the copy kept before the upgrade
        QString message;    // for TooNew and Failed
        // Documents the upgrade gave new numbers, in TrxID order.
        QList<SharedNumbers::Renumbered> renumbered;
    };

    // The version the file records; -1 when it cannot be read (busy set
    // when another program's lock kept it from being read).
    static int version(const QSqlDatabase &db, QString *error = nullptr, bool *busy = nullptr);
    static QString backupPath(const QString &databasePath, int version);

    // Runs every step above the file's version, in order, in one database
    // transaction, after copying the file beside it. The connection must be
    // the only one open on the file. On a server connection there is no file
    // to copy: databasePath is then the database as messages name it, and
    // the server's own transaction keeps every step or none.
    static Outcome bringUpToDate(QSqlDatabase db, const QString &databasePath,
                                 const QList<Migration> &steps = datasql::migrations());

    static QString tooNewMessage(const QString &databasePath, int version, int known,
                                 Backend backend = Backend::File);
};

} // namespace mercanta
