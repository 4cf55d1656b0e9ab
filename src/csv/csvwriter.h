#pragma once

#include <QByteArray>
#include <QStringList>

class QAbstractItemModel;
class QIODevice;

namespace mercanta::csv {

// One field as RFC 4180 writes it: quoted when it holds the separator, a
// quote, a line break or space at either end, with quotes doubled.
QString quoted(const QString &field, QChar separator = QLatin1Char(','));
// One record: the fields quoted, separated by commas, ended by CRLF, UTF-8.
QByteArray line(const QStringList &fields);

// Writes a list as it is shown: the header texts, then each row's display
// texts, column by column. A row that shows nothing (a grid's row for a
// new line) is left out. False when the device refuses the text.
bool writeModel(const QAbstractItemModel &model, QIODevice *out);

} // namespace mercanta::csv
