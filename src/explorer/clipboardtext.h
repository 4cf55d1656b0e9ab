#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mercanta {

// Rows as tab-separated text with a header row, one line per row, so that
// they paste into a spreadsheet. A field holding a tab, a line break or a
// double quote is quoted, its quotes doubled, as spreadsheets read it.
QString tabSeparatedText(const QStringList &headers, const QList<QStringList> &rows);

} // namespace mercanta
