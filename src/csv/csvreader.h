#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace mercanta {

// One record of a CSV file: its fields and the line it begins on (the
// header is line 1; a quoted field may run over several lines).
struct CsvRecord {
    int line = 0;
    QStringList fields;
    QString problem; // why the record cannot be read as written; empty when it can
};

struct CsvTable {
    QStringList header;
    QList<CsvRecord> records; // after the header, blank lines left out
    QChar separator = QLatin1Char(',');
    QString error; // the file as a whole cannot be read; nothing else is set then
};

namespace csv {

// Reads UTF-8 text (a byte-order mark is skipped) with a header row.
// The separator is "," or ";", whichever the header line holds more of
// outside quotes. Fields may be quoted with '"', a doubled quote standing
// for one; quoted fields may hold separators and line breaks. Lines end
// with LF, CRLF or CR. A record whose field count differs from the header's,
// or with text after a closing quote, keeps its line and gets a problem.
CsvTable read(const QByteArray &bytes);

} // namespace csv
} // namespace mercanta
