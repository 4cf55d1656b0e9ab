/*
 * Turns column specifications, strings of letters such as "CAB", into check boxes with positions
 * and back again. ColumnChoice does the conversion without touching the database; CategoryColumns
 * reads the categories, keeps the boxes per category in m_pending and writes the result to the
 * settings. loadCategories() has to run first, because a category is addressed by its index in
 * that list. Boxes from show() are merely remembered, while edit() and defaults() mark them
 * changed, and check(), composed() and store() look at the changed ones alone.
 */
#include "editors/optionscolumns.h"

#include "common/settings.h"
#include "common/storedcolumns.h"
#include "editors/editorsql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace mercanta {

ColumnChoice::ColumnChoice(const QStringList &tableColumns) : m_columns(tableColumns)
{
    // A table of 18 columns gives 8 boxes, one of 30 gives 14, and one of 10 or fewer gives none.
    m_boxCount = std::clamp(int(m_columns.size()) - Unoffered, 0, MaxBoxes);
    const int code = m_columns.indexOf(QStringLiteral("Code"));
    m_codeBox = code < m_boxCount ? code : -1;
}

// With 20 columns "CAZC" becomes "CA": Z would be column 25, counted from 0, and the second C is a
// repeat. Only the first 26 columns can be named, as there are no letters beyond Z.
QString ColumnChoice::inUse(const QString &letters) const
{
    const int count = std::min(columnCount(), 26);
    QString used;
    if (letters.isEmpty()) {
        for (int i = 0; i < count; ++i)
            used += letter(i);
        return used;
    }
    for (const QChar ch : letters) {
        const int column = ch.unicode() - u'A';
        if (column < 0 || column >= count || used.contains(ch))
            continue;
        used += ch;
    }
    return used;
}

QList<ColumnBox> ColumnChoice::boxesFor(const QString &letters) const
{
    QList<ColumnBox> boxes(m_boxCount);
    // The Code box is ticked even when the letters leave it out; it then has no position.
    if (m_codeBox >= 0)
        boxes[m_codeBox].ticked = true;
    // Positions count the letters the list really shows, so they match its columns.
    const QString shown = inUse(letters);
    for (int p = 0; p < shown.size(); ++p) {
        const int column = shown[p].unicode() - u'A';
        if (column < m_boxCount) {
            boxes[column].ticked = true;
            boxes[column].position = QString::number(p + 1);
        }
    }
    return boxes;
}

// The length limit keeps toInt() from overflowing, and only the digits 0 to 9 pass, so a sign is
// refused; "07" gives 7 and "0" gives nullopt.
std::optional<int> ColumnChoice::parsePosition(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 2)
        return std::nullopt;
    for (const QChar ch : t) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    }
    const int n = t.toInt();
    if (n < 1 || n > 99)
        return std::nullopt;
    return n;
}

// Take 24 columns and 14 boxes, A (the Code box) at position 2, C at 1, D ticked without a number,
// and "AQ" as base: the result is "CADQ". Q lies beyond the boxes, so it comes from base, while
// the A in base is passed over.
ColumnChoice::Composed ColumnChoice::compose(const QList<ColumnBox> &boxes, const QString &base) const
{
    struct Numbered {
        int position;
        int box;
    };
    QList<Numbered> numbered;
    QList<int> unnumbered;
    for (int i = 0; i < m_boxCount && i < boxes.size(); ++i) {
        if (!boxes[i].ticked && i != m_codeBox)
            continue;
        if (boxes[i].position.trimmed().isEmpty()) {
            unnumbered.append(i);
            continue;
        }
        const std::optional<int> p = parsePosition(boxes[i].position);
        if (!p)
            return {QString(), i};
        numbered.append({*p, i});
    }
    // Stable, so that boxes sharing a position keep their box order.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const Numbered &a, const Numbered &b) { return a.position < b.position; });
    Composed out;
    for (const Numbered &n : numbered)
        out.letters += letter(n.box);
    for (int box : unnumbered)
        out.letters += letter(box);
    // Columns without a box cannot be unticked on the page, so those in use are carried over; an
    // empty base means all of them.
    for (const QChar ch : inUse(base)) {
        if (ch.unicode() - u'A' >= m_boxCount)
            out.letters += ch;
    }
    return out;
}

QString ColumnChoice::positionMessage(const QString &column)
{
    return QStringLiteral("The position of the column \"%1\" must be a whole number from 1 to 99.").arg(column);
}

CategoryColumns::CategoryColumns(const QSqlDatabase &db, const QStringList &tableColumns)
    : m_db(db), m_choice(tableColumns)
{
}

bool CategoryColumns::loadCategories(QString *error)
{
    // The pending boxes go too, because their keys are indexes into the old list.
    m_categories.clear();
    m_pending.clear();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(editorsql::optionsProductCategories())) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        m_categories.append({q.value(0).toString(), q.value(1).toString()});
    return true;
}

QString CategoryColumns::listView(int category) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(editorsql::categoryListViewByDescription()))
        return {};
    q.addBindValue(m_categories.value(category).description);
    if (!q.exec() || !q.next() || q.value(0).isNull())
        return {};
    return q.value(0).toString();
}

QString CategoryColumns::columnsInUse(const QString &id, const QString &listView)
{
    return StoredColumns::parse(settings::Columns.read(id, listView)).letters;
}

QList<ColumnBox> CategoryColumns::show(int category)
{
    if (category < 0 || category >= m_categories.size())
        return m_choice.boxesFor(QString());
    const auto it = m_pending.constFind(category);
    // Boxes not marked changed are worked out afresh below, so a setting altered meanwhile shows.
    if (it != m_pending.constEnd() && it->changed)
        return it->boxes;
    Pending p;
    p.base = columnsInUse(m_categories[category].id, listView(category));
    p.boxes = m_choice.boxesFor(p.base);
    m_pending.insert(category, p);
    return p.boxes;
}

QList<ColumnBox> CategoryColumns::defaults(int category)
{
    if (category < 0 || category >= m_categories.size())
        return m_choice.boxesFor(QString());
    Pending p;
    // The LISTVIEW text becomes the base as well, so the columns beyond the boxes also return to
    // it.
    p.base = listView(category);
    p.boxes = m_choice.boxesFor(p.base);
    p.changed = true;
    m_pending.insert(category, p);
    return p.boxes;
}

void CategoryColumns::edit(int category, const QList<ColumnBox> &boxes)
{
    if (category < 0 || category >= m_categories.size())
        return;
    auto it = m_pending.find(category);
    // An existing entry keeps its base, since the letters beyond the boxes come from there.
    if (it == m_pending.end())
        it = m_pending.insert(category, {columnsInUse(m_categories[category].id, listView(category)), {}, false});
    it->boxes = boxes;
    it->changed = true;
}

bool CategoryColumns::isChanged(int category) const
{
    const auto it = m_pending.constFind(category);
    return it != m_pending.constEnd() && it->changed;
}

std::optional<QString> CategoryColumns::composed(int category) const
{
    const auto it = m_pending.constFind(category);
    if (it == m_pending.constEnd() || !it->changed)
        return std::nullopt;
    const ColumnChoice::Composed c = m_choice.compose(it->boxes, it->base);
    if (!c.ok())
        return std::nullopt;
    return c.letters;
}

std::optional<CategoryColumns::Problem> CategoryColumns::check() const
{
    for (int i = 0; i < m_categories.size(); ++i) {
        const auto it = m_pending.constFind(i);
        if (it == m_pending.constEnd() || !it->changed)
            continue;
        const ColumnChoice::Composed c = m_choice.compose(it->boxes, it->base);
        if (!c.ok())
            return Problem{i, c.badBox};
    }
    return std::nullopt;
}

bool CategoryColumns::store() const
{
    // Checked before the first write, so one bad position keeps all the categories from being
    // stored.
    if (check())
        return false;
    for (int i = 0; i < m_categories.size(); ++i) {
        if (const std::optional<QString> letters = composed(i)) {
            // The widths the user gave the columns that stay are kept.
            const QString &id = m_categories[i].id;
            settings::Columns.write(id, StoredColumns::parse(settings::Columns.read(id, QString()))
                                            .withLetters(*letters)
                                            .text());
        }
    }
    return true;
}

} // namespace mercanta
