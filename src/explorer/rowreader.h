#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace mercanta {

// A forward-only reader for long item lists: runs one SELECT on the open
// ODBC connection's own handle and hands each cell as the driver's text,
// without a QVariant per value. Filling the list with tens of thousands of
// rows is dominated by this loop.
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
    int columnCount() const { return m_columns; }
    // Moves to the next row; false at the end or on an error (see error()).
    bool next();
    // Appends the cell's text (0-based column) to `out`; a null value
    // appends nothing and returns false with no error.
    bool appendCell(int column, QString &out);
    QString cell(int column);

    bool hasError() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    void fail(const QString &what);

    QSqlDatabase m_db;
    void *m_stmt = nullptr;
    int m_columns = 0;
    QString m_error;
};

} // namespace mercanta
