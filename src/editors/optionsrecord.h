#pragma once

#include "data/editablerecord.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace mercanta {

// What the Company, Tax and Transactions pages show, as the fields' text.
struct CompanyDetails {
    QString companyName; // the name of the business; renaming it renames the company
    QString companyReg;
    QString address1;
    QString address2;
    QString address3;
    QString addressCode;
    QString email;
    QString phone;
    QString facsimile;
    bool taxRegistered = false; // the tax box
    QString taxReg;
    QString taxName;
    QString taxRate;
    QString nextInvoice = QStringLiteral("1");
    QString nextCredit = QStringLiteral("1");
    QString nextOrder = QStringLiteral("1");
    QString sponsor;

    bool operator==(const CompanyDetails &) const = default;
};

// The SYSTEMINFO row of the company name in use, held while the options
// dialog is open. Changes made meanwhile through another connection are
// caught when saving rather than locked out.
class OptionsRecord
{
public:
    enum class Opened {
        Found,
        Created,      // there was none: made at once from the design values
        CreateFailed, // there was none and the database refused the new one
        ReadFailed,
    };
    enum class SaveResult {
        Saved,
        InvalidRate,
        InvalidCounter,   // a counter is not a number from 1 to 2,147,483,647
        NoName,           // the company name field is empty
        NameTaken,        // another row of SYSTEMINFO has the new name
        Changed,
        Deleted,
        Refused,
        SettingsRefused,  // the new name could not be written to the settings; nothing renamed
        Busy,             // another program held the write lock; nothing stored
    };

    OptionsRecord(const QSqlDatabase &db, const QString &companyName);

    // The company name in use: the one opened with, or the new one after a rename.
    QString companyName() const { return m_companyName; }

    // Where a stored row is announced.
    void announceTo(DataEvents *events) { m_record.announceTo(events); }

    Opened open();
    void release() { m_record.release(); }
    bool isHeld() const { return m_record.isHeld(); }
    bool isNew() const { return m_record.isNew(); }
    // The held row as field texts; the tax box is ticked when there is a number.
    CompanyDetails details() const;

    // The save routine: every field into the row, the tax number only when
    // the box is ticked, an empty rate as 0, then store. A new company name is
    // stored in the row and in the settings together, or in neither.
    SaveResult save(const CompanyDetails &fields);
    // After Changed or Deleted: take the stored row (or a new one) as the base,
    // so the next save stores the fields over what is there now.
    void rebase();
    QString errorText() const
    {
        return m_lookupError.isValid() ? m_lookupError.text() : m_record.lastError().text();
    }

    // The fields of a row made from the design values: all empty but the name.
    CompanyDetails designValues() const;
    // A rate in percent, 0 to 100; the empty text is 0.
    static std::optional<double> parseRate(const QString &text);
    // A counter's text the save accepts: a whole number from 1 to 2,147,483,647.
    static bool isUsableCounter(const QString &text);
    static QString invalidCounterMessage(const QString &caption, const QString &document);
    static bool omitsTaxNumber(const CompanyDetails &fields) { return fields.taxRegistered && fields.taxReg.isEmpty(); }

    static QString omittedTaxNumberMessage();
    static QString invalidRateMessage();
    static QString noNameMessage();
    static QString nameTakenMessage(const QString &name);
    static QString saveFailedMessage(SaveResult result, const QString &errorText);
    static QString openFailedMessage(Opened opened, const QString &errorText);

private:
    SaveResult store();

    QSqlDatabase m_db;
    EditableRecord m_record;
    QString m_companyName;
    QSqlError m_lookupError; // the company row's look-up failed
};

} // namespace mercanta
