#pragma once

#include "csv/csvreader.h"
#include "data/dataevents.h"
#include "editors/sheetfields.h"

#include <QHash>
#include <QLocale>
#include <QSqlDatabase>
#include <functional>

namespace mercanta {

enum class CsvTarget { Products, Recipients };

// One field an import fills or changes: the stored value it replaces
// (null for a new row) and the value it stores. Shown texts are made only
// for the lines a preview shows.
struct CsvFieldChange {
    QString column;
    QVariant before;
    QVariant value;
    FieldKind kind = FieldKind::Text;

    QString beforeText(const QLocale &locale) const { return shownText(before, locale); }
    QString afterText(const QLocale &locale) const { return shownText(value, locale); }
    QString shownText(const QVariant &v, const QLocale &locale) const;
};

// A line of the file that will add or change a row.
struct CsvImportLine {
    int line = 0;
    QVariant code;                 // the row's code; null for a new recipient
    QList<CsvFieldChange> changes; // a new row: every field the file fills, "before" empty
};

struct CsvRefusal {
    int line = 0;
    QString reason;
    QString code; // as the line gives it, when it gives one
};

// What an import would do, worked out before anything is written.
struct CsvImportPlan {
    CsvTarget target = CsvTarget::Products;
    QLocale locale;      // the values were read by
    QString error;       // the file cannot be imported at all; nothing else is set then
    QStringList columns; // the fields the file fills, in file order
    QList<CsvImportLine> added;
    QList<CsvImportLine> changed;
    int unchanged = 0;
    QList<CsvRefusal> refused; // in line order
    bool cancelled = false;
};

struct CsvApplyResult {
    bool applied = false;
    bool cancelled = false;
    QString error;
    QString keptCopy; // the backup taken before anything was written
};

// Told how far a long step is (done of total); returning false stops it.
using CsvProgress = std::function<bool(qint64 done, qint64 total)>;

namespace csvimport {

QString tableOf(CsvTarget target);
// The fields a file may fill: the record sheet's fields and their rules.
const QList<SheetField> &fieldsOf(CsvTarget target);

// For each file column, the field it fills, or an empty text when it fills
// none: a header that names a field (letter case aside) fills it; any other
// header fills what the remembered mapping says. No field is filled twice.
QStringList matchColumns(const QStringList &header, CsvTarget target, const QHash<QString, QString> &remembered);
// The user's earlier choices for these headers, from the settings store, by
// the name matchColumns looks them up with.
QHash<QString, QString> rememberedMapping(CsvTarget target, const QStringList &header);
// Remembers the choices for the headers that name no field.
void rememberMapping(CsvTarget target, const QStringList &header, const QStringList &mapping);

// Compares the file with the database. Products are matched by Code (a line
// without one is refused); recipients by Code when the line has one (it
// must exist), and a line without a code adds a new recipient. Each value
// is read by the same rules as the property sheet's field; a line with any
// value its field cannot take is refused whole, with its reasons. A code
// given twice: the later line is refused.
CsvImportPlan plan(const QSqlDatabase &db, const CsvTable &table, const QStringList &mapping, CsvTarget target,
                   const QLocale &locale = QLocale(), const CsvProgress &progress = {});

// Writes a plan in one database transaction: all of it or, when anything
// fails or progress says stop, none of it.
CsvApplyResult apply(const QSqlDatabase &db, DataEvents *events, const CsvImportPlan &plan,
                     const CsvProgress &progress = {});

} // namespace csvimport
} // namespace mercanta
