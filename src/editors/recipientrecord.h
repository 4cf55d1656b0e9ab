#pragma once

#include "editors/sheetrecord.h"

namespace mercanta {

// The recipient property sheet's row of RECIPIENTS and its rules.
class RecipientRecord : public SheetRecord
{
public:
    explicit RecipientRecord(const QSqlDatabase &db, const QLocale &locale = QLocale());

    enum Tab { General, Contact, Address, Postal };

    const QList<SheetTab> &tabs() const override;
    const QList<SheetField> &fields() const override;

    static QString headerForNew(const QString &categoryDescription);
    // What the number field shows until the database numbers the new row.
    static QString autonumberText();
    static constexpr int HeaderLimit = 50;

    QString missingMessage() const override;
    QString changedMessage() const override;
    QString deletedMessage() const override;

    static QString noContactMessage();
    static QString noCompanyMessage();

protected:
    Required firstRequired() const override;
    Required secondRequired() const override;
    QString categoryQuery() const override;
};

} // namespace mercanta
