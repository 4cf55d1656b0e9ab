#pragma once

#include <QString>

namespace mercanta::infosql {

// The row an information page is built from: table is "Products" or
// "Recipients"; the code is bound to the one placeholder.
QString itemRow(const QString &table);

} // namespace mercanta::infosql
