#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace mercanta {

// A forward-only reader on the open ODBC connection's own handle: runs one
// SELECT and hands each cell as the driver's text, without a QVariant per
// value (filling a list of tens of thousands of rows is dominated by this
// loop), and reads a long text in two driver calls where Qt's SQL module
// asks for it in pieces of the column's declared width.
//
// Columns of a known, short width are bound, so a row costs the driver one
// fetch instead of one request per cell, and the server's driver hands
// several rows a fetch. Numbers, and texts where the driver hands the
// database's UTF-8 unchanged, are bound as narrow text, which spares the
// driver a conversion to wide characters and an allocation per cell; the
// server's whole numbers come as numbers. A value longer than its binding
// (or not UTF-8) is read again whole on request.
class RowReader
{
public:
    explicit RowReader(const QSqlDatabase &db);
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    bool exec(const QString &sql);
    // The same with texts bound, in order, to the statement's "?" marks.
    bool exec(const QString &sql, const QStringList &values);
    // ... with whole numbers and texts bound in order.
    bool execBound(const QString &sql, const QVariantList &values);
    int columnCount() const { return m_columns; }
    QString columnName(int column) const { return m_names.value(column); }
    // Moves to the next row; false at the end or on an error (see error()).
    bool next();
    // Appends the cell's text (0-based column) to `out`; a null value
    // appends nothing and returns false with no error.
    bool appendCell(int column, QString &out);
    QString cell(int column);
    // The cell typed by its column: whole numbers as qlonglong, floating
    // point as double, everything else (text, fixed-point amounts) as the
    // driver's text; null as a null value.
    QVariant value(int column);
    // The current row with every column's name; read once per row.
    QSqlRecord record();

    // How many times the driver was asked for cell data: none for a value that
    // fitted its bound column; a long value costs two requests, however long it is.
    int dataCalls() const { return m_dataCalls; }

    bool hasError() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The same as an SQL error carrying the driver's first native code.
    QSqlError sqlError() const;

private:
    void fail(const QString &what);
    void bindColumns(void *dbc);
    bool appendFetched(int column, QString &out, bool *done) const;
    bool getData(int column, QString &out);

    // A column bound to its part of m_fetched: its C type, where its values
    // begin and the bytes of each; none for a column read by request.
    struct Binding {
        short cType = 0;
        qsizetype offset = 0;
        qsizetype bytes = 0;
    };

    QSqlDatabase m_db;
    void *m_stmt = nullptr;
    int m_columns = 0;
    QStringList m_names;
    QList<short> m_types; // the driver's SQL type of each column
    QList<qulonglong> m_sizes; // ... and its size
    std::vector<Binding> m_bindings;
    // Every bound column's values of the rows fetched together, column by
    // column, and their lengths; the current row is m_row of m_fetchedRows.
    std::vector<char> m_fetched;
    std::vector<long> m_fetchedLengths;
    std::vector<unsigned short> m_rowStatus;
    int m_rowset = 1;
    unsigned long m_fetchedRows = 0;
    int m_row = 0;
    // Bound values stay alive until the statement is done.
    std::vector<qint64> m_boundNumbers;
    QStringList m_boundTexts;
    std::vector<long> m_boundLengths;
    int m_dataCalls = 0;
    QString m_error;
    QString m_databaseText;
    QString m_native;
};

} // namespace mercanta
