#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "data/dataevents.h"
#include "data/datasource.h"

namespace mercanta {

// Items cut in the explorer, waiting to be pasted into another category.
struct CutList {
    bool pending = false;
    QString kind;        // "Products" or "Recipients": the table the codes belong to
    QList<qint32> codes; // in list order
};

// What the program holds for its whole run. The entry routine owns the one
// instance and hands windows a reference; nothing else keeps such state.
struct Session {
    QString programDir;  // the executable's folder: database, tips, reports, help
    QString companyName; // the company name in use; changed only by renaming it in the options dialog
    DataEvents events;   // what each committed write stored; windows refresh from it
    CutList cut;

    QSqlDatabase db() const { return DataSource::main(); }
};

} // namespace mercanta
