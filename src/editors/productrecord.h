#pragma once

#include "editors/sheetrecord.h"

namespace mercanta {

// The product property sheet's row of PRODUCTS and its rules.
class ProductRecord : public SheetRecord
{
public:
    explicit ProductRecord(const QSqlDatabase &db, const QLocale &locale = QLocale());

    enum Tab { General, Information, Cases, Single, Inventory, Statistics };

    const QList<SheetTab> &tabs() const override;
    const QList<SheetField> &fields() const override;

    static QString headerForNew(const QString &categoryDescription);
    // Products live in the A and B categories; only those have a header picture.
    static bool isProductCategory(const QString &categoryId);

    QString missingMessage() const override;
    QString changedMessage() const override;
    QString deletedMessage() const override;

    static QString noDescriptionMessage();
    static QString noCodeMessage();
    static QString duplicateCodeMessage();

protected:
    Required firstRequired() const override;
    Required secondRequired() const override;
    SheetOutcome precheck(const FieldTexts &texts) const override;
    SheetOutcome explainRefusal(const FieldTexts &texts, const SheetOutcome &refusal) const override;
    QString categoryQuery() const override;
    // A changed case lot moves Reserved and OnOrder by the units that the
    // cases on documents not yet processed gain or lose.
    QSqlError updateStep(const QSqlRecord &stored, QSqlRecord &row) override;
    // "Available:": on hand less reserved plus on order, as stored; empty
    // for a new product or when a figure is not a whole number.
    QString shownOnlyText(const SheetField &field) const override;

private:
    QString figureName(const QString &column) const;
};

} // namespace mercanta
