#pragma once

#include "data/editablerecord.h"
#include "editors/sheetfields.h"
#include "editors/editorsql.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QStringList>
#include <optional>

namespace mercanta {

// What became of a save, and what the user is told.
struct SheetOutcome {
    enum class Kind {
        Saved,
        BadField,       // a field holds what its column cannot take; nothing stored
        NoSuchCategory, // the chosen category is gone
        DuplicateCode,  // another product has the code
        Changed,        // another connection changed the row meanwhile
        Deleted,        // another connection deleted the row meanwhile
        Refused,        // any other refusal of the database
        Busy,           // another program held the write lock; try again
    };
    Kind kind = Kind::Saved;
    QString column;  // the field to correct, when one is to blame
    QString message; // empty when saved

    bool saved() const { return kind == Kind::Saved; }
};

// The row a property sheet shows: its fields and tabs, the held record and
// the rules shared by the product and the recipient sheet.
class SheetRecord
{
public:
    SheetRecord(const QSqlDatabase &db, const QString &table, bool keyIsAutomatic, const QLocale &locale);
    virtual ~SheetRecord() = default;
    // The held record's update step refers to this object.
    SheetRecord(const SheetRecord &) = delete;
    SheetRecord &operator=(const SheetRecord &) = delete;

    virtual const QList<SheetTab> &tabs() const = 0;
    virtual const QList<SheetField> &fields() const = 0;
    const SheetField *field(const QString &column) const;
    int tabOf(const QString &column) const;

    // Reads the row whose code is this text; false when there is none.
    bool load(const QString &codeText);
    // Where stored rows are announced.
    void announceTo(DataEvents *events) { m_record.announceTo(events); }
    void startNew();
    void release();
    bool isHeld() const { return m_record.isHeld(); }
    bool isNew() const { return m_record.isNew(); }
    QVariant key() const { return m_record.key(); }
    QString categoryId() const { return m_record.value(QStringLiteral("Category")).toString(); }

    // What each field shows for the held row (empty for a new one).
    FieldTexts texts() const;
    // What the fields are to show now: the texts of the last load, or of the
    // last save with the columns that save moved by itself (movedColumns())
    // as stored.
    const FieldTexts &shownTexts() const { return m_shown; }
    const QStringList &movedColumns() const { return m_moved; }
    QList<CategoryEntry> categories() const;

    // The checks before a new row is stored, in their order: a category,
    // then the two fields a new row needs (both filled: ready; only the
    // first: the second is asked for; otherwise the first).
    struct NewCheck {
        bool ready = false;
        QString column;  // the field to fill in ("Category" for the list)
        QString message;
    };
    NewCheck checkNew(bool categoryChosen, const FieldTexts &texts) const;

    static QString noCategoryMessage();
    // A text the database's column is too short for (a field without a limit
    // of its own, on the server).
    static QString textTooLongMessage();

    // What the user is told when the row to show no longer exists.
    virtual QString missingMessage() const = 0;
    // ... when another connection changed or deleted the row meanwhile.
    virtual QString changedMessage() const = 0;
    virtual QString deletedMessage() const = 0;

    // Stores the typed texts in the chosen category (a new row in new mode).
    // Nothing is stored unless every field holds what its column takes; on
    // any failure the outcome says why and the typed texts stay valid input
    // for the next try.
    SheetOutcome save(const FieldTexts &texts, const QString &categoryDescription);

protected:
    struct Required {
        QString column;
        QString message; // when it is empty
    };
    virtual Required firstRequired() const = 0;
    virtual Required secondRequired() const = 0;
    // A sheet's own checks before anything is set.
    virtual SheetOutcome precheck(const FieldTexts &texts) const;
    // Turns the database's refusal into the sheet's own message.
    virtual SheetOutcome explainRefusal(const FieldTexts &texts, const SheetOutcome &refusal) const;
    virtual QString categoryQuery() const = 0;
    // A sheet's own work in the transaction of an update, after the stored
    // row was found as read: it may set further columns of row (named in
    // m_moved). A refusal is given as m_stepRefusal and an error.
    virtual QSqlError updateStep(const QSqlRecord &stored, QSqlRecord &row);

    // What a shown-only field shows: its column as stored, unless a sheet
    // works it out from other columns.
    virtual QString shownOnlyText(const SheetField &field) const;

    SheetOutcome setColumns(const FieldTexts &texts, const QString &categoryDescription);
    SheetOutcome store();

    QSqlDatabase m_db;
    EditableRecord m_record;
    QLocale m_locale;
    FieldTexts m_shown; // what the fields showed at the last load or save
    QStringList m_moved; // columns the last save set by itself
    std::optional<SheetOutcome> m_stepRefusal;
};

} // namespace mercanta
