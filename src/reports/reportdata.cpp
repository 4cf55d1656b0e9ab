/*
 * Reads report rows from the database and finds their columns by name. ReportData::read() takes
 * the whole result into memory, while StatementRows keeps one forward-only query and hands out a
 * row per call. Its open() runs the statement to learn the columns, the first start() goes on with
 * that run, and later starts run it again because such a query cannot go back.
 * addDocumentFigures() needs all rows at once and appends its computed columns to them.
 */
#include "reports/reportdata.h"

#include "data/documentmath.h"
#include "reports/reportsql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace mercanta {

int ReportData::column(const QString &field, QStringList *candidates) const
{
    // Whole names are tried first, so a computed column without a table name is found even if a
    // table's column ends in the same word.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    if (field.contains(QLatin1Char('.')))
        return -1;
    int found = -1;
    QStringList all;
    for (int i = 0; i < columns.size(); ++i) {
        const QString bare = columns[i].section(QLatin1Char('.'), -1);
        if (bare.compare(field, Qt::CaseInsensitive) == 0) {
            // The first match stores its index and the second turns it into -2, where it stays.
            // With "TRXItems.Price" and "Products.Price", the field "Price" gives -2 and both
            // names as candidates.
            found = found == -1 ? i : -2;
            all << columns[i];
        }
    }
    if (found == -2 && candidates)
        *candidates = all;
    return found;
}

bool ReportData::read(const QSqlDatabase &db, const BoundQuery &query, ReportData *out, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(query.text)) {
        *error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : query.values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    // Taken from the statement's text to keep the table names, which a driver's field names
    // commonly lack.
    out->columns = ReportSql::selectedColumns(query.text);
    const int count = q.record().count();
    // With another count the names could not be matched to the values by position.
    if (out->columns.size() != count) {
        // Named by the driver when the select list is not a plain list of columns.
        out->columns.clear();
        for (int i = 0; i < count; ++i)
            out->columns << q.record().fieldName(i);
    }
    out->rows.clear();
    while (q.next()) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row << q.value(i);
        out->rows << row;
    }
    // next() returns false at the end and on a failure alike; without this test a broken read
    // would pass for a shorter report.
    if (q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

struct StatementRows::State {
    // The statement and its values are kept, since a later start has to prepare and bind them
    // again.
    QSqlDatabase db;
    QString text;
    QVariantList values;
    // Empty while no statement is open.
    std::optional<QSqlQuery> query;
    int count = 0;
};

StatementRows::StatementRows(const QSqlDatabase &db, const BoundQuery &query) : m_state(std::make_unique<State>())
{
    m_state->db = db;
    m_state->text = query.text;
    m_state->values = query.values;
}

// Defined here because State is incomplete in the header, and unique_ptr needs the whole type to
// delete it.
StatementRows::~StatementRows() = default;

bool StatementRows::exec(QString *error)
{
    State &s = *m_state;
    // The old query goes before the new one is made, so the two are never open together.
    s.query.reset();
    s.query.emplace(s.db);
    QSqlQuery &q = *s.query;
    q.setForwardOnly(true);
    if (!q.prepare(s.text)) {
        *error = q.lastError().text();
        s.query.reset();
        return false;
    }
    for (const QVariant &v : s.values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = q.lastError().text();
        s.query.reset();
        return false;
    }
    s.count = q.record().count();
    return true;
}

bool StatementRows::open(QString *error)
{
    if (!exec(error))
        return false;
    m_columns = ReportSql::selectedColumns(m_state->text);
    if (m_columns.size() != m_state->count) {
        m_columns.clear();
        for (int i = 0; i < m_state->count; ++i)
            m_columns << m_state->query->record().fieldName(i);
    }
    m_fresh = true;
    return true;
}

bool StatementRows::start(qsizetype skip, QString *error)
{
    m_error.clear();
    // Only the first start after open() finds an unread run; any other, also one after stop(),
    // executes again.
    if (!m_fresh && !exec(error))
        return false;
    m_fresh = false;
    QSqlQuery &q = *m_state->query;
    // Skipping means reading: start(40) reads rows 0 to 39, and next() then gives row 40. Running
    // out without a database error means there are fewer rows than at the earlier reading.
    for (qsizetype i = 0; i < skip; ++i) {
        if (!q.next()) {
            *error = q.lastError().isValid() ? q.lastError().text()
                                             : QStringLiteral("The rows changed while the report was shown.");
            return false;
        }
    }
    return true;
}

bool StatementRows::next(QVariantList *row)
{
    if (!m_state->query)
        return false;
    QSqlQuery &q = *m_state->query;
    if (!q.next()) {
        if (q.lastError().isValid())
            m_error = q.lastError().text();
        return false;
    }
    row->resize(m_state->count);
    for (int i = 0; i < m_state->count; ++i)
        (*row)[i] = q.value(i);
    return true;
}

void StatementRows::stop()
{
    m_state->query.reset();
    // Must go with the query: a start() that still believed it fresh would use an empty optional.
    m_fresh = false;
}

void addDocumentFigures(ReportData &data)
{
    const int qty = data.column(QStringLiteral("TRXItems.Quantity"));
    const int price = data.column(QStringLiteral("TRXItems.Price"));
    const int discount = data.column(QStringLiteral("TRXItems.Discount"));
    const int docDiscount = data.column(QStringLiteral("Transactions.TrxDiscount"));
    const int storedRate = data.column(QStringLiteral("Transactions.TrxVat"));
    const int status = data.column(QStringLiteral("Transactions.TRXSTATUS"));
    const int currentRate = data.column(QStringLiteral("SystemInfo.TaxRate"));
    // The data stays as it was, without the computed columns, if one of these five is missing. The
    // status and the current rate may be absent; the stored rate is then used.
    if (qty < 0 || price < 0 || discount < 0 || docDiscount < 0 || storedRate < 0)
        return;
    QList<documentmath::Line> lines;
    for (const QVariantList &row : data.rows) {
        documentmath::Line l;
        l.quantity = row[qty].toLongLong();
        // An amount that cannot be read counts as zero.
        l.price = Money::fromVariant(row[price]).value_or(Money());
        l.discount = Decimal4::fromVariant(row[discount]).value_or(Decimal4());
        lines << l;
    }
    // The rate the transaction window shows the document at: a processed
    // document keeps the rate it was billed at, one not yet processed is
    // saved at the company's rate in force now.
    documentmath::Totals t;
    Decimal4 rate;
    if (!data.rows.isEmpty()) {
        // Document fields are taken from the first row alone, as the rows are the lines of one
        // document.
        const QVariantList &first = data.rows[0];
        // Status 0 picks the company's current rate, any other status the stored one.
        const bool current = status >= 0 && currentRate >= 0 && first[status].toInt() == 0;
        rate = Decimal4::fromVariant(first[current ? currentRate : storedRate]).value_or(Decimal4());
        t = documentmath::totals(lines, Decimal4::fromVariant(first[docDiscount]).value_or(Decimal4()), rate);
    }
    // Added even when there are no rows. The values below are appended in this same order, which
    // is all that ties them to their names.
    data.columns << QStringLiteral("LineTotal") << QStringLiteral("DocumentNet") << QStringLiteral("DocumentDiscount")
                 << QStringLiteral("DocumentTotal") << QStringLiteral("DocumentTax") << QStringLiteral("DocumentTaxRate");
    for (int i = 0; i < data.rows.size(); ++i) {
        const documentmath::Line &l = lines[i];
        data.rows[i] << documentmath::lineTotal(l.quantity, l.price, l.discount).toSqlText() << t.net.toSqlText()
                     << t.discount.toSqlText() << t.total.toSqlText() << t.tax.toSqlText() << rate.toText();
    }
}

} // namespace mercanta
