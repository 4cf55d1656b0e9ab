/*
 * Moves documents that share a number onto fresh ones and words the result for the user.
 * renumber() first reads the documents concerned into memory, then updates them one by one, and
 * last raises the counters, all on the caller's connection and without committing. It appends an
 * entry for each changed document to the caller's list, which the caller later hands to notice()
 * for the text. Nothing is stored between calls, so that list is the only link between the two
 * steps.
 */
#include "data/sharednumbers.h"

#include "data/datasql.h"

#include <QDir>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <limits>
#include <optional>

namespace mercanta {

namespace {

// The counter column of each type that has one.
QString counterColumn(qint32 type)
{
    // An empty result means the type has no counter, and renumber() then leaves the counters alone
    // for it. The name goes into the SQL text as a column, which a bound value could not do, so it
    // comes only from these fixed literals.
    switch (type) {
    case 1: return QStringLiteral("NEXTINVOICE");
    case -1: return QStringLiteral("NEXTCREDIT");
    case 0: return QStringLiteral("NEXTORDER");
    default: return QString();
    }
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QString SharedNumbers::mark(qint64 oldNumber)
{
    return QStringLiteral("(was No. %1)").arg(oldNumber);
}

// A blank text is replaced by the mark alone; any other is kept untrimmed, so its outer spaces
// count towards the limit. For old number 3 the mark has 11 characters: a text of 38 still fits
// (38 + 1 + 11 = 50), one of 39 gives nullopt.
std::optional<QString> SharedNumbers::withMark(const QString &text, qint64 oldNumber)
{
    const QString trimmed = text.trimmed();
    const QString joined = trimmed.isEmpty() ? mark(oldNumber) : text + QLatin1Char(' ') + mark(oldNumber);
    if (joined.size() > TextLimit)
        return std::nullopt;
    return joined;
}

// Both pointers must be valid. Entries are appended as the updates succeed, so after a false
// return the list may name changes that the caller's rollback undoes.
bool SharedNumbers::renumber(const QSqlDatabase &db, QList<Renumbered> *renumbered, QString *error)
{
    struct Row {
        qint64 id;
        qint32 type;
        qint64 number;
        QVariant ref, note;
    };
    QList<Row> later;
    {
        // The block ends this query before the first update, so no open result set is being read
        // while its rows change.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(datasql::laterSharedNumbers())) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next())
            later.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toLongLong(), q.value(3), q.value(4)});
    }
    // Highest number in use per type: asked of the database once, at the type's first row, then
    // counted on here. With 8 as the highest invoice, two later invoices numbered 3 become 9 and
    // 10, and the counter step below binds 11.
    QHash<qint32, qint64> highest;
    for (const Row &row : later) {
        if (!highest.contains(row.type)) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.prepare(datasql::highestNumberOfType())) {
                *error = q.lastError().text();
                return false;
            }
            q.addBindValue(row.type);
            if (!q.exec() || !q.next()) {
                *error = q.lastError().text();
                return false;
            }
            highest.insert(row.type, q.value(0).toLongLong());
        }
        const qint64 next = highest.value(row.type) + 1;
        // The sum is made in 64 bits, so it cannot wrap before this check stops a number beyond
        // the 32-bit range.
        if (next > std::numeric_limits<qint32>::max()) {
            *error = QStringLiteral("%1 %2 shares its number, and no higher number is free.")
                         .arg(typeName(row.type))
                         .arg(row.number);
            return false;
        }
        highest.insert(row.type, next);

        Renumbered r{row.id, row.type, row.number, next, Kept::Nowhere};
        // Both start as read, so a field that does not take the mark is written back unchanged,
        // and a NULL stays NULL.
        QVariant ref = row.ref, note = row.note;
        if (const auto text = withMark(textOf(row.ref), row.number)) {
            ref = *text;
            r.kept = Kept::Reference;
        } else if (const auto text = withMark(textOf(row.note), row.number)) {
            note = *text;
            r.kept = Kept::Remarks;
        }
        QSqlQuery q(db);
        if (!q.prepare(datasql::renumberDocument())) {
            *error = q.lastError().text();
            return false;
        }
        // Values are bound by position: this order must match the placeholders of
        // renumberDocument().
        q.addBindValue(next);
        q.addBindValue(ref);
        q.addBindValue(note);
        q.addBindValue(row.id);
        if (!q.exec() || q.numRowsAffected() != 1) {
            *error = q.lastError().text();
            return false;
        }
        renumbered->append(r);
    }
    // The next new document of the type must not take a number given here.
    for (auto it = highest.cbegin(); it != highest.cend(); ++it) {
        const QString column = counterColumn(it.key());
        if (column.isEmpty())
            continue;
        QSqlQuery q(db);
        if (!q.prepare(datasql::raiseCounter(column))) {
            *error = q.lastError().text();
            return false;
        }
        // Bound twice because the statement takes the same value in two places.
        q.addBindValue(it.value() + 1);
        q.addBindValue(it.value() + 1);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

QString SharedNumbers::typeName(qint32 type)
{
    switch (type) {
    case 1: return QStringLiteral("Invoice");
    case -1: return QStringLiteral("Credit Note");
    case 0: return QStringLiteral("Purchase Order");
    default: return QStringLiteral("Document of type %1").arg(type);
    }
}

QString SharedNumbers::line(const Renumbered &r)
{
    QString where;
    switch (r.kept) {
    case Kept::Reference:
        where = QStringLiteral("its old number was added to its reference");
        break;
    case Kept::Remarks:
        where = QStringLiteral("its old number was added to its remarks");
        break;
    case Kept::Nowhere:
        where = QStringLiteral("its reference and remarks had no room for its old number");
        break;
    }
    return QStringLiteral("%1 %2 is now number %3 (%4).").arg(typeName(r.type)).arg(r.oldNumber).arg(r.newNumber).arg(where);
}

// An empty list gives a notice with both texts empty. With 23 documents and a limit of 20, the
// text shows 20 lines and "... and 3 more", and the details hold all 23; with 20 or fewer the
// details stay empty.
SharedNumbers::Notice SharedNumbers::notice(const QList<Renumbered> &renumbered, const QString &backupPath, int listed)
{
    Notice n;
    if (renumbered.isEmpty())
        return n;
    QStringList lines;
    for (const Renumbered &r : renumbered)
        lines << line(r);
    const QString head =
        QStringLiteral("Some documents had the same number as an earlier document of their type. Mercanta gave "
                       "each later one the next free number of its type:");
    QStringList shown = lines.mid(0, listed);
    if (lines.size() > listed)
        shown << QStringLiteral("... and %1 more (see the details).").arg(lines.size() - listed);
    n.text = head + QStringLiteral("\n\n") + shown.join(QLatin1Char('\n'))
             + QStringLiteral("\n\nThe database as it was before is kept in the copy \"%1\".")
                   .arg(QDir::toNativeSeparators(backupPath));
    if (lines.size() > listed)
        n.details = lines.join(QLatin1Char('\n'));
    return n;
}

} // namespace mercanta
