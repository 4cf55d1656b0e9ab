#pragma once

#include <QSqlDatabase>
#include <QString>

namespace mercanta {

// The company name in use: kept in the settings (section "Options", value
// "Company Name"), asked for once when absent.
struct CompanyName {
    static bool isStored();
    static QString stored();
    static void store(const QString &name);
    static QString promptText();

    // Whether SYSTEMINFO holds the company's row; the name is bound, never spliced.
    static bool hasSystemInfoRow(const QSqlDatabase &db, const QString &name);
};

} // namespace mercanta
