/*
 * Fills the main connection's database with a small, fixed set of report data and reads finished
 * PDFs back as text. A test seeds first, has its report printed, then passes the file to pdfText()
 * and picks rows out with lineWith(), with money() giving amounts in the default locale's form.
 * The seeded figures depend on one another, so changing one usually means changing others.
 */
#pragma once

#include "data/money.h"
#include "support/sqlhelpers.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStringList>

namespace mercanta::test {

// A company whose name needs quoting, its products, recipients and
// transactions, for the report tests. Runs on the main connection.
inline bool seedReportData()
{
    // The name is bound, so its apostrophe needs no doubling. Later steps run only while ok holds:
    // the first failure skips the rest, and rows already written are not rolled back here.
    bool ok = exec("INSERT INTO SYSTEMINFO (CompanyName, CompanyReg, Address1, Address2, Address3, AddressCode, Phone, "
                   "Facsimile, TaxReg, TaxRate, TaxName) VALUES (?, '1999/012345/07', '12 Harbour Road', 'Seapoint', "
                   "'Cape Town', '8005', '021 555 0101', '021 555 0102', '4150199999', 14, 'VAT')",
                   {QStringLiteral("O'Brien & Daughters")});
    // Another company's details must never appear.
    ok = ok && exec("INSERT INTO SYSTEMINFO (CompanyName, Address1, TaxRate, TaxName) VALUES ('Elsewhere Ltd', "
                    "'1 Other Street', 10, 'GST')");
    // Case prices and points are CaseLot times the unit figure: for 101, CSRP is 12 x 10 = 120 and
    // CDP 12 x 8 = 96. Stock of 101 is exactly at its reorder level (5 and 5), that of 102 one
    // above it (6 and 5).
    ok = ok && exec("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, CBV, CPV, CDP, CMP, SRP, BV, PV, DP, "
                    "MP, OnHand, ReOrderLvl, ReOrderQty, Maximum, OnOrder, Reserved, HTD, YTD, MTD) VALUES "
                    "(101, 'AA', 'Aloe Shampoo', 12, 120, 60, 30, 96, 102, 10, 5, 2.5, 8, 8.5, 5, 5, 24, 48, 12, 3, 1200, 300, 25),"
                    "(102, 'AA', 'Herbal Soap', 6, 63, 30, 15, 50.4, 54, 10.5, 5, 2.5, 8.4, 9, 6, 5, 0, 0, 0, 0, 50, 20, 2),"
                    "(150, 'AB', 'Floor Polish', 4, 49.4, 20, 10, 40, 42, 12.35, 5, 2.5, 10, 10.5, 17, 2, 0, 0, 0, 4, 7, 7, 7),"
                    "(201, 'BA', 'Starter Brochure', 1, 2, 0, 0, 1.5, 1.8, 2, 0, 0, 1.5, 1.8, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    // Codes are given explicitly because the transactions below refer to them. Recipients 2 and 3
    // leave address fields NULL.
    ok = ok && exec("INSERT INTO RECIPIENTS (Code, Category, Company, Contact, Telephone, Facsimile, Address1, Address2, "
                    "Address3, AddressCode) VALUES "
                    "(1, 'CA', 'Acme Retail', 'Ann Smith', '021 111', '021 112', '3 Long Street', 'Gardens', 'Cape Town', '8001'),"
                    "(2, 'SA', 'Orvel Supply Centre', 'Desk', '011 222', NULL, '9 Main Reef Road', NULL, NULL, NULL),"
                    "(3, 'CB', 'Bee''s Knees Cafe', 'Bea', NULL, NULL, NULL, NULL, NULL, NULL)");
    struct Trx { int id, number, type; QDate date; int recipient; double discount; const char *total; };
    // The type 0 totals inside March add up to 960 + 96 = 1056; the strays of 1 and 2 would make
    // it 1057, 1058 or 1059, which tells which boundary slipped.
    const Trx trx[] = {
        {1, 7, 1, QDate(2026, 3, 10), 1, 5, "354.7300"},  // the invoice printed
        {2, 7, -1, QDate(2026, 3, 12), 3, 0, "10.0000"},  // a credit note of the same number
        {3, 1, 0, QDate(2026, 3, 1), 2, 0, "960.0000"},   // orders: on the first day of the period,
        {4, 2, 0, QDate(2026, 3, 31), 2, 0, "96.0000"},   // on the last,
        {5, 3, 0, QDate(2026, 2, 28), 2, 0, "1.0000"},    // the day before
        {6, 4, 0, QDate(2026, 4, 1), 2, 0, "2.0000"},     // and the day after
        {7, 8, 1, QDate(2026, 3, 31), 3, 0, "42.0000"},
        {8, 9, 1, QDate(2026, 4, 1), 1, 0, "99.0000"},
    };
    for (const Trx &t : trx) {
        // Reference and note come from the id, so the two documents numbered 7 still differ: REF-1
        // and REF-2. The total is bound as text and never passes through a double.
        ok = ok && exec("INSERT INTO TRANSACTIONS (TrxID, TrxNumber, TrxType, TrxDate, TrxRecipient, TrxRef, TrxNote, "
                        "TrxDiscount, TrxTotal, TrxVat) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 14)",
                        {t.id, t.number, t.type, t.date, t.recipient, QStringLiteral("REF-%1").arg(t.id),
                         QStringLiteral("Note %1").arg(t.id), t.discount, QString::fromLatin1(t.total)});
    }
    // Lines belong to a TrxID, not a number. Invoice 1 adds up: 3 x 120 less 10% is 324, plus 4 x
    // 12.35 = 49.40 gives 373.40, and less its 5% discount 354.73, the total stored above.
    ok = ok && exec("INSERT INTO TRXITEMS (TrxID, Code, CaseQty, Quantity, Discount, Price, Points, BusValue) VALUES "
                    "(1, 101, 1, 3, 10, 120, 90, 180),"
                    "(1, 150, 0, 4, 0, 12.35, 10, 20),"
                    "(2, 102, 0, 1, 0, 10, 2.5, 5),"
                    "(3, 101, 1, 10, 0, 96, 300, 600),"
                    "(3, 102, 0, 2, 0, 8.4, 5, 10),"
                    "(4, 101, 1, 1, 0, 96, 30, 60),"
                    "(5, 102, 0, 1, 0, 1, 1.25, 1),"
                    "(6, 102, 0, 1, 0, 2, 1.75, 2),"
                    "(7, 150, 0, 3, 0, 14, 7.5, 15),"
                    "(8, 101, 0, 1, 0, 99, 2.5, 5)");
    return ok;
}

inline QString money(const char *text)
{
    // The parse result is used unchecked, so the text must be a valid amount.
    return Money::parse(QLatin1String(text))->format(QLocale());
}

// The lines of a PDF's text, laid out as on the page; pages end with a form feed.
inline QString pdfText(const QString &path)
{
    QProcess p;
    // The final "-" sends the text to standard output. If the tool cannot start, the result is an
    // empty string, not an error.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first line holding every needle, in order from left to right.
inline QString lineWith(const QString &text, const QStringList &needles)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        qsizetype at = 0;
        bool all = true;
        for (const QString &n : needles) {
            at = line.indexOf(n, at);
            if (at < 0) {
                all = false;
                break;
            }
            // The search resumes after the match, so a needle listed twice must occur twice.
            // Needles match as substrings: "10" is also found in "100".
            at += n.size();
        }
        if (all)
            return line;
    }
    return QString();
}

} // namespace mercanta::test
