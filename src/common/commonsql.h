#pragma once

#include <QString>

namespace mercanta::commonsql {

// SYSTEMINFO: the company's details, one row per company name.
inline constexpr const char *SystemInfoTable = "SYSTEMINFO";
inline constexpr const char *SystemInfoKey = "ID";
inline constexpr const char *SystemInfoCompany = "CompanyName";

// The company's row: ID of the first row whose CompanyName is bound to the "?".
QString companyRowId();
// Names the first row without a name: the new name bound.
QString namedCompanies();
QString adoptUnnamedCompanyRow();
// One counter column, as text, of the row whose ID is bound (the column is one of the three counters).
QString companyCounter(const QString &counterColumn);
// Sets a counter column: the value, then the ID, bound.
QString storeCompanyCounter(const QString &counterColumn);

} // namespace mercanta::commonsql
