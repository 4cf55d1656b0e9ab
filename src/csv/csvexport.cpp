/*
 * Writes products or recipients as CSV text to a device. columnsOf() and the list of kinds both
 * follow csvimport::fieldsOf(), so header, query columns and conversion stay in step and an export
 * can be matched by the import again. writeTable() runs one query and passes each value through
 * plainText().
 */
#include "csv/csvexport.h"

#include "csv/csvsql.h"
#include "csv/csvwriter.h"
#include "data/money.h"

#include <QIODevice>
#include <QSqlError>
#include <QSqlQuery>

namespace mercanta::csvexport {

QStringList columnsOf(CsvTarget target)
{
    QStringList out;
    for (const SheetField &f : csvimport::fieldsOf(target))
        out << f.column;
    return out;
}

QString plainText(const QVariant &value, FieldKind kind)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (kind == FieldKind::Money) {
        const auto m = Money::fromVariant(value);
        if (!m)
            return value.toString();
        // The test below counts the point and the decimals: "12.50" gives 5 - 2 = 3 and stops, so
        // two decimals remain.
        QString text = m->toSqlText();
        // "12.5000" is written "12.50"; "12.3456" keeps every digit.
        while (text.endsWith(QLatin1Char('0')) && text.size() - text.indexOf(QLatin1Char('.')) > 3)
            text.chop(1);
        return text;
    }
    if (kind == FieldKind::Number) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // Fifteen digits hide binary rounding: 0.1 + 0.2 is written 0.3, not 0.30000000000000004.
        return ok ? QString::number(d, 'g', 15) : value.toString();
    }
    return value.toString();
}

bool writeTable(const QSqlDatabase &db, CsvTarget target, const QString &categoryId, QIODevice *out, QString *error)
{
    const QStringList columns = columnsOf(target);
    QList<FieldKind> kinds;
    for (const SheetField &f : csvimport::fieldsOf(target))
        kinds << f.kind;
    QSqlQuery q(db);
    // Rows are read once in order, so the driver need not keep the earlier ones.
    q.setForwardOnly(true);
    const QString table = csvimport::tableOf(target);
    bool ok = false;
    if (categoryId.isEmpty()) {
        ok = q.exec(csvsql::selectAll(table, columns));
    } else {
        ok = q.prepare(csvsql::selectCategory(table, columns));
        q.addBindValue(categoryId);
        ok = ok && q.exec();
    }
    if (!ok) {
        *error = q.lastError().text();
        return false;
    }
    if (out->write(csv::line(columns)) < 0) {
        *error = out->errorString();
        return false;
    }
    QStringList fields;
    while (q.next()) {
        fields.clear();
        for (int c = 0; c < columns.size(); ++c)
            fields << plainText(q.value(c), kinds[c]);
        if (out->write(csv::line(fields)) < 0) {
            *error = out->errorString();
            return false;
        }
    }
    // next() returns false at the end and on a failure alike; only the error tells a cut-off table
    // from a whole one.
    if (q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace mercanta::csvexport
