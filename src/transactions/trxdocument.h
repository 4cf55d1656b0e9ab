#pragma once

#include "common/documentcodes.h"
#include "transactions/linemath.h"
#include "transactions/transactionsql.h"
#include "transactions/trxheader.h"
#include "transactions/trxline.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace mercanta {

// One invoice, credit note or purchase order while the window shows it. All
// changes stay here until save(), which writes them in one short database
// transaction; dropping the object leaves the database as it was.
class TrxDocument
{
public:
    enum class OpenResult { Opened, NotFound, Failed };

    // Opens the stored document of that type and number; number 0, or one
    // that is not stored (NotFound), gives a new document instead.
    OpenResult open(const QSqlDatabase &db, int type, int number, const QString &companyName);
    QString lastError() const { return m_error; }

    enum class CreditResult { Opened, NothingLeft, Failed };
    // A new credit note for the processed invoice of that number: its
    // customer, discount and lines with their prices and discounts, cut to
    // what earlier credit notes of it left to credit, its reference naming
    // the invoice. NothingLeft and Failed leave this document as it was and
    // give the reason in lastError().
    CreditResult openCredit(const QSqlDatabase &db, int invoiceNumber, const QString &companyName);
    // Whether "Credit..." may make a credit note from this document.
    bool isCreditable() const
    {
        return m_header.type == TrxType::Invoice && !isNew() && m_stored.processed && m_readOnlyNote.isEmpty();
    }

    const TrxHeader &header() const { return m_header; }
    const TaxSettings &tax() const { return m_tax; }
    int type() const { return m_header.type; }
    bool isNew() const { return m_header.trxId == 0; }
    bool isProcessed() const { return m_stored.processed; }
    bool isEditable() const { return !m_stored.processed && m_readOnlyNote.isEmpty(); }
    // Why a document that is not processed is shown read-only (values that
    // cannot be read, a status this program does not write); empty otherwise.
    QString readOnlyNote() const { return m_readOnlyNote; }
    // Stored values that could not be read: the totals are not to be trusted.
    bool hasUnreadableValues() const { return m_unreadable; }
    // The number the next new document of this type receives.
    int nextNumber() const { return m_nextNumber; }

    void setDate(const QDate &date);
    void setRecipient(int code);
    void setReference(const QString &text);
    void setRemark(const QString &text);
    void setDiscount(Decimal4 percent);
    // The Processed box: posting happens with the next save.
    void setProcessTicked(bool ticked);
    bool processTicked() const { return m_processTicked; }

    int lineCount() const { return int(m_lines.size()); }
    const TrxLine &line(int row) const { return m_lines.at(row); }
    const QList<TrxLine> &lines() const { return m_lines; }
    // The lines as read when the document was opened.
    const QList<TrxLine> &storedLines() const { return m_storedLines; }
    void appendLine(const ProductFacts &product);
    // A line as the transaction wizard adds it: single items, quantity,
    // price, discount, points and business value all 0, until edited.
    void appendWizardLine(const ProductFacts &product);
    // A line of single items priced as a typed line is, with its quantity.
    void appendSingleLine(const ProductFacts &product, int quantity);
    void insertLine(int row, const TrxLine &line);
    void removeLine(int row);
    void setLineProduct(int row, const ProductFacts &product);
    void setLineQuantity(int row, int quantity);
    void setLineDiscount(int row, Decimal4 percent);
    void setLinePrice(int row, Money price);
    bool toggleLineCase(int row);

    DocumentTotals totals() const;
    bool headerChanged() const;
    bool linesChanged() const { return m_linesChanged; }
    bool isChanged() const { return headerChanged() || m_linesChanged; }

    // Stores the document (and posts it when the box is ticked). On success
    // the document holds its number and key; call open() again to reload.
    // A stored document that was changed since it was read (by another copy
    // of the program) is not saved (changedMeanwhile), and this one keeps
    // what was typed.
    trxsql::SaveOutcome save(const QSqlDatabase &db, DataEvents *events = nullptr);

private:
    void startNew(int type);
    // Why the document cannot be stored as it is; empty when it can.
    QString refusalBeforeSaving(const QSqlDatabase &db) const;

    TrxHeader m_header;
    TrxHeader m_stored; // as read, for the change check
    QList<TrxLine> m_storedLines; // as read: a save is refused once the stored ones differ
    TaxSettings m_tax;
    int m_nextNumber = 1;
    QString m_companyName; // whose SYSTEMINFO row holds the counters
    QList<TrxLine> m_lines;
    QList<std::int64_t> m_removed;
    bool m_linesChanged = false;
    bool m_processTicked = false;
    QString m_readOnlyNote;
    bool m_unreadable = false;
    QString m_error;
};

} // namespace mercanta
