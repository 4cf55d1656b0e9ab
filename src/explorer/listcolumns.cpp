/*
 * Turns a table's column definitions into a SELECT with matching list headers, and raw database
 * text into what the list shows. BuildSelect walks the letters of a column specification, taking
 * width and alignment from ColumnLayout and the kind from cellKindForType. That kind later steers
 * formatCell: dates and times it cannot parse appear as they came, while money and numbers not
 * above zero appear blank.
 */
#include "explorer/listcolumns.h"

#include "data/money.h"
#include "explorer/explorersql.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <cmath>

namespace mercanta {

// Types without a case, among them the integer, floating-point, bit and binary ones, count as
// numbers.
CellKind cellKindForType(int odbcType)
{
    using namespace OdbcType;
    switch (odbcType) {
    case Char:
    case VarChar:
    case LongVarChar: return CellKind::Text;
    case Numeric:
    case Decimal: return CellKind::Money;
    case Date:
    case TypeDate: return CellKind::Date;
    case Time:
    case TypeTime: return CellKind::Time;
    case Timestamp:
    case TypeTimestamp: return CellKind::Timestamp;
    default: return CellKind::Number;
    }
}

namespace {

// Text that is no number counts as not above zero. The conversion expects a decimal point whatever
// the locale.
bool greaterThanZero(QStringView raw)
{
    bool ok = false;
    const double v = raw.trimmed().toDouble(&ok);
    return ok && v > 0;
}

// Only the decimal point is exchanged, so the digits stay as stored, without grouping or rounding:
// 1.50 becomes 1,50 where the comma is used.
QString plainNumber(QStringView raw, const QLocale &locale)
{
    QString text = raw.trimmed().toString();
    const QString point = locale.decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString isoText(QStringView raw)
{
    // The driver writes "YYYY-MM-DD HH:MM:SS"; ISO wants the T.
    QString text = raw.trimmed().toString();
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    return text;
}

} // namespace

QString formatCell(CellKind kind, QStringView raw, const QLocale &locale)
{
    if (raw.isEmpty())
        return {};
    switch (kind) {
    case CellKind::Plain:
    case CellKind::Text: return raw.toString();
    case CellKind::Money: {
        const auto m = Money::parse(raw.toString());
        // Zero, negative and unreadable amounts all give an empty cell.
        return m && m->units() > 0 ? m->format(locale) : QString();
    }
    case CellKind::Number: return greaterThanZero(raw) ? plainNumber(raw, locale) : QString();
    case CellKind::Date: {
        // The first ten characters are the date; a time that follows is cut off.
        const QDate d = QDate::fromString(raw.trimmed().left(10).toString(), Qt::ISODate);
        return d.isValid() ? locale.toString(d, QLocale::ShortFormat) : raw.toString();
    }
    case CellKind::Time: {
        const QTime t = QTime::fromString(raw.trimmed().toString(), Qt::ISODate);
        return t.isValid() ? locale.toString(t, QLocale::ShortFormat) : raw.toString();
    }
    case CellKind::Timestamp: {
        const QDateTime dt = QDateTime::fromString(isoText(raw), Qt::ISODate);
        if (!dt.isValid())
            return raw.toString();
        // Midnight stands for a value without a time, so only the date is shown.
        if (dt.time() == QTime(0, 0))
            return locale.toString(dt.date(), QLocale::ShortFormat);
        return locale.toString(dt, QLocale::ShortFormat);
    }
    }
    return raw.toString();
}

QString usualWidestValue(const ListColumn &column, const QLocale &locale)
{
    if (column.text.compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("99999");
    // Two-digit day, month, hour, minute and second take up the most digits in a short format.
    const QDate lateDate(2000, 12, 28);
    const QTime lateTime(23, 58, 58);
    switch (column.kind) {
    case CellKind::Money: return formatCell(CellKind::Money, u"99999.99", locale);
    case CellKind::Number: return QStringLiteral("99999");
    case CellKind::Date: return locale.toString(lateDate, QLocale::ShortFormat);
    case CellKind::Time: return locale.toString(lateTime, QLocale::ShortFormat);
    case CellKind::Timestamp: return locale.toString(QDateTime(lateDate, lateTime), QLocale::ShortFormat);
    case CellKind::Plain:
    case CellKind::Text: break;
    }
    // Plain and text columns have no usual widest value; the empty string tells the caller so.
    return QString();
}

// Returns the alignment and the width per unit of column size, which BuildSelect splits at the
// bar: a Char column of size 20 gets 20 * 30 = 600 twips. The default gives width 0 and, not being
// "Right", left alignment.
QString ColumnLayout(int odbcType)
{
    using namespace OdbcType;
    switch (odbcType) {
    case Char:
    case Date:
    case Time:
    case Timestamp:
    case VarChar:
    case LongVarChar: return QStringLiteral("Left|30");
    case Numeric:
    case Decimal:
    case Float:
    case Double: return QStringLiteral("Right|25");
    case Integer:
    case Real:
    case SmallInt:
    case BigInt: return QStringLiteral("Right|105");
    case TinyInt:
    case Bit:
    case Binary:
    case VarBinary:
    case LongVarBinary: return QStringLiteral("Right|250");
    default: return QStringLiteral("|0");
    }
}

SelectStatement BuildSelect(const QList<ColumnInfo> &tableColumns, const QString &columnSpec, const QString &table,
                            const QString &condition, const QString &order)
{
    QString letters = columnSpec;
    if (letters.isEmpty()) {
        // Letters continue past Z by character code, so column 26 gets "[", and the subtraction
        // below turns it back into 26.
        for (int i = 0; i < tableColumns.size(); ++i)
            letters += QChar(char16_t(u'A' + i));
    }
    SelectStatement out;
    QStringList selectList;
    QSet<int> used;
    for (const QChar letter : std::as_const(letters)) {
        // A is 0 and C is 2, so with five columns "CAXC" selects columns 2 and 0: X is 23 and out
        // of range, and the second C is already used. Case matters, since "a" gives 32.
        const int position = int(letter.unicode()) - 65;
        if (position < 0 || position >= tableColumns.size() || used.contains(position))
            continue;
        const ColumnInfo &column = tableColumns.at(position);
        if (column.name.isEmpty())
            continue;
        used.insert(position);
        const QString layout = ColumnLayout(column.odbcType);
        const qsizetype bar = layout.indexOf(QLatin1Char('|'));
        ListColumn header;
        header.text = column.name;
        header.key = letter;
        header.alignment = layout.left(bar) == QLatin1String("Right") ? Qt::AlignRight : Qt::AlignLeft;
        header.width = int(std::nearbyint(double(column.size) * layout.mid(bar + 1).toDouble()));
        header.kind = cellKindForType(column.odbcType);
        // Tests what was accepted so far, so this is the first usable column, not necessarily the
        // first letter. Plain shows its value as stored, where another kind could blank a zero and
        // leave the item without text.
        if (out.headers.isEmpty()) { // the item text
            header.alignment = Qt::AlignLeft;
            header.kind = CellKind::Plain;
        } else if (column.name.compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0) {
            // The code names the item, whatever its value: the commands read it from the list.
            header.kind = CellKind::Plain;
        }
        // Headers and select list grow together, so result column i belongs under header i. When
        // no letter was usable both stay empty, which category() takes as its cue to fall back.
        out.headers.append(header);
        selectList.append(column.name);
    }
    out.sql = ExplorerSql::select(selectList, table, condition, order);
    out.selectList = selectList;
    return out;
}

// Reads the definitions first; if there are none, the result has no headers and the reason, if
// any, is in *error.
SelectStatement BuildSelect(const QSqlDatabase &db, const QString &columnSpec, const QString &table,
                            const QString &condition, const QString &order, QString *error)
{
    return BuildSelect(Catalogue::columns(db, table, error), columnSpec, table, condition, order);
}

} // namespace mercanta
