#pragma once

#include <QString>

namespace mercanta::editorsql {

// SYSTEMINFO: the company's details, one row per company name.
inline constexpr const char *SystemInfoTable = "SYSTEMINFO";
inline constexpr const char *SystemInfoKey = "ID";
inline constexpr const char *SystemInfoCompany = "CompanyName";

// The product categories of the options dialog's drop-down: DESCRIPTION, ID.
QString productCategories();
// LISTVIEW of the category whose description is bound to the one "?".
QString categoryListViewByDescription();

} // namespace mercanta::editorsql
