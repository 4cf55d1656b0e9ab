/*
 * Turns the bytes of a CSV file into a header and records. The text is decoded whole, its
 * separator is chosen, and one parser then walks it record by record, carrying position and line
 * number from call to call. A fault within one record is noted in that record and reading goes on;
 * bad encoding, an unclosed quote or a missing header sets the table's error instead.
 */
#include "csv/csvreader.h"

#include <QStringDecoder>

namespace mercanta::csv {

namespace {

// Counts only outside quotes, up to the first line break outside them. A doubled quote flips the
// state twice and so changes nothing. "a;b,c;d" has two semicolons to one comma and gives the
// semicolon; a tie, or neither sign, gives the comma.
QChar detectSeparator(QStringView text)
{
    int commas = 0, semicolons = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
    }
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
}

// Holds a view, so the text must outlive the parser and stay unchanged.
class Parser
{
public:
    Parser(QStringView text, QChar sep) : m_text(text), m_sep(sep) {}

    bool atEnd() const { return m_pos >= m_text.size(); }

    // One record from the current position; false with error set when a
    // quoted field is never closed.
    bool next(CsvRecord *record, QString *error)
    {
        // The line a record starts on; quoted line breaks may carry it over several.
        record->line = m_line;
        record->fields.clear();
        record->problem.clear();
        QString field;
        bool fieldQuoted = false;
        for (;;) {
            // The end of the text closes the record too, so a last line without a line break is
            // kept, and "a," still gives two fields.
            if (m_pos >= m_text.size()) {
                record->fields.append(field);
                return true;
            }
            const QChar c = m_text[m_pos];
            if (c == u'"' && field.isEmpty() && !fieldQuoted) {
                // Kept because readQuoted moves the line count on, to the end of the text when the
                // quote is not closed.
                const int opened = m_line;
                ++m_pos;
                fieldQuoted = true;
                if (!readQuoted(&field)) {
                    *error = QStringLiteral("Line %1: a quoted field is not closed.").arg(opened);
                    return false;
                }
                continue;
            }
            if (c == m_sep) {
                ++m_pos;
                record->fields.append(field);
                field.clear();
                fieldQuoted = false;
                continue;
            }
            if (c == u'\r' || c == u'\n') {
                endLine();
                record->fields.append(field);
                return true;
            }
            // For "ab"c the field becomes abc and the record is marked; parsing goes on, so later
            // records keep their place.
            if (fieldQuoted && record->problem.isEmpty())
                record->problem = QStringLiteral("text follows a closing quote; a quote inside a quoted field is "
                                                 "written twice");
            // The rest of the field up to its separator or line end, at once:
            // a quote after the field's first character is text.
            const qsizetype start = m_pos++;
            while (m_pos < m_text.size() && m_text[m_pos] != m_sep && m_text[m_pos] != u'\r'
                   && m_text[m_pos] != u'\n')
                ++m_pos;
            field.append(m_text.sliced(start, m_pos - start));
        }
    }

private:
    // Starts just past the opening quote and, on success, stops just past the closing one. The
    // doubled quote is tested first, or it would end the field early.
    bool readQuoted(QString *field)
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c == u'"') {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'"') {
                    field->append(u'"');
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return true;
            }
            if (c == u'\r' || c == u'\n') {
                // A line break inside a field is kept as one LF.
                endLine();
                field->append(u'\n');
                continue;
            }
            field->append(c);
            ++m_pos;
        }
        return false;
    }

    // Must be called on a CR or LF. CR LF counts as one line end, as does either sign alone.
    void endLine()
    {
        if (m_text[m_pos] == u'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\n')
            ++m_pos;
        ++m_pos;
        ++m_line;
    }

    QStringView m_text;
    QChar m_sep;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// A line holding just an empty pair of quotes counts as blank too.
bool isBlank(const CsvRecord &r)
{
    return r.fields.size() == 1 && r.fields.front().isEmpty() && r.problem.isEmpty();
}

} // namespace

CsvTable read(const QByteArray &bytes)
{
    CsvTable table;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs on assignment to the QString, so hasError has a result to report only
    // after this.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        table.error = QStringLiteral("The file is not UTF-8 text. Save it from the spreadsheet as \"CSV UTF-8\" and "
                                     "try again.");
        return table;
    }
    // A byte order mark left in would become part of the first header name and keep a quote there
    // from opening a field.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    table.separator = detectSeparator(text);
    Parser parser(text, table.separator);
    CsvRecord record;
    QString error;
    bool haveHeader = false;
    while (!parser.atEnd()) {
        if (!parser.next(&record, &error)) {
            // Drops the records read so far, so that a failed table carries nothing but its error.
            table = CsvTable{};
            table.error = error;
            return table;
        }
        if (isBlank(record))
            continue;
        if (!haveHeader) {
            // Only header names are trimmed; the records keep their spaces.
            for (QString &h : record.fields)
                h = h.trimmed();
            table.header = record.fields;
            haveHeader = true;
            continue;
        }
        // An earlier problem is not overwritten. Under a header of three, "a,b" is marked as 2
        // fields and still appended.
        if (record.problem.isEmpty() && record.fields.size() != table.header.size())
            record.problem = QStringLiteral("%1 fields where the header has %2")
                                 .arg(record.fields.size())
                                 .arg(table.header.size());
        table.records.append(record);
    }
    if (!haveHeader)
        table.error = QStringLiteral("The file is empty: it needs a header row that names the columns.");
    return table;
}

} // namespace mercanta::csv
