#pragma once

#include <QSqlDatabase>
#include <QString>

#include "data/datasource.h"

namespace mercanta {

// What the program holds for its whole run. The entry routine owns the one
// instance and hands windows a reference; nothing else keeps such state.
struct Session {
    QString programDir;  // the executable's folder: database, tips, reports, help
    QString companyName; // the company name in use; fixed for the run
    bool dataChanged = false; // raised by the property sheets when they store a record

    QSqlDatabase db() const { return DataSource::main(); }
};

} // namespace mercanta
