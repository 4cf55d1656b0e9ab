/*
 * Holds one transaction document in memory from the moment it is opened until its changes are
 * handed to the database layer. Opening fills a working header and line list, plus a second copy
 * of both as they were read. Edits touch only the working copy and set a change flag, while ids of
 * deleted stored lines are collected separately. Saving first asks for a reason to refuse, then
 * passes the working copy, the removed ids and the copy as read to storeDocument, which can so
 * tell whether the stored document changed meanwhile. A credit note is built by opening its
 * invoice in a second document and copying over what is still creditable.
 */
#include "transactions/trxdocument.h"

#include "transactions/lineediting.h"
#include "transactions/linechecks.h"
#include "transactions/trxtypes.h"

namespace mercanta {

// Relies on m_nextNumber and m_tax, so open reads both before calling it. The number is
// provisional: storeDocument assigns the final one on saving. Copying the fresh header to m_stored
// gives headerChanged its baseline.
void TrxDocument::startNew(int type)
{
    m_header = TrxHeader{};
    m_header.type = type;
    m_header.number = m_nextNumber;
    m_header.date = QDate::currentDate();
    m_header.taxRate = m_tax.rate;
    m_stored = m_header;
}

TrxDocument::OpenResult TrxDocument::open(const QSqlDatabase &db, int type, int number, const QString &companyName)
{
    // Everything from the previous document goes first, so a failed open cannot leave old lines or
    // removed ids to be saved with another document.
    m_error.clear();
    m_lines.clear();
    m_storedLines.clear();
    m_removed.clear();
    m_linesChanged = false;
    m_processTicked = false;
    m_readOnlyNote.clear();
    m_unreadable = false;
    m_companyName = companyName;
    // Without a SYSTEMINFO row for the company, the number and tax settings held so far stay in
    // use.
    if (const auto next = trxsql::readNextNumber(db, type, companyName))
        m_nextNumber = *next;
    if (const auto tax = trxsql::readTaxSettings(db, companyName))
        m_tax = *tax;
    // Runs before the stored document is read, so NotFound and Failed leave a blank document of
    // this type. Number 0 asks for just that blank document.
    startNew(type);
    if (number == 0)
        return OpenResult::Opened;
    // Header and lines are read into locals and taken over only once both reads succeed, so the
    // document never holds a header without its lines.
    TrxHeader h;
    QStringList unreadable;
    switch (trxsql::readHeader(db, type, number, &h, &m_error, &unreadable)) {
    case trxsql::ReadStatus::Missing: return OpenResult::NotFound;
    case trxsql::ReadStatus::Failed: return OpenResult::Failed;
    case trxsql::ReadStatus::Found: break;
    }
    QList<TrxLine> lines;
    if (!trxsql::readLines(db, h.trxId, &lines, &m_error, &unreadable))
        return OpenResult::Failed;
    m_header = h;
    // Taken before the current tax rate may replace the stored one below, so that headerChanged
    // sees the difference.
    m_stored = h;
    // Values that other tools wrote and this program cannot read are shown,
    // never computed with nor written back: the document stays as stored.
    QStringList notes;
    if (!h.unknownStatus.isEmpty())
        notes << QStringLiteral("Its status is stored as \"%1\", which is neither 0 (not processed) nor 1 "
                                "(processed), so whether its stock was posted is not known.")
                     .arg(h.unknownStatus);
    if (!unreadable.isEmpty()) {
        m_unreadable = true;
        notes << QStringLiteral("Some of its stored values cannot be read, so it cannot be printed and its totals "
                                "are not shown:")
              << unreadable;
    }
    if (!notes.isEmpty())
        m_readOnlyNote = QStringLiteral("This %1 is shown read-only and cannot be changed or processed.\n\n")
                             .arg(trxCaption(type).toLower())
                         + notes.join(QLatin1Char('\n'));
    // An unprocessed document is stored with the rate in force now; when
    // that is not the stored one, the document differs from what a print
    // would show until it is saved.
    if (isEditable())
        m_header.taxRate = m_tax.rate;
    m_lines = lines;
    m_storedLines = lines;
    return OpenResult::Opened;
}

TrxDocument::CreditResult TrxDocument::openCredit(const QSqlDatabase &db, int invoiceNumber,
                                                  const QString &companyName)
{
    // The invoice gets its own object, so until all checks have passed this document keeps its
    // contents and only m_error changes.
    TrxDocument invoice;
    const OpenResult read = invoice.open(db, TrxType::Invoice, invoiceNumber, companyName);
    // Invoice number 0 would open successfully as a blank document, hence the extra isNew test.
    if (read != OpenResult::Opened || invoice.isNew()) {
        m_error = read == OpenResult::Failed ? invoice.lastError()
                                             : QStringLiteral("Invoice %1 is not stored.").arg(invoiceNumber);
        return CreditResult::Failed;
    }
    if (!invoice.isCreditable()) {
        m_error = QStringLiteral("Only a processed invoice whose values can all be read can be credited.");
        return CreditResult::Failed;
    }
    CreditableByProduct creditable;
    QString error;
    // The 0 leaves out no credit note, as the one being made is not stored yet.
    if (!trxsql::readCreditable(db, invoice.header().trxId, 0, &creditable, &error)) {
        m_error = QStringLiteral("What invoice %1 left to credit could not be read.\n\n").arg(invoiceNumber) + error;
        return CreditResult::Failed;
    }
    const QList<TrxLine> lines = creditLinesFrom(invoice.lines(), creditable);
    if (lines.isEmpty()) {
        m_error = everythingCreditedMessage(invoiceNumber);
        return CreditResult::NothingLeft;
    }
    // Must precede the assignments below, because it resets the header and lines. With number 0 it
    // returns Opened, so the result needs no check.
    open(db, TrxType::CreditNote, 0, companyName);
    const TrxHeader &from = invoice.header();
    m_header.recipient = from.recipient;
    m_header.discount = from.discount;
    m_header.reference = creditReference(invoiceNumber);
    m_header.creditFor = from.trxId;
    m_lines = lines;
    m_linesChanged = true;
    return CreditResult::Opened;
}

void TrxDocument::setDate(const QDate &date) { m_header.date = date; }
void TrxDocument::setRecipient(int code) { m_header.recipient = code; }
void TrxDocument::setReference(const QString &text) { m_header.reference = text; }
void TrxDocument::setRemark(const QString &text) { m_header.remark = text; }

// Limits the percentage to 0 through 100: 120 becomes 100 and -5 becomes 0.
void TrxDocument::setDiscount(Decimal4 percent)
{
    if (percent > Decimal4::whole(100))
        percent = Decimal4::whole(100);
    if (percent < Decimal4())
        percent = Decimal4();
    m_header.discount = percent;
}

void TrxDocument::setProcessTicked(bool ticked)
{
    // A document already stored as processed cannot be ticked again, which would ask for its stock
    // to be posted a second time.
    m_processTicked = ticked && !m_stored.processed;
}

void TrxDocument::appendLine(const ProductFacts &product)
{
    TrxLine l;
    l.caseQty = true; // a new line starts by the case
    // The namespace is needed: inside the class, the member function of the same name hides the
    // free one.
    mercanta::setLineProduct(l, product);
    m_lines.append(l);
    m_linesChanged = true;
}

// Sets the product directly instead of through the free setLineProduct, so quantity, price and
// discount keep the defaults of TrxLine. The line is therefore marked dirty here.
void TrxDocument::appendWizardLine(const ProductFacts &product)
{
    TrxLine l;
    l.caseQty = false;
    l.product = product;
    l.dirty = true;
    m_lines.append(l);
    m_linesChanged = true;
}

void TrxDocument::appendSingleLine(const ProductFacts &product, int quantity)
{
    TrxLine l;
    l.caseQty = false;
    mercanta::setLineProduct(l, product);
    l.quantity = quantity;
    // Comes after the quantity is set, since it works from the line's values and is told which
    // field was edited.
    recalculateLine(l, LineField::Quantity);
    l.dirty = true;
    m_lines.append(l);
    m_linesChanged = true;
}

// The row may run from 0 to the line count; the count itself appends.
void TrxDocument::insertLine(int row, const TrxLine &line)
{
    m_lines.insert(row, line);
    m_linesChanged = true;
}

void TrxDocument::removeLine(int row)
{
    // This refers into the list, so the id must be read before removeAt invalidates it. Id 0 marks
    // a line never stored, which needs no deletion in the database.
    const TrxLine &l = m_lines.at(row);
    if (l.id != 0)
        m_removed.append(l.id);
    m_lines.removeAt(row);
    m_linesChanged = true;
}

void TrxDocument::setLineProduct(int row, const ProductFacts &product)
{
    mercanta::setLineProduct(m_lines[row], product);
    m_linesChanged = true;
}

void TrxDocument::setLineQuantity(int row, int quantity)
{
    m_lines[row].quantity = quantity;
    recalculateLine(m_lines[row], LineField::Quantity);
    m_linesChanged = true;
}

void TrxDocument::setLineDiscount(int row, Decimal4 percent)
{
    m_lines[row].discount = percent;
    recalculateLine(m_lines[row], LineField::Discount);
    m_linesChanged = true;
}

void TrxDocument::setLinePrice(int row, Money price)
{
    m_lines[row].price = price;
    recalculateLine(m_lines[row], LineField::Price);
    m_linesChanged = true;
}

bool TrxDocument::toggleLineCase(int row)
{
    // False means the line stayed as it was, and then a change flag set earlier must survive,
    // hence the "or" below.
    const bool changed = mercanta::toggleLineCase(m_lines[row]);
    m_linesChanged = m_linesChanged || changed;
    return changed;
}

// Computed anew from the current lines on every call, so no edit has to keep a cached total up to
// date.
DocumentTotals TrxDocument::totals() const
{
    QList<TotalsLine> t;
    t.reserve(m_lines.size());
    for (const TrxLine &l : m_lines)
        t.append({l.quantity, l.price, l.discount});
    return computeTotals(t, m_header.discount, m_header.taxRate);
}

// Line edits show here only through the total; m_linesChanged tracks them otherwise. A document
// stored at 20 percent and opened while 21 is in force counts as changed at once if it is
// editable.
bool TrxDocument::headerChanged() const
{
    const TrxHeader &a = m_header;
    const TrxHeader &b = m_stored;
    return a.date != b.date || a.recipient != b.recipient || a.reference != b.reference || a.remark != b.remark
           || a.discount != b.discount || a.taxRate != b.taxRate || m_processTicked || totals().total != b.total;
}

// An empty result means nothing stands in the way. The read-only note comes first, so such a
// document is refused without a query.
QString TrxDocument::refusalBeforeSaving(const QSqlDatabase &db) const
{
    if (!m_readOnlyNote.isEmpty())
        return m_readOnlyNote;
    // Code 0 means no recipient is set and is not looked up. Any other is checked again, as it may
    // have been deleted since it was chosen.
    if (m_header.recipient != 0) {
        QString error;
        switch (trxsql::readRecipient(db, m_header.recipient, &error)) {
        case trxsql::ReadStatus::Found: break;
        case trxsql::ReadStatus::Missing: return recipientGoneMessage(m_header.type);
        case trxsql::ReadStatus::Failed:
            return QStringLiteral("The document's %1 could not be read.\n\n").arg(recipientWord(m_header.type)) + error;
        }
    }
    return lineValuesProblem(m_lines);
}

trxsql::SaveOutcome TrxDocument::save(const QSqlDatabase &db, DataEvents *events)
{
    if (const QString refusal = refusalBeforeSaving(db); !refusal.isEmpty()) {
        trxsql::SaveOutcome out;
        out.message = refusal;
        return out;
    }
    trxsql::SaveRequest request;
    request.header = m_header;
    // Only the request's copy gets the new total; m_header keeps the old one.
    request.header.total = totals().total;
    request.lines = m_lines;
    request.removed = m_removed;
    request.process = m_processTicked;
    request.companyName = m_companyName;
    // The document as it was read, not as edited, since storeDocument compares it with what the
    // database holds now.
    request.shown = {m_stored, m_storedLines};
    const trxsql::SaveOutcome out = trxsql::storeDocument(db, request, events);
    // Only the number and key are taken over. The copy as read, the removed ids and the change
    // flags keep their values until open runs again.
    if (out.saved) {
        m_header.number = out.number;
        m_header.trxId = out.trxId;
    }
    return out;
}

} // namespace mercanta
