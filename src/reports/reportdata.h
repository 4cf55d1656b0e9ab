#pragma once

#include "reports/reportcatalogue.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace mercanta {

struct BoundQuery;

// The rows of one report, held whole: what a report needs that works out
// figures over all its rows before the first is printed (the transaction
// report's document totals), and what tests build by hand.
struct ReportData {
    QStringList columns; // "Products.Description", or a computed column's bare name
    QList<QVariantList> rows;

    // A template's field: the full name, or a bare column name that only
    // one column carries; both without regard to case. -1 when no column
    // has the name; -2 when several carry it (the candidates are listed).
    int column(const QString &field, QStringList *candidates = nullptr) const;

    // Reads the rows of a statement. On failure the error holds the
    // database's description.
    static bool read(const QSqlDatabase &db, const BoundQuery &query, ReportData *out, QString *error);
};

// The rows of a report handed to the layout one at a time. The layout reads
// them more than once (it counts the pages before it draws the first, and a
// preview draws a page again from where it begins), so a source starts over
// on request; it need hold no more than the row it hands out.
class ReportRows
{
public:
    virtual ~ReportRows() = default;
    virtual QStringList columns() const = 0;
    // Positions before the row at index skip. False, with the error, when the
    // rows cannot be read.
    virtual bool start(qsizetype skip, QString *error) = 0;
    // The next row; false at the end, or on a failure that error() then names.
    virtual bool next(QVariantList *row) = 0;
    virtual QString error() const { return QString(); }
    // Lets go of what a read holds (an open statement) until the next start.
    virtual void stop() {}
};

// Rows held whole.
class HeldRows : public ReportRows
{
public:
    explicit HeldRows(std::shared_ptr<const ReportData> data) : m_data(std::move(data)) {}
    QStringList columns() const override { return m_data->columns; }
    bool start(qsizetype skip, QString *) override
    {
        m_at = skip;
        return true;
    }
    bool next(QVariantList *row) override
    {
        if (m_at >= m_data->rows.size())
            return false;
        *row = m_data->rows[m_at++];
        return true;
    }

private:
    std::shared_ptr<const ReportData> m_data;
    qsizetype m_at = 0;
};

// The rows of a statement, read as the layout asks for them; every start
// runs the statement again.
class StatementRows : public ReportRows
{
public:
    StatementRows(const QSqlDatabase &db, const BoundQuery &query);
    ~StatementRows() override;
    // Runs the statement once, for its columns and to learn whether the
    // database takes it; the first start goes on from there.
    bool open(QString *error);
    QStringList columns() const override { return m_columns; }
    bool start(qsizetype skip, QString *error) override;
    bool next(QVariantList *row) override;
    QString error() const override { return m_error; }
    void stop() override;

private:
    bool exec(QString *error);

    struct State;
    std::unique_ptr<State> m_state;
    QStringList m_columns;
    QString m_error;
    bool m_fresh = false; // executed and no row read yet
};

// The transaction report's computed columns, by the transaction window's
// own arithmetic: each line's total, and the document's net, discount,
// total, contained tax and the tax rate it is computed at on every row.
void addDocumentFigures(ReportData &data);

} // namespace mercanta
