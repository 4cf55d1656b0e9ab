#pragma once

#include "data/dataevents.h"

#include <QSqlDatabase>
#include <QString>

namespace mercanta {

// The company's SYSTEMINFO row, made at start-up when the file has none for
// the company name in use, so that the first document can be numbered at
// once, before any details are entered. It is the row the options dialog
// would make: empty details, tax rate 0, and each counter at 1, or above the
// highest number of its type when the file already holds documents.
class FirstCompanyRow
{
public:
    enum class Result {
        Existed, // the company has its row; nothing was written
        Created,
        Failed,  // nothing was written; the error says why
    };
    static Result ensure(const QSqlDatabase &db, const QString &companyName, DataEvents *events,
                         QString *error = nullptr);
};

} // namespace mercanta
