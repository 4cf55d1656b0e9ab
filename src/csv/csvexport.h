#pragma once

#include "csv/csvimport.h"

#include <QSqlDatabase>

class QIODevice;

namespace mercanta::csvexport {

// Every field of the record sheet, in its order: the header names the import matches.
QStringList columnsOf(CsvTarget target);

// A stored value as the file holds it: numbers plain with "." (amounts with
// at least two decimals and up to four, exact), text as stored, null empty.
QString plainText(const QVariant &value, FieldKind kind);

// Writes every product or recipient (or those of one category, when the ID
// is given) with all their columns, by code. False with error set when the
// database or the device fails.
bool writeTable(const QSqlDatabase &db, CsvTarget target, const QString &categoryId, QIODevice *out, QString *error);

} // namespace mercanta::csvexport
