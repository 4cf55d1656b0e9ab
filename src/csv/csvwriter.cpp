/*
 * Turns fields into CSV text in three layers: writeModel collects a model's display texts, line
 * joins them into a record, and quoted protects the single field. Records go to the device one by
 * one, so when a write fails, the earlier ones have already been handed over. The header record is
 * written even when the model has no rows.
 */
#include "csv/csvwriter.h"

#include <QAbstractItemModel>
#include <QIODevice>

namespace mercanta::csv {

QString quoted(const QString &field, QChar separator)
{
    const bool needs = field.contains(separator) || field.contains(QLatin1Char('"'))
                       || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))
                       || (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
    if (!needs)
        return field;
    // Inner quotes are doubled before the outer pair is added, which must stay single: 5" pipe
    // becomes "5"" pipe".
    QString out = field;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray line(const QStringList &fields)
{
    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += quoted(fields[i]);
    }
    text += QLatin1String("\r\n");
    return text.toUtf8();
}

bool writeModel(const QAbstractItemModel &model, QIODevice *out)
{
    const int columns = model.columnCount();
    QStringList fields;
    for (int c = 0; c < columns; ++c)
        fields << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    if (out->write(line(fields)) < 0)
        return false;
    for (int r = 0; r < model.rowCount(); ++r) {
        fields.clear();
        bool anything = false;
        for (int c = 0; c < columns; ++c) {
            fields << model.index(r, c).data(Qt::DisplayRole).toString();
            anything = anything || !fields.back().isEmpty();
        }
        if (anything && out->write(line(fields)) < 0)
            return false;
    }
    return true;
}

} // namespace mercanta::csv
