/*
 * Turns a table read from a CSV file into a plan of new, changed, unchanged and refused lines, and
 * stores such a plan. matchColumns() suggests a field for each file column, from the field names
 * and the choices remembered in the settings. plan() only reads: a Planner checks the mapping,
 * loads the categories, the stored rows and the limits, then judges record by record in memory.
 * apply() starts a backup copy, opens a transaction and lets a Writer store the planned values as
 * they stand, without comparing them with the database again; the commit comes last.
 */
#include "csv/csvimport.h"

#include "common/automaticbackup.h"
#include "common/documentcodes.h"
#include "common/settings.h"
#include "csv/csvnumbers.h"
#include "csv/csvsql.h"
#include "data/catalogue.h"
#include "data/databasebackup.h"
#include "data/dbtransaction.h"
#include "data/money.h"
#include "editors/editorsql.h"
#include "editors/productrecord.h"
#include "editors/recipientrecord.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <memory>

namespace mercanta {

QString CsvFieldChange::shownText(const QVariant &v, const QLocale &locale) const
{
    // Choice and ShownOnly say how the sheet treats a field, not how its value looks, so both are
    // shown as plain text.
    const FieldKind shownAs = kind == FieldKind::ShownOnly || kind == FieldKind::Choice ? FieldKind::Text : kind;
    return fieldtext::display(v, shownAs, locale);
}

namespace csvimport {

namespace {

const QString CodeColumn = QStringLiteral("Code");
const QString CategoryColumn = QStringLiteral("Category");
const QString CaseLotColumn = QStringLiteral("CaseLot");

const SettingFamily &mappingSetting(CsvTarget target)
{
    return target == CsvTarget::Products ? settings::CsvProductColumns : settings::CsvRecipientColumns;
}

// Header texts may hold anything; the store's names may not.
QString settingName(const QString &header)
{
    // Spelling variants share one name: " Unit Price" and "unit price" both become "unit%20price".
    return QString::fromLatin1(QUrl::toPercentEncoding(header.trimmed().toLower()));
}

// Finds a field by its name in any letter case; null when there is none. The pointer leads into
// the static lists of fieldsOf(), so a caller may keep it.
const SheetField *findField(CsvTarget target, const QString &column)
{
    for (const SheetField &f : fieldsOf(target)) {
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

struct Category {
    QString id;
    QString description;
};

// What a stored value and a file value compare as: null numbers are 0 and
// null text is empty, as the sheet shows them. A money value comes with the
// amount it was read as.
bool sameValue(const QVariant &stored, const QVariant &value, FieldKind kind, const std::optional<Money> &amount)
{
    switch (kind) {
    case FieldKind::Money:
        return sameStoredAmount(stored, amount ? *amount : Money::fromVariant(value).value_or(Money()));
    case FieldKind::Number:
        return (stored.isNull() ? 0.0 : stored.toDouble()) == value.toDouble();
    case FieldKind::Whole:
    case FieldKind::Units:
        return (stored.isNull() ? 0 : stored.toLongLong()) == value.toLongLong();
    default:
        return stored.toString() == value.toString();
    }
}

QString problemText(const SheetField &f, fieldtext::Problem problem, const QString &text, const QLocale &locale)
{
    using P = fieldtext::Problem;
    QLocale grouped = locale;
    // Clears the option that leaves group separators out, so limits are easy to read: the 16-bit
    // range appears as -32,768 to 32,767 in an English locale.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    const QString what = QStringLiteral("%1 \"%2\"").arg(f.column, text);
    switch (problem) {
    case P::NotANumber:
        return what + (f.kind == FieldKind::Whole || f.kind == FieldKind::Units ? QStringLiteral(" is not a whole number")
                                                                               : QStringLiteral(" is not a number"));
    case P::NotWhole:
        return what + QStringLiteral(" is not a whole number");
    case P::TooLarge:
        if (f.kind == FieldKind::Money)
            return what + QStringLiteral(" is too large (at most %1)").arg(Money::largestStored().format(grouped));
        return what + QStringLiteral(" is too large");
    case P::OutOfRange:
        return what + QStringLiteral(" is not from %1 to %2")
                          .arg(grouped.toString(std::numeric_limits<qint16>::min()),
                               grouped.toString(std::numeric_limits<qint16>::max()));
    case P::None:
        break;
    }
    return QString();
}

// The sheet skips group separators wherever they stand; a file from a
// place that writes "12,5" for twelve and a half would then import 125 where
// the group separator is ",". Separators count here only between groups
// of three digits before the point.
struct Separators {
    QString group, point, minus, plus;
    explicit Separators(const QLocale &l)
        : group(l.groupSeparator()), point(l.decimalPoint()), minus(l.negativeSign()), plus(l.positiveSign())
    {
    }
};

// Worked through with "," for groups and "." for the point: "1,234.5" is cut to "1,234" and split
// into "1" and "234", which fits. "12,5" gives "12" and "5"; the second group has one digit
// instead of three, so it is misplaced. A text without any group separator passes at once.
bool misplacedGroups(const QString &input, const Separators &sep)
{
    if (sep.group.isEmpty() || !input.contains(sep.group))
        return false;
    QString text = input.trimmed();
    if (const qsizetype at = text.indexOf(sep.point); !sep.point.isEmpty() && at >= 0)
        text.truncate(at);
    // The sign is no digit: "-123,456" would otherwise have a first group of four characters and
    // be reported.
    if (text.startsWith(sep.minus) || text.startsWith(sep.plus))
        text.remove(0, 1);
    const QStringList parts = text.split(sep.group);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const qsizetype n = parts[i].size();
        if (i == 0 ? (n < 1 || n > 3) : n != 3)
            return true;
    }
    return false;
}

// Builds one plan and is then used up, because run() moves the plan out. m_plan.columns sets the
// order for m_fileColumn, m_fields, m_limits and m_storedAt: the same index means the same planned
// column in all of them, so an entry added to one needs its partner in the others. The table is
// held by reference and must outlive the object.
class Planner
{
public:
    Planner(const QSqlDatabase &db, const CsvTable &table, const QStringList &mapping, CsvTarget target,
            const QLocale &locale)
        : m_db(db), m_table(table), m_mapping(mapping), m_target(target), m_locale(locale), m_separators(locale),
          m_numbers(locale)
    {
    }

    // Checks the mapping first, then loads from the database, then takes the records in file
    // order. Faults of the whole file end in a plan with an error; faults of one record only put
    // it among the refused.
    CsvImportPlan run(const CsvProgress &progress)
    {
        m_plan.target = m_target;
        m_plan.locale = m_locale;
        if (!m_table.error.isEmpty())
            return failed(m_table.error);
        // An empty entry means the file column is not imported. With the mapping "Code", "",
        // "Description" the planned columns are Code and Description, and m_fileColumn holds 0 and
        // 2.
        for (qsizetype i = 0; i < m_mapping.size(); ++i) {
            if (!m_mapping[i].isEmpty()) {
                m_plan.columns << m_mapping[i];
                m_fileColumn.append(int(i));
                m_fields.append(findField(m_target, m_mapping[i]));
            }
        }
        for (const QString &c : std::as_const(m_plan.columns)) {
            if (m_plan.columns.count(c) > 1)
                return failed(QStringLiteral("%1 is chosen for more than one column of the file. Choose it for one "
                                             "column only.").arg(c));
        }
        // The search is exact, so a mapping must use the field's own spelling, as matchColumns()
        // returns it. For recipients -1 is allowed: without codes, each record is treated as a new
        // one.
        m_codeAt = int(m_plan.columns.indexOf(CodeColumn));
        if (m_target == CsvTarget::Products && m_codeAt < 0)
            return failed(QStringLiteral("No column of the file is the product Code. Products are matched by their "
                                         "code: choose which column holds it."));
        // A lone Code column finds rows but has nothing to put into them.
        if (m_plan.columns.isEmpty() || (m_plan.columns.size() == 1 && m_codeAt == 0))
            return failed(QStringLiteral("No column of the file fills a field. Choose a field for at least one "
                                         "column."));
        QString error;
        if (!readCategories(&error) || !readStored(&error) || !readHeld(&error) || !readLimits(&error))
            return failed(error);
        const qint64 total = m_table.records.size();
        for (qsizetype i = 0; i < m_table.records.size(); ++i) {
            // Asks at records 0, 1000, 2000 and so on. A stop returns a fresh plan with no lines,
            // so a half-made one cannot be applied.
            if (progress && i % 1000 == 0 && !progress(i, total)) {
                CsvImportPlan stopped;
                stopped.target = m_target;
                stopped.cancelled = true;
                return stopped;
            }
            planRecord(m_table.records[i]);
        }
        if (progress)
            progress(total, total);
        return std::move(m_plan);
    }

private:
    CsvImportPlan failed(const QString &why)
    {
        CsvImportPlan p;
        p.target = m_target;
        p.error = why;
        return p;
    }

    // A field the sheet leaves unlimited may still meet a column the back end
    // holds to its length; such a line is refused here, not in the middle of
    // the apply where it would stop the whole import.
    bool readLimits(QString *error)
    {
        QString failure;
        const QHash<QString, int> enforced = Catalogue::enforcedTextLengths(m_db, tableOf(m_target), &failure);
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
        m_limits.clear();
        for (const SheetField *f : std::as_const(m_fields)) {
            // The smaller limit wins, and 0 means none: 50 on the sheet and 40 in the database
            // give 40, none on the sheet and 100 in the database give 100.
            int limit = f ? f->maxLength : 0;
            if (f && f->kind == FieldKind::Text) {
                const int held = enforced.value(f->column.toLower());
                if (held > 0 && (limit == 0 || held < limit))
                    limit = held;
            }
            m_limits.append(limit);
        }
        return true;
    }

    bool readCategories(QString *error)
    {
        const QString query = m_target == CsvTarget::Products ? editorsql::sheetProductCategories()
                                                              : editorsql::sheetRecipientCategories();
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(query)) {
            *error = q.lastError().text();
            return false;
        }
        // The query gives the description first and the ID second, while Category starts with the
        // ID.
        while (q.next())
            m_categories.append({q.value(1).toString(), q.value(0).toString()});
        return true;
    }

    bool readStored(QString *error)
    {
        // Code is always read, and first, so that the loop below finds each row's key at a fixed
        // place even when the file has no Code column.
        QStringList columns{CodeColumn};
        for (const QString &c : std::as_const(m_plan.columns)) {
            if (c != CodeColumn)
                columns << c;
        }
        m_storedColumns = columns;
        // Planned columns Description, Code, CaseLot are read as Code, Description, CaseLot, so
        // m_storedAt becomes 1, 0, 2.
        for (const QString &c : std::as_const(m_plan.columns))
            m_storedAt.append(int(columns.indexOf(c)));
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(csvsql::selectAll(tableOf(m_target), columns))) {
            *error = q.lastError().text();
            return false;
        }
        // Most files name most of the rows.
        m_stored.reserve(m_table.records.size());
        // The whole table goes into memory, which turns the match of each record into a hash
        // lookup instead of a query.
        while (q.next()) {
            QVariantList row;
            row.reserve(columns.size());
            for (int c = 0; c < columns.size(); ++c)
                row << q.value(c);
            const qint64 code = row.constFirst().toLongLong();
            m_stored.insert(code, std::move(row));
        }
        if (q.lastError().isValid()) {
            *error = q.lastError().text();
            return false;
        }
        return true;
    }

    bool readHeld(QString *error)
    {
        if (m_target != CsvTarget::Products || !m_plan.columns.contains(CaseLotColumn))
            return true;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        // The comma expression binds and executes only after a successful prepare; its value is
        // that of exec(). The order of the three values must match the placeholders in
        // productsHeldInCases().
        const bool ran = q.prepare(csvsql::productsHeldInCases())
                         && (q.addBindValue(TrxStatus::Open), q.addBindValue(TrxType::Invoice),
                             q.addBindValue(TrxType::PurchaseOrder), q.exec());
        if (!ran) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next())
            m_held.insert(q.value(0).toLongLong());
        return true;
    }

    std::optional<QString> categoryId(const QString &text) const
    {
        // IDs are tried over the whole list before descriptions, so a text that is the ID of one
        // category and the description of another means the ID. Among equal descriptions the first
        // in the query's order wins. The stored spelling of the ID is returned, not the file's.
        const QString t = text.trimmed();
        for (const Category &c : m_categories) {
            if (c.id.compare(t, Qt::CaseInsensitive) == 0)
                return c.id;
        }
        for (const Category &c : m_categories) {
            if (c.description.compare(t, Qt::CaseInsensitive) == 0)
                return c.id;
        }
        return std::nullopt;
    }

    void refuse(const CsvRecord &record, const QStringList &reasons)
    {
        // A record with a problem may have fewer cells than the header, hence the check of the
        // position; the code then stays empty.
        const int at = m_codeAt >= 0 ? m_fileColumn[m_codeAt] : -1;
        const QString code = at >= 0 && at < record.fields.size() ? record.fields[at].trimmed() : QString();
        m_plan.refused.append({record.line, reasons.join(QStringLiteral("; ")), code});
    }

    void planRecord(const CsvRecord &record)
    {
        if (!record.problem.isEmpty()) {
            refuse(record, {record.problem});
            return;
        }
        // Reasons are collected over all columns instead of stopping at the first, so the user
        // sees the faults of all the line's cells at once.
        QStringList reasons;
        // The value of each filled field, in m_plan.columns order.
        QVariantList values(m_plan.columns.size());
        QList<std::optional<Money>> amounts(m_plan.columns.size());
        QList<bool> given(m_plan.columns.size(), false);
        for (qsizetype i = 0; i < m_plan.columns.size(); ++i) {
            const QString &column = m_plan.columns[i];
            const QString &text = record.fields.at(m_fileColumn[i]);
            const SheetField *f = m_fields[i];
            // Blank is noted from the text, since planChange() and planNew() treat a blank cell
            // apart from a value.
            given[i] = !text.trimmed().isEmpty();
            if (column == CodeColumn) {
                if (!given[i])
                    continue;
                // readPlain() has the first try here and for the number fields below; only what it
                // does not accept goes through the parser for the locale.
                if (const auto plain = m_numbers.readPlain(text, FieldKind::Whole)) {
                    values[i] = plain->parsed.value;
                    continue;
                }
                const auto p = fieldtext::parse(text, FieldKind::Whole, m_locale);
                if (p.problem != fieldtext::Problem::None) {
                    // Recipients' Code is a ShownOnly field, so a Whole one is made up for the
                    // message to say "is not a whole number".
                    reasons << problemText(SheetField{CodeColumn, {}, 0, FieldKind::Whole, 0}, p.problem, text,
                                           m_locale);
                    continue;
                }
                values[i] = p.value;
            } else if (f->kind == FieldKind::Choice) {
                if (text.trimmed().isEmpty())
                    continue;
                const auto id = categoryId(text);
                if (!id)
                    reasons << QStringLiteral("unknown category \"%1\"").arg(text);
                else
                    values[i] = *id;
            } else if (f->kind == FieldKind::Text) {
                if (m_limits[i] > 0 && text.size() > m_limits[i])
                    reasons << QStringLiteral("%1 is %2 characters long, at most %3 fit")
                                   .arg(column)
                                   .arg(text.size())
                                   .arg(m_limits[i]);
                values[i] = fieldtext::storedText(text);
            } else if (const auto plain = m_numbers.readPlain(text, f->kind)) {
                values[i] = plain->parsed.value;
                amounts[i] = plain->amount;
            } else if (misplacedGroups(text, m_separators)) {
                reasons << problemText(*f, fieldtext::Problem::NotANumber, text, m_locale);
            } else {
                const auto p = fieldtext::parse(text, f->kind, m_locale);
                if (p.problem != fieldtext::Problem::None)
                    reasons << problemText(*f, p.problem, text, m_locale);
                else
                    values[i] = p.value;
                if (f->kind == FieldKind::Money)
                    amounts[i] = CsvNumberReader::amountOf(p);
            }
        }
        QVariant code = m_codeAt >= 0 ? values[m_codeAt] : QVariant();
        // A blank code is reported only if nothing else is wrong, and only for products; a blank
        // one for a recipient asks for a new row.
        if (m_target == CsvTarget::Products && m_codeAt >= 0 && !given[m_codeAt] && reasons.isEmpty())
            reasons << QStringLiteral("no product code");
        const QVariantList *stored = nullptr;
        if (reasons.isEmpty() && code.isValid()) {
            const qint64 key = code.toLongLong();
            if (const int first = m_seen.value(key, 0); first > 0)
                reasons << QStringLiteral("code %1 is given again (first on line %2)").arg(key).arg(first);
            else
                m_seen.insert(key, record.line);
            // A code that is not stored means a new product. Recipients get their codes from the
            // database, so for them an unknown code is a fault.
            const auto it = m_stored.constFind(key);
            if (it != m_stored.constEnd())
                stored = &*it;
            else if (m_target == CsvTarget::Recipients)
                reasons << QStringLiteral("no recipient has code %1").arg(key);
        }
        if (!reasons.isEmpty()) {
            refuse(record, reasons);
            return;
        }
        if (stored)
            planChange(record, code, values, amounts, given, *stored);
        else
            planNew(record, code, values, given);
    }

    void planChange(const CsvRecord &record, const QVariant &code, const QVariantList &values,
                    const QList<std::optional<Money>> &amounts, const QList<bool> &given, const QVariantList &stored)
    {
        CsvImportLine l{record.line, code, {}};
        QStringList reasons;
        for (qsizetype i = 0; i < m_plan.columns.size(); ++i) {
            const QString &column = m_plan.columns[i];
            if (column == CodeColumn)
                continue;
            const SheetField *f = m_fields[i];
            // An empty category keeps the row where it is: a row has one.
            if (f->kind == FieldKind::Choice && !given[i])
                continue;
            const QVariant &old = stored.at(m_storedAt[i]);
            // Equal fields are left out of the line. This comes before the CaseLot test, so a held
            // product whose CaseLot is the same as before can still have its other fields changed.
            if (sameValue(old, values[i], f->kind, amounts[i]))
                continue;
            if (column == CaseLotColumn && m_held.contains(code.toLongLong())) {
                reasons << QStringLiteral("CaseLot cannot change while cases of the product are on documents not "
                                          "yet processed; change it on the product's property sheet");
                continue;
            }
            l.changes.append({column, old, values[i], f->kind});
        }
        // One refused field refuses the line with all its changes, so a row is not updated in
        // part.
        if (!reasons.isEmpty())
            refuse(record, reasons);
        else if (l.changes.isEmpty())
            ++m_plan.unchanged;
        else
            m_plan.changed.append(std::move(l));
    }

    void planNew(const CsvRecord &record, const QVariant &code, const QVariantList &values, const QList<bool> &given)
    {
        // The sheet's rules for a new row: a category, then its two required fields.
        const bool products = m_target == CsvTarget::Products;
        const QStringList required = products ? QStringList{CategoryColumn, QStringLiteral("Description")}
                                              : QStringList{CategoryColumn, QStringLiteral("Company"),
                                                            QStringLiteral("Contact")};
        QStringList missing;
        for (const QString &r : required) {
            // Missing covers both a field without a file column and a blank cell: a recipient with
            // Category and Company but a blank Contact is refused with "a new recipient needs
            // Contact".
            const qsizetype at = m_plan.columns.indexOf(r);
            if (at < 0 || !given[at])
                missing << r;
        }
        if (!missing.isEmpty()) {
            refuse(record, {QStringLiteral("a new %1 needs %2")
                              .arg(products ? QStringLiteral("product") : QStringLiteral("recipient"),
                                   missing.join(QStringLiteral(", ")))});
            return;
        }
        CsvImportLine l{record.line, code, {}};
        // Blank cells are listed too, with the value they were given. All new lines of a plan
        // therefore name the same columns in the same order, and Writer::insert() gets a single
        // group.
        for (qsizetype i = 0; i < m_plan.columns.size(); ++i) {
            const QString &column = m_plan.columns[i];
            if (column == CodeColumn && !products)
                continue;
            l.changes.append({column, QVariant(), values[i], m_fields[i] ? m_fields[i]->kind : FieldKind::Whole});
        }
        m_plan.added.append(std::move(l));
    }

    QSqlDatabase m_db;
    const CsvTable &m_table;
    QStringList m_mapping;
    CsvTarget m_target;
    QLocale m_locale;
    Separators m_separators;
    CsvNumberReader m_numbers;
    CsvImportPlan m_plan;
    QList<const SheetField *> m_fields; // for each planned column
    QList<int> m_fileColumn; // for each planned column, its file column
    QList<int> m_limits; // for each planned column, its longest text (0: any)
    int m_codeAt = -1;
    QList<Category> m_categories;
    QStringList m_storedColumns;
    QList<int> m_storedAt; // for each planned column, its place in a stored row
    QHash<qint64, QVariantList> m_stored;
    QSet<qint64> m_held;
    QHash<qint64, int> m_seen;
};

} // namespace

QString tableOf(CsvTarget target)
{
    return QLatin1String(target == CsvTarget::Products ? editorsql::ProductsTable : editorsql::RecipientsTable);
}

const QList<SheetField> &fieldsOf(CsvTarget target)
{
    // The records only lend their field lists; they hold no row. A field the
    // sheet only shows is no column of the file, but for the key (a
    // recipient's automatic code, shown only and stored).
    auto stored = [](const QList<SheetField> &all) {
        QList<SheetField> out;
        for (const SheetField &f : all) {
            if (f.kind != FieldKind::ShownOnly || f.column == CodeColumn)
                out.append(f);
        }
        return out;
    };
    static const QList<SheetField> products = stored(ProductRecord{QSqlDatabase()}.fields());
    static const QList<SheetField> recipients = stored(RecipientRecord{QSqlDatabase()}.fields());
    return target == CsvTarget::Products ? products : recipients;
}

// Works in two passes so that names beat memory: a header that names a field takes it first, even
// if an earlier column was once mapped to the same field. Each field is given out once. With the
// headers "Info" and "Description", where "Info" is no field but is remembered as Description, the
// second column gets Description and the first stays empty.
QStringList matchColumns(const QStringList &header, CsvTarget target, const QHash<QString, QString> &remembered)
{
    QStringList mapping(header.size());
    QSet<QString> taken;
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (const SheetField *f = findField(target, header[i].trimmed())) {
            if (!taken.contains(f->column)) {
                mapping[i] = f->column;
                taken.insert(f->column);
            }
        }
    }
    for (qsizetype i = 0; i < header.size(); ++i) {
        // A header that names a field already taken is left empty and not looked up, as its name
        // is clear.
        if (!mapping[i].isEmpty() || findField(target, header[i].trimmed()))
            continue;
        const SheetField *f = findField(target, remembered.value(settingName(header[i])));
        if (f && !taken.contains(f->column)) {
            mapping[i] = f->column;
            taken.insert(f->column);
        }
    }
    return mapping;
}

QHash<QString, QString> rememberedMapping(CsvTarget target, const QStringList &header)
{
    QHash<QString, QString> out;
    const SettingFamily &s = mappingSetting(target);
    for (const QString &h : header) {
        if (const auto column = s.read(settingName(h)))
            out.insert(settingName(h), *column);
    }
    return out;
}

void rememberMapping(CsvTarget target, const QStringList &header, const QStringList &mapping)
{
    const SettingFamily &s = mappingSetting(target);
    for (qsizetype i = 0; i < header.size() && i < mapping.size(); ++i) {
        // matchColumns() finds these by their name, so a remembered choice would not be used.
        if (findField(target, header[i].trimmed()))
            continue;
        // An empty choice is written as well, so a column left out this time replaces an older
        // choice.
        s.write(settingName(header[i]), mapping[i]);
    }
}

CsvImportPlan plan(const QSqlDatabase &db, const CsvTable &table, const QStringList &mapping, CsvTarget target,
                   const QLocale &locale, const CsvProgress &progress)
{
    return Planner(db, table, mapping, target, locale).run(progress);
}

namespace {

// Host values per statement: below the lowest limit of the engines
// (999 in older SQLite); larger statements measured no faster.
constexpr int ValuesPerStatement = 900;

// Types for the columns of the temporary table that update() fills; a kind not listed is stored as
// text.
QString sqlType(const SheetField &f)
{
    switch (f.kind) {
    case FieldKind::Money: return QStringLiteral("NUMERIC(19,4)");
    case FieldKind::Number: return QStringLiteral("DOUBLE PRECISION");
    case FieldKind::Whole:
    case FieldKind::Units: return QStringLiteral("INTEGER");
    default: return QStringLiteral("VARCHAR(%1)").arg(f.maxLength > 0 ? f.maxLength : 255);
    }
}

QStringList columnsOf(const CsvImportLine &l)
{
    QStringList columns;
    for (const CsvFieldChange &c : l.changes)
        columns << c.column;
    return columns;
}

// Stores a plan in statements of many rows, inside the transaction of the caller. insert() and
// then update() are called; false from either means stop, and error() or cancelled() tells why.
// m_done counts the rows of both, so the progress climbs to m_total once. The plan is held by
// reference and must outlive the object.
class Writer
{
public:
    // `mayWrite` is asked once, before the first statement that writes to
    // the table itself; false stops the writing (its error already set).
    Writer(const QSqlDatabase &db, const CsvImportPlan &plan, const CsvProgress &progress,
           const std::function<bool(QString *error)> &mayWrite)
        : m_db(db), m_plan(plan), m_table(tableOf(plan.target)), m_progress(progress),
          m_total(plan.added.size() + plan.changed.size()), m_mayWrite(mayWrite)
    {
    }

    QString error() const { return m_error; }
    bool cancelled() const { return m_cancelled; }

    // New rows, many to a statement, grouped by the columns they fill.
    bool insert()
    {
        for (const auto &[columns, lines] : grouped(m_plan.added)) {
            if (!allowed() || !writeRows(m_table, columns, lines, false))
                return false;
        }
        return true;
    }

    // Changed rows: by the set of columns they change, through the
    // temporary table, then one statement for each set.
    bool update()
    {
        for (const auto &[columns, lines] : grouped(m_plan.changed)) {
            QStringList typed;
            for (const QString &c : columns)
                typed << c + QLatin1Char(' ') + sqlType(*findField(m_plan.target, c));
            if (!run(csvsql::createChanges(typed)))
                return false;
            QStringList withCode{CodeColumn};
            withCode += columns;
            // Filling the temporary table needs no permission, so allowed() waits until just
            // before the statement on the real table. Each step runs only if the one before
            // succeeded.
            const bool ok = writeRows(QLatin1String(csvsql::ChangesTable), withCode, lines, true) && allowed()
                            && run(csvsql::updateFromChanges(m_table, columns));
            // The table goes with the connection in any case; gone here,
            // the next set can have its own.
            run(csvsql::dropChanges(), !ok);
            if (!ok)
                return false;
        }
        return true;
    }

private:
    using Group = std::pair<QStringList, QList<const CsvImportLine *>>;

    bool allowed()
    {
        if (m_asked)
            return m_allowed;
        // insert() and update() ask for each group, and later calls get the first answer. Without
        // a mayWrite the writing is allowed. A refusal leaves its text in m_error.
        m_asked = true;
        m_allowed = !m_mayWrite || m_mayWrite(&m_error);
        return m_allowed;
    }

    static bool sameColumns(const CsvImportLine &l, const QStringList &columns)
    {
        if (l.changes.size() != columns.size())
            return false;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (l.changes[i].column != columns[i])
                return false;
        }
        return true;
    }

    // Sorts lines by their set of changed columns and returns pointers into the list passed in.
    // Lines that change CaseLot, Description and CaseLot again give two groups, CaseLot with two
    // lines and Description with one.
    static QList<Group> grouped(const QList<CsvImportLine> &lines)
    {
        QList<Group> groups;
        QHash<QString, qsizetype> at;
        for (const CsvImportLine &l : lines) {
            // Lines mostly change what the line before changed.
            if (!groups.isEmpty() && sameColumns(l, groups.constLast().first)) {
                groups.last().second.append(&l);
                continue;
            }
            const QStringList columns = columnsOf(l);
            const QString key = columns.join(QLatin1Char(','));
            qsizetype index = at.value(key, -1);
            // The hash holds positions, not pointers, because append() may move the groups.
            if (index < 0) {
                index = groups.size();
                at.insert(key, index);
                groups.append({columns, {}});
            }
            groups[index].second.append(&l);
        }
        return groups;
    }

    // quiet leaves m_error alone, so dropping the table after a failure does not replace the
    // reason for it.
    bool run(const QString &text, bool quiet = false)
    {
        QSqlQuery q(m_db);
        if (q.exec(text))
            return true;
        if (!quiet)
            m_error = QStringLiteral("The import could not be stored: %1. Nothing was imported.")
                          .arg(q.lastError().text());
        return false;
    }

    bool writeRows(const QString &table, const QStringList &columns, const QList<const CsvImportLine *> &lines,
                   bool withCode)
    {
        // Code plus two fields are 3 values a row, so 900 / 3 = 300 rows go into one statement and
        // 650 lines take 300, 300 and 50. A row of more than 900 columns would give 0; the lower
        // bound of 1 keeps the loop moving.
        const int perStatement = std::max<int>(1, ValuesPerStatement / int(columns.size()));
        QSqlQuery full(m_db);
        bool prepared = false;
        for (qsizetype start = 0; start < lines.size(); start += perStatement) {
            const int rows = int(std::min<qsizetype>(perStatement, lines.size() - start));
            QSqlQuery partial(m_db);
            // Full batches share one query that is prepared once; the last, shorter one has
            // another text and needs its own.
            QSqlQuery &q = rows == perStatement ? full : partial;
            if (&q == &partial || !prepared) {
                if (!q.prepare(csvsql::insertRows(table, columns, rows)))
                    return failed(q, lines[start]->line);
                prepared = prepared || &q == &full;
            }
            for (qsizetype i = start; i < start + rows; ++i) {
                const CsvImportLine &l = *lines[i];
                // Binding is by position: row after row, code first if asked for, then the values
                // in the order of columns. grouped() sees to it that each line has the same order.
                if (withCode)
                    q.addBindValue(l.code);
                for (const CsvFieldChange &c : l.changes)
                    q.addBindValue(c.value);
            }
            // The statement fails as a whole, so the message can only name the line its batch
            // starts with.
            if (!q.exec())
                return failed(q, lines[start]->line);
            m_done += rows;
            // A stop sets no error text; the caller asks cancelled() to tell it from a failure.
            if (m_progress && !m_progress(m_done, m_total)) {
                m_cancelled = true;
                return false;
            }
        }
        return true;
    }

    bool failed(const QSqlQuery &q, int firstLine)
    {
        m_error = QStringLiteral("The lines from line %1 on could not be stored: %2. Nothing was imported.")
                      .arg(firstLine)
                      .arg(q.lastError().text());
        return false;
    }

    QSqlDatabase m_db;
    const CsvImportPlan &m_plan;
    QString m_table;
    CsvProgress m_progress;
    qint64 m_total = 0;
    qint64 m_done = 0;
    QString m_error;
    bool m_cancelled = false;
    std::function<bool(QString *error)> m_mayWrite;
    bool m_asked = false;
    bool m_allowed = false;
};

} // namespace

CsvApplyResult apply(const QSqlDatabase &db, DataEvents *events, const CsvImportPlan &plan,
                     const CsvProgress &progress)
{
    CsvApplyResult result;
    auto backupFailed = [](const QString &message) {
        return QStringLiteral("Nothing was imported: the backup of the data as it is, which an import takes first, "
                              "could not be written.\n\n")
               + message;
    };
    // The data as it was is kept first, so an import regretted later can be
    // undone by restoring that copy. Its check runs while the changes are
    // made ready; the rows themselves are written only once it has passed.
    std::unique_ptr<DatabaseBackup::Pending> keeping;
    QString target;
    // Without anything to write no backup is started; keeping stays null, keep() then agrees at
    // once and keptCopy stays empty.
    if (!plan.added.isEmpty() || !plan.changed.isEmpty()) {
        const QString folder = AutomaticBackup::folder();
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
        // A second import within the same second keeps its own copy: the
        // first one's holds the data before both.
        target = DatabaseBackup::unusedPath(folder, QStringLiteral("Mercanta-%1-before-import.mdb").arg(stamp));
        if (!QDir().mkpath(folder)) {
            result.error = backupFailed(
                QStringLiteral("The folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(folder)));
            return result;
        }
        keeping = DatabaseBackup::startBackUp(QSqlDatabase(db), target);
    }
    bool kept = false;
    auto keep = [&](QString *error) {
        if (!keeping)
            return true;
        // finish() is where a failed backup comes to light; kept records the result for keptCopy
        // as well as for the caller.
        const DatabaseBackup::Outcome out = keeping->finish();
        kept = out.result == DatabaseBackup::Result::Done;
        if (!kept)
            *error = backupFailed(out.message);
        return kept;
    };
    DbTransaction tx(db, events);
    if (!tx.isActive()) {
        QString error;
        result.error = keep(&error) ? tx.lastError().text() : error;
        result.keptCopy = kept ? target : QString();
        return result;
    }
    Writer writer(db, plan, progress, keep);
    const bool written = writer.insert() && writer.update();
    QString keepError;
    // Needed for the paths where the writer did not ask, such as a stop while the temporary table
    // was filled: kept must be known before keptCopy is set. After a normal write keep() runs a
    // second time, so finish() has to give the same answer again. If the writer failed, its own
    // error is the one reported.
    if (!keep(&keepError) && written) {
        result.error = keepError;
        return result;
    }
    result.keptCopy = kept ? target : QString();
    if (!written) {
        result.cancelled = writer.cancelled();
        result.error = writer.error();
        return result;
    }
    const QString table = tableOf(plan.target);
    if (!plan.added.isEmpty()) {
        QVariantList keys;
        // New recipients are numbered by the database; their numbers are not known one by one.
        if (plan.target == CsvTarget::Products) {
            for (const CsvImportLine &l : plan.added)
                keys << l.code;
        }
        tx.changed(table, DataChange::Kind::Inserted, keys);
    }
    if (!plan.changed.isEmpty()) {
        QVariantList keys;
        for (const CsvImportLine &l : plan.changed)
            keys << l.code;
        tx.changed(table, DataChange::Kind::Updated, keys);
    }
    if (!tx.commit()) {
        result.error = QStringLiteral("The import could not be stored: %1. Nothing was imported.")
                           .arg(tx.lastError().text());
        return result;
    }
    // The last call brings the count to the total; its answer is ignored, since after the commit
    // there is nothing left to stop.
    if (progress)
        progress(plan.added.size() + plan.changed.size(), plan.added.size() + plan.changed.size());
    result.applied = true;
    return result;
}

} // namespace csvimport
} // namespace mercanta
