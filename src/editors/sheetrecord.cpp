/*
 * Moves one row between the database and a sheet's field texts, and reports a failed save as an
 * outcome with a message. load() and startNew() fill the held record and remember the texts it
 * shows. save() then runs precheck(), setColumns() and store(), each only if the one before
 * succeeded, and passes a refusal through explainRefusal(). The remembered texts let the next save
 * tell which numeric fields were left untouched, so they must be renewed or cleared whenever the
 * held row changes.
 */
#include "editors/sheetrecord.h"

#include "data/sqlrefusal.h"

namespace mercanta {

SheetRecord::SheetRecord(const QSqlDatabase &db, const QString &table, bool keyIsAutomatic, const QLocale &locale)
    : m_db(db), m_record(db, table, QLatin1String(editorsql::KeyColumn), keyIsAutomatic), m_locale(locale)
{
    // The virtual call is resolved when the step runs, not here, so it reaches the derived sheet's
    // override although that part of the object is not built yet.
    m_record.setUpdateStep([this](const QSqlRecord &stored, QSqlRecord &row) { return updateStep(stored, row); });
}

QSqlError SheetRecord::updateStep(const QSqlRecord &, QSqlRecord &)
{
    return QSqlError();
}

QString SheetRecord::noCategoryMessage()
{
    return QStringLiteral("You need to specify a category. Please check.");
}

SheetRecord::NewCheck SheetRecord::checkNew(bool categoryChosen, const FieldTexts &texts) const
{
    if (!categoryChosen)
        return {false, QStringLiteral("Category"), noCategoryMessage()};
    const Required first = firstRequired();
    const Required second = secondRequired();
    const bool hasFirst = !texts.value(first.column).isEmpty();
    if (hasFirst && !texts.value(second.column).isEmpty())
        return {true, QString(), QString()};
    if (hasFirst)
        return {false, second.column, second.message};
    return {false, first.column, first.message};
}

// The pointer leads into the list that fields() returns by reference, so it is good only while
// that list stays as it is.
const SheetField *SheetRecord::field(const QString &column) const
{
    for (const SheetField &f : fields()) {
        if (f.column == column)
            return &f;
    }
    return nullptr;
}

// A column that is not in the list, such as the empty one of an outcome with no field to blame,
// gives tab 0.
int SheetRecord::tabOf(const QString &column) const
{
    const SheetField *f = field(column);
    return f ? f->tab : 0;
}

bool SheetRecord::load(const QString &codeText)
{
    bool ok = false;
    const int code = codeText.trimmed().toInt(&ok);
    m_moved.clear();
    // Text that is not a whole number, such as "12a" or nothing, never reaches the fetch. Either
    // failure also lets go of the row held before, so a failed load leaves no earlier record to be
    // saved by mistake.
    if (!ok || !m_record.fetch(code)) {
        m_record.release();
        m_shown.clear();
        return false;
    }
    m_shown = texts();
    return true;
}

void SheetRecord::startNew()
{
    m_moved.clear();
    m_record.startNew();
    // For a new row these texts serve display only: setColumns() parses its numeric fields even
    // when they still read as shown here.
    m_shown = texts();
}

void SheetRecord::release()
{
    m_moved.clear();
    m_record.release();
    m_shown.clear();
}

FieldTexts SheetRecord::texts() const
{
    FieldTexts out;
    for (const SheetField &f : fields()) {
        // A Choice field gets no text, because the category travels separately, as the description
        // handed to save().
        if (f.kind == FieldKind::ShownOnly)
            out.insert(f.column, shownOnlyText(f));
        else if (f.kind != FieldKind::Choice)
            out.insert(f.column, fieldtext::display(m_record.value(f.column), f.kind, m_locale));
    }
    return out;
}

QString SheetRecord::shownOnlyText(const SheetField &f) const
{
    return fieldtext::display(m_record.value(f.column), f.kind, m_locale);
}

QList<CategoryEntry> SheetRecord::categories() const
{
    return editorsql::readCategories(m_db, categoryQuery());
}

SheetOutcome SheetRecord::setColumns(const FieldTexts &texts, const QString &categoryDescription)
{
    // Everything is checked before anything is set.
    QList<QPair<QString, QVariant>> values;
    for (const SheetField &f : fields()) {
        if (f.kind == FieldKind::Choice || f.kind == FieldKind::ShownOnly)
            continue;
        // A column missing from the texts reads as empty, which gives empty text or the number 0.
        const QString text = texts.value(f.column);
        if (f.kind == FieldKind::Text) {
            values.append({f.column, fieldtext::storedText(text)});
            continue;
        }
        // An amount shows two decimals of the four it keeps: a field left as
        // shown keeps the stored value rather than its rounded display.
        if (!m_record.isNew() && text == m_shown.value(f.column) && !m_record.originalValue(f.column).isNull()) {
            // With 12.3456 stored and 12.35 shown, parsing the text would cut the amount to 12.35.
            // A stored null does not come this way: its empty field is parsed and becomes 0.
            values.append({f.column, m_record.originalValue(f.column)});
            continue;
        }
        const fieldtext::Parsed p = fieldtext::parse(text, f.kind, m_locale);
        if (p.problem != fieldtext::Problem::None)
            return {SheetOutcome::Kind::BadField, f.column,
                    fieldtext::problemMessage(f, tabs().value(f.tab).name, p.problem, m_locale)};
        values.append({f.column, p.value});
    }
    if (categoryDescription.isEmpty())
        return {SheetOutcome::Kind::NoSuchCategory, QStringLiteral("Category"),
                noCategoryMessage()};
    // The list holds descriptions while the row holds the ID, and the category may have been
    // deleted or renamed since the list was filled.
    const auto id = editorsql::categoryId(m_db, categoryDescription);
    if (!id)
        return {SheetOutcome::Kind::NoSuchCategory, QStringLiteral("Category"),
                QStringLiteral("The category \"%1\" no longer exists. Please choose another.").arg(categoryDescription)};
    // No check follows from here on, so a rejected field or category leaves the held row's columns
    // untouched.
    m_record.setValue(QStringLiteral("Category"), *id);
    for (const auto &[column, value] : values)
        m_record.setValue(column, value);
    return {};
}

SheetOutcome SheetRecord::save(const FieldTexts &texts, const QString &categoryDescription)
{
    m_moved.clear();
    SheetOutcome outcome = precheck(texts);
    if (outcome.saved())
        outcome = setColumns(texts, categoryDescription);
    if (outcome.saved())
        outcome = store();
    // Only Refused is open to rewording; Changed, Deleted and Busy keep the messages store() gave
    // them.
    if (outcome.kind == SheetOutcome::Kind::Refused)
        outcome = explainRefusal(texts, outcome);
    if (outcome.saved()) {
        // Kept as typed, since the next save compares text with text: an amount typed as "5" would
        // not match "5.00". After a failure the earlier texts stay as the base.
        m_shown = texts;
        // What the save moved by itself shows as stored, so that the next
        // save keeps it rather than writing back the text typed before.
        for (const QString &column : std::as_const(m_moved)) {
            if (const SheetField *f = field(column))
                m_shown.insert(column, fieldtext::display(m_record.value(column), f->kind, m_locale));
        }
    }
    return outcome;
}

QString SheetRecord::textTooLongMessage()
{
    return QStringLiteral("The changes were not stored: a text is longer than the database holds. "
                          "Please shorten it and try again.");
}

SheetOutcome SheetRecord::precheck(const FieldTexts &) const
{
    return {};
}

SheetOutcome SheetRecord::explainRefusal(const FieldTexts &, const SheetOutcome &refusal) const
{
    return refusal;
}

SheetOutcome SheetRecord::store()
{
    m_moved.clear();
    // A refusal left from an earlier attempt would otherwise be reported for a later, unrelated
    // one.
    m_stepRefusal.reset();
    const EditableRecord::SaveResult result = m_record.save();
    // Columns the step set were not stored if the save failed, so movedColumns() must not name
    // them.
    if (result != EditableRecord::SaveResult::Saved)
        m_moved.clear();
    // The step's own outcome goes before the record's error text, as it can name the column and
    // carry the sheet's message.
    if (result == EditableRecord::SaveResult::Refused && m_stepRefusal)
        return *m_stepRefusal;
    switch (result) {
    case EditableRecord::SaveResult::Saved:
        return {};
    case EditableRecord::SaveResult::Changed:
        return {SheetOutcome::Kind::Changed, QString(), changedMessage()};
    case EditableRecord::SaveResult::Deleted:
        return {SheetOutcome::Kind::Deleted, QString(), deletedMessage()};
    case EditableRecord::SaveResult::Busy:
        return {SheetOutcome::Kind::Busy, QString(), EditableRecord::busyMessage()};
    case EditableRecord::SaveResult::Refused:
        break;
    }
    if (sql::isValueTooLong(m_record.lastError()))
        return {SheetOutcome::Kind::Refused, QString(), textTooLongMessage()};
    return {SheetOutcome::Kind::Refused, QString(),
            QStringLiteral("The changes were not stored.\n\n") + m_record.lastError().text()};
}

} // namespace mercanta
