/*
 * Gives SheetRecord what it needs to edit a product: static tables of tabs and fields, the two
 * required fields, the category query and the messages. It also insists on a code, rewords a
 * refusal when the entered code already exists, and works out the Available figure, which comes
 * from three other columns. The most delicate part is updateStep, which compares the stored row
 * with the row to be written and moves stock figures when the case lot changes. It reports through
 * its return value and through the inherited m_stepRefusal and m_moved.
 */
#include "editors/productrecord.h"

#include "common/stockfigures.h"

#include "data/documentmath.h"

#include <QSqlRecord>
#include <limits>

namespace mercanta {

namespace {

// NULL counts as 0, so updateStep sees no difference between a stored NULL and a 0 in the edited
// row, and does not take that for a typed figure.
qint64 figureOf(const QVariant &value)
{
    return value.isNull() ? 0 : value.toLongLong();
}

} // namespace

ProductRecord::ProductRecord(const QSqlDatabase &db, const QLocale &locale)
    : SheetRecord(db, QLatin1String(editorsql::ProductsTable), false, locale)
{
}

const QList<SheetTab> &ProductRecord::tabs() const
{
    // The order must match the Tab enum in the header, because figureName uses a field's tab
    // number as an index into this list. The list is built on the first call and lives on, so the
    // returned reference stays valid.
    static const QList<SheetTab> t = {
        {QStringLiteral("General"), QStringLiteral("General Details")},
        {QStringLiteral("Information"), QString()},
        {QStringLiteral("Cases"), QStringLiteral("Case Details")},
        {QStringLiteral("Single"), QStringLiteral("Single Items")},
        {QStringLiteral("Inventory"), QStringLiteral("Inventory")},
        {QStringLiteral("Statistics"), QStringLiteral("Statistics")},
    };
    return t;
}

const QList<SheetField> &ProductRecord::fields() const
{
    using K = FieldKind;
    // The first string is the column and the second its caption, and the two can differ in
    // meaning: ReOrderQty is captioned "Reorder Level:", so look fields up by column. The kind
    // also sets the accepted range: fieldtext::parse limits Units to 16 bits and Whole to 32 bits.
    static const QList<SheetField> f = {
        {QStringLiteral("Code"), QStringLiteral("Code:"), General, K::Whole, 0},
        {QStringLiteral("Category"), QStringLiteral("Category:"), General, K::Choice, 0},
        {QStringLiteral("Description"), QStringLiteral("Description:"), General, K::Text, 50},
        {QStringLiteral("CaseLot"), QStringLiteral("Quantity:"), Cases, K::Whole, 0},
        {QStringLiteral("CSRP"), QStringLiteral("Suggested Retail Price:"), Cases, K::Money, 0},
        {QStringLiteral("CBV"), QStringLiteral("Business Volume:"), Cases, K::Money, 0},
        {QStringLiteral("CPV"), QStringLiteral("Point Value:"), Cases, K::Number, 0},
        {QStringLiteral("CDP"), QStringLiteral("Distributor Price:"), Cases, K::Money, 0},
        {QStringLiteral("CMP"), QStringLiteral("Member Price:"), Cases, K::Money, 0},
        {QStringLiteral("SRP"), QStringLiteral("Suggested Retail Price:"), Single, K::Money, 0},
        {QStringLiteral("BV"), QStringLiteral("Business Volume:"), Single, K::Money, 0},
        {QStringLiteral("PV"), QStringLiteral("Point Value:"), Single, K::Number, 0},
        {QStringLiteral("DP"), QStringLiteral("Distributor Price:"), Single, K::Money, 0},
        {QStringLiteral("MP"), QStringLiteral("Member Price:"), Single, K::Money, 0},
        {QStringLiteral("OnHand"), QStringLiteral("On Hand:"), Inventory, K::Units, 0},
        {QStringLiteral("ReOrderLvl"), QStringLiteral("Minimum Quantity:"), Inventory, K::Units, 0},
        {QStringLiteral("ReOrderQty"), QStringLiteral("Reorder Level:"), Inventory, K::Units, 0},
        {QStringLiteral("Maximum"), QStringLiteral("Maximum Quantity:"), Inventory, K::Units, 0},
        {QStringLiteral("OnOrder"), QStringLiteral("On Order:"), Inventory, K::Units, 0},
        {QStringLiteral("Reserved"), QStringLiteral("Reserved:"), Inventory, K::Units, 0},
        {QStringLiteral("Available"), QStringLiteral("Available:"), Inventory, K::ShownOnly, 0},
        {QStringLiteral("HTD"), QStringLiteral("Historical to Date:"), Statistics, K::Whole, 0},
        {QStringLiteral("YTD"), QStringLiteral("This Year to Date:"), Statistics, K::Whole, 0},
        {QStringLiteral("MTD"), QStringLiteral("This Month to Date:"), Statistics, K::Whole, 0},
        {QStringLiteral("Status"), QStringLiteral("Status:"), Statistics, K::Number, 0},
    };
    return f;
}

QString ProductRecord::shownOnlyText(const SheetField &field) const
{
    if (field.column != QLatin1String("Available"))
        return SheetRecord::shownOnlyText(field);
    // Without a held, already stored row there are no figures to calculate from.
    if (!m_record.isHeld() || m_record.isNew())
        return QString();
    const auto onHand = storedFigure(m_record.value(QStringLiteral("OnHand")));
    const auto reserved = storedFigure(m_record.value(QStringLiteral("Reserved")));
    const auto onOrder = storedFigure(m_record.value(QStringLiteral("OnOrder")));
    // One unusable figure blanks the whole result, since a sum that silently left it out would
    // look like a real stock level. With 10 on hand, 3 reserved and 5 on order the field shows 12.
    if (!onHand || !reserved || !onOrder)
        return QString();
    return QString::number(StockFigures::availableStock(*onHand, *reserved, *onOrder));
}

SheetRecord::Required ProductRecord::firstRequired() const
{
    return {QStringLiteral("Code"), noCodeMessage()};
}

SheetRecord::Required ProductRecord::secondRequired() const
{
    return {QStringLiteral("Description"), noDescriptionMessage()};
}

QString ProductRecord::headerForNew(const QString &categoryDescription)
{
    return QStringLiteral("New product of ") + categoryDescription;
}

bool ProductRecord::isProductCategory(const QString &categoryId)
{
    // Exactly two characters, and case matters: "A1" passes, while "A", "A10" and "a1" do not.
    return categoryId.size() == 2
           && (categoryId.startsWith(QLatin1Char('A')) || categoryId.startsWith(QLatin1Char('B')));
}

QString ProductRecord::noDescriptionMessage()
{
    return QStringLiteral("You need to enter a description. Please check.");
}

QString ProductRecord::noCodeMessage()
{
    return QStringLiteral("You need to capture a product code. Please check.");
}

QString ProductRecord::duplicateCodeMessage()
{
    return QStringLiteral("A product exists with this code. Please try again");
}

// The check has to look at the text, because fieldtext::parse gives 0 for a blank and the
// difference from a typed 0 is then lost. Spaces alone count as blank, and so does a missing entry
// in texts.
SheetOutcome ProductRecord::precheck(const FieldTexts &texts) const
{
    // An emptied code would otherwise be stored as 0.
    if (texts.value(QStringLiteral("Code")).trimmed().isEmpty())
        return {SheetOutcome::Kind::BadField, QStringLiteral("Code"), noCodeMessage()};
    return {};
}

// Looks for the likely cause after a save was refused. If the entered code is not found to be a
// duplicate, the original refusal is passed on unchanged.
SheetOutcome ProductRecord::explainRefusal(const FieldTexts &texts, const SheetOutcome &refusal) const
{
    const auto code = fieldtext::parse(texts.value(QStringLiteral("Code")), FieldKind::Whole, m_locale).value;
    // An existing product that keeps its code would find its own row in the look-up and be
    // reported as a duplicate of itself, so only a new or altered code is checked.
    const bool codeMoved = m_record.isNew() || code != m_record.originalValue(QStringLiteral("Code"));
    if (codeMoved && code.isValid() && editorsql::productCodeExists(m_db, code.toInt()))
        return {SheetOutcome::Kind::DuplicateCode, QStringLiteral("Code"), duplicateCodeMessage()};
    return refusal;
}

QString ProductRecord::categoryQuery() const
{
    return editorsql::sheetProductCategories();
}

QString ProductRecord::figureName(const QString &column) const
{
    // An unknown column falls back to its bare name, so a message can still be built.
    const SheetField *f = field(column);
    if (!f)
        return column;
    QString name = f->caption;
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    // For Reserved this gives "Reserved" on the Inventory tab, quotes included, the same form that
    // fieldtext::problemMessage uses.
    return QStringLiteral("\"%1\" on the %2 tab").arg(name, tabs().value(f->tab).name);
}

// Adjusts row before it is written. An invalid QSqlError means that the save may go on; a valid
// one reports a failed read or a figure that would leave its range.
QSqlError ProductRecord::updateStep(const QSqlRecord &stored, QSqlRecord &row)
{
    const QString lotColumn = QStringLiteral("CaseLot");
    // Documents count a case by the same rule.
    const qint64 oldLot = documentmath::caseLotOf(stored.value(lotColumn));
    const qint64 newLot = documentmath::caseLotOf(row.value(lotColumn));
    // The lots are compared after caseLotOf, so two different column values that count as the same
    // lot move nothing, and the documents need not be read.
    if (oldLot == newLot)
        return QSqlError();
    // The lines refer to the product by its stored code (a code cannot
    // change while lines refer to it).
    editorsql::HeldCases held;
    const QSqlError error = editorsql::readHeldCases(m_db, stored.value(QLatin1String(editorsql::KeyColumn)), &held);
    // Nothing in row has been touched yet at this point. Going on without the case counts would
    // store the new lot with figures that still follow the old one.
    if (error.isValid())
        return error;
    struct Figure {
        QString column;
        qint64 cases;
        const char *documents;
    };
    // Pairs each figure with the cases that feed it and with the words that name those documents
    // in the message.
    const Figure figures[] = {{QStringLiteral("Reserved"), held.onInvoices, "unprocessed invoices"},
                              {QStringLiteral("OnOrder"), held.onOrders, "unprocessed purchase orders"}};
    QLocale grouped = m_locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    for (const Figure &f : figures) {
        // With no cases outstanding the lot change cannot alter the figure, so it is not
        // range-checked either.
        if (f.cases == 0)
            continue;
        const qint64 before = figureOf(stored.value(f.column));
        // A figure typed in the same save is the one the user wants: it is
        // stored as typed, not moved.
        if (figureOf(row.value(f.column)) != before)
            continue;
        // Adds the difference instead of recalculating from the cases, so units that did not come
        // from cases are kept. With 5 cases, a lot going from 12 to 10 and 65 reserved, the result
        // is 65 + (10 - 12) * 5 = 55: the 5 loose units survive.
        const qint64 after = before + (newLot - oldLot) * f.cases;
        // The same 16-bit range that parse enforces for typed Units fields. For example, 30,000
        // with 300 cases and a lot going from 10 to 20 would reach 33,000, above the limit of
        // 32,767.
        if (after < std::numeric_limits<qint16>::min() || after > std::numeric_limits<qint16>::max()) {
            const QString message =
                QStringLiteral("%1 would become %2 with %3 single items per case, for the %4 cases on %5; it must "
                               "stay from %6 to %7. Nothing was stored. Please check %8.")
                    .arg(figureName(f.column), grouped.toString(after), grouped.toString(newLot),
                         grouped.toString(f.cases), QLatin1String(f.documents),
                         grouped.toString(std::numeric_limits<qint16>::min()),
                         grouped.toString(std::numeric_limits<qint16>::max()), figureName(lotColumn));
            // A QSqlError carries only text, so the field to blame is kept here. It is the case
            // lot, the value the user changed, and not the figure that would overflow.
            m_stepRefusal = SheetOutcome{SheetOutcome::Kind::BadField, lotColumn, message};
            // The StatementError type makes isValid() true, which marks this as a failure even
            // though no SQL statement failed.
            return QSqlError(message, QString(), QSqlError::StatementError);
        }
        row.setValue(f.column, after);
        // Records that this column was changed by the step and not by the user.
        m_moved.append(f.column);
    }
    return QSqlError();
}

QString ProductRecord::changedMessage() const
{
    return QStringLiteral("This product was changed elsewhere while you were editing it (for example by a "
                          "transaction), so your changes were not stored. They are still shown here: note them, "
                          "press Cancel and open the product again.");
}

QString ProductRecord::deletedMessage() const
{
    return QStringLiteral("This product was deleted elsewhere while you were editing it, so your changes were "
                          "not stored.");
}

QString ProductRecord::missingMessage() const
{
    return QStringLiteral("This product no longer exists; it may have been deleted elsewhere.");
}

} // namespace mercanta
