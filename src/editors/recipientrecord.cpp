/*
 * Describes the recipient sheet to SheetRecord through tables of tabs and fields, two required
 * fields, a category query and the messages. Unlike ProductRecord it adds no check before saving,
 * no rewording of refusals and no step on update, so those parts are left to the base class. The
 * tables are constant, and the class declares no data of its own.
 */
#include "editors/recipientrecord.h"

namespace mercanta {

RecipientRecord::RecipientRecord(const QSqlDatabase &db, const QLocale &locale)
    : SheetRecord(db, QLatin1String(editorsql::RecipientsTable), true, locale)
{
}

const QList<SheetTab> &RecipientRecord::tabs() const
{
    // Keep this in the order of the Tab enum, since the fields below refer to their tab by that
    // number.
    static const QList<SheetTab> t = {
        {QStringLiteral("General"), QStringLiteral("General Details")},
        {QStringLiteral("Contact"), QStringLiteral("Contact Details")},
        {QStringLiteral("Address"), QStringLiteral("Physical Address")},
        {QStringLiteral("Postal"), QStringLiteral("Postal Address")},
    };
    return t;
}

const QList<SheetField> &RecipientRecord::fields() const
{
    using K = FieldKind;
    // Contact and Address in the third column are Tab enumerators, not the columns of similar
    // name. An empty caption marks a further line of the address above it. Code is ShownOnly
    // because the database numbers the row, so the user has nothing to type there.
    static const QList<SheetField> f = {
        {QStringLiteral("Code"), QStringLiteral("Customer No.:"), General, K::ShownOnly, 0},
        {QStringLiteral("Category"), QStringLiteral("Category:"), General, K::Choice, 0},
        {QStringLiteral("Company"), QStringLiteral("Company:"), General, K::Text, 50},
        {QStringLiteral("Status"), QStringLiteral("Status:"), General, K::Text, 0},
        {QStringLiteral("Contact"), QStringLiteral("Contact:"), Contact, K::Text, 50},
        {QStringLiteral("Name"), QStringLiteral("Name:"), Contact, K::Text, 50},
        {QStringLiteral("Telephone"), QStringLiteral("Telephone:"), Contact, K::Text, 20},
        {QStringLiteral("Facsimile"), QStringLiteral("Facsimile:"), Contact, K::Text, 20},
        {QStringLiteral("MobilePhone"), QStringLiteral("Mobile Phone:"), Contact, K::Text, 20},
        {QStringLiteral("CellularPhone"), QStringLiteral("Cellular Phone:"), Contact, K::Text, 20},
        {QStringLiteral("Address1"), QStringLiteral("Address:"), Address, K::Text, 30},
        {QStringLiteral("Address2"), QString(), Address, K::Text, 30},
        {QStringLiteral("Address3"), QString(), Address, K::Text, 30},
        {QStringLiteral("AddressCode"), QStringLiteral("Code:"), Address, K::Text, 15},
        {QStringLiteral("Postal1"), QStringLiteral("Postal Address:"), Postal, K::Text, 30},
        {QStringLiteral("Postal2"), QString(), Postal, K::Text, 30},
        {QStringLiteral("Postal3"), QString(), Postal, K::Text, 30},
        {QStringLiteral("PostalCode"), QStringLiteral("Postal Code:"), Postal, K::Text, 15},
    };
    return f;
}

// Company is on the General tab and Contact on the second one, so the two required fields follow
// the order of the tabs.
SheetRecord::Required RecipientRecord::firstRequired() const
{
    return {QStringLiteral("Company"), noCompanyMessage()};
}

SheetRecord::Required RecipientRecord::secondRequired() const
{
    return {QStringLiteral("Contact"), noContactMessage()};
}

QString RecipientRecord::headerForNew(const QString &categoryDescription)
{
    // The description is added at full length; HeaderLimit is not applied here.
    return QStringLiteral("New member of ") + categoryDescription;
}

QString RecipientRecord::autonumberText()
{
    // A placeholder for display only. It is not a number, so it must not reach the Code column.
    return QStringLiteral("(Autonumber)");
}

QString RecipientRecord::noContactMessage()
{
    return QStringLiteral("You need to capture a contact. Please check.");
}

QString RecipientRecord::noCompanyMessage()
{
    return QStringLiteral("You need to capture a company name. Please check.");
}

QString RecipientRecord::categoryQuery() const
{
    return editorsql::sheetRecipientCategories();
}

QString RecipientRecord::changedMessage() const
{
    // Tells the user to note the entries first, because reopening the details shows the stored row
    // and the typed texts are gone.
    return QStringLiteral("These details were changed elsewhere while you were editing them, so your changes were "
                          "not stored. They are still shown here: note them, press Cancel and open the details "
                          "again.");
}

QString RecipientRecord::deletedMessage() const
{
    // Gives no advice to open the entry again, as there is no longer a row to open.
    return QStringLiteral("This entry was deleted elsewhere while you were editing it, so your changes were not "
                          "stored.");
}

QString RecipientRecord::missingMessage() const
{
    return QStringLiteral("This entry no longer exists; it may have been deleted elsewhere.");
}

} // namespace mercanta
