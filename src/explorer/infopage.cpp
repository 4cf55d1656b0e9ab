/*
 * Turns one product or recipient row into the rich text of an information page. fetch() reads the
 * row by its code, and compose() finds the page for a kind and tab in a fixed table, then appends
 * each label and its value between the prolog and the tail. Labels are RTF and go in unchanged,
 * while values are formatted by valueText() and then escaped. Kinds and tab captions are matched
 * as exact text, so the table and tabCaptions() have to agree.
 */
#include "explorer/infopage.h"

#include "data/money.h"
#include "data/variants.h"
#include "explorer/explorersql.h"
#include "data/rowreader.h"
#include "explorer/rtfescape.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace mercanta {

namespace {

struct Piece {
    const char *label = nullptr; // RTF text placed before the value; null ends the page
    const char *column = nullptr;
    bool money = false;
};

struct Page {
    const char *kind;
    const char *tab;
    // Six is the length of the longest pages. Shorter ones leave the remaining labels null, which
    // ends compose()'s loop, and a full page ends with the array itself.
    Piece pieces[6];
};

// The first label of a page starts with a space because the prolog ends in the control word \b:
// the space closes that word and is not shown. In the same way the space after a final \tab keeps
// the value's first letters from joining the control word.
const Page pages[] = {
    {"Products", "General",
     {{" Code:\\tab \\tab ", "Code"},
      {"\\par Description:\\tab ", "Description"},
      {"\\par Category:\\tab ", "Category"}}},
    {"Products", "Cases",
     {{" Quantity:\\tab \\tab \\tab ", "CaseLot"},
      {"\\par Suggested Retail Price:\\tab ", "CSRP", true},
      {"\\par Business Volume:\\tab \\tab ", "CBV", true},
      {"\\par Point Value:\\tab \\tab \\tab ", "CPV"},
      {"\\par Distributor Price: \\tab \\tab ", "CDP", true},
      {"\\par Member Price:\\tab \\tab \\tab ", "CMP", true}}},
    {"Products", "Single",
     {{" Suggested Retail Price:\\tab ", "SRP", true},
      {"\\par Business Volume:\\tab \\tab ", "BV", true},
      {"\\par Point Value:\\tab \\tab \\tab ", "PV"},
      {"\\par Distributor Price: \\tab \\tab ", "DP", true},
      {"\\par Member Price:\\tab \\tab \\tab ", "MP", true}}},
    {"Recipients", "General",
     {{" Code:\\tab \\tab ", "Code"},
      {"\\par Company:\\tab ", "Company"},
      {"\\par Category:\\tab ", "Category"}}},
    {"Recipients", "Contact",
     {{" Contact:\\tab ", "Contact"},
      {"\\par Name: \\tab \\tab ", "Name"},
      {"\\par Telephone: \\tab ", "Telephone"},
      {"\\par Facsimile: \\tab ", "Facsimile"},
      {"\\par Mobile: \\tab ", "MobilePhone"},
      {"\\par Cellular: \\tab ", "CellularPhone"}}},
    {"Recipients", "Address",
     {{" Address:\\tab ", "Address1"},
      {"\\par \\tab \\tab ", "Address2"},
      {"\\par \\tab \\tab ", "Address3"},
      {"\\par \\tab \\tab ", "AddressCode"}}},
    {"Recipients", "Postal",
     {{" Postal Address:", "Postal1"},
      {"\\par \\tab \\tab ", "Postal2"},
      {"\\par \\tab \\tab ", "Postal3"},
      {"\\par \\tab \\tab ", "PostalCode"}}},
};

// QSqlRecord gives an invalid variant for a column it does not have, so a missing column counts as
// null here.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

QStringList InfoPage::tabCaptions(const QString &kind)
{
    if (kind == QLatin1String(Products))
        return {QStringLiteral("General"), QStringLiteral("Information"), QStringLiteral("Cases"),
                QStringLiteral("Single")};
    if (kind == QLatin1String(Recipients))
        return {QStringLiteral("General"), QStringLiteral("Contact"), QStringLiteral("Address"),
                QStringLiteral("Postal")};
    if (kind == QLatin1String(Reports))
        return {QStringLiteral("General")};
    return {};
}

bool InfoPage::isItemKind(const QString &kind)
{
    return kind == QLatin1String(Products) || kind == QLatin1String(Recipients);
}

// Leaves the outermost RTF group open. Whatever uses it must add the closing brace, either through
// tail() or on its own as the "Information" page does.
QString InfoPage::prolog()
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}"
                          "{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\froman Times New Roman;}{\\f3\\fswiss\\fprq2 Arial;}}"
                          "{\\colortbl\\red0\\green0\\blue0;}\\deflang1033\\pard\\plain\\f3\\fs20\\b");
}

QString InfoPage::tail()
{
    return QStringLiteral("\\par \\plain\\f2\\fs20 \\par }");
}

std::optional<QString> InfoPage::compose(const QString &kind, const QString &tab, const QSqlRecord &row,
                                         const QLocale &locale)
{
    // This page has no entry in the table. It is an empty document, and without this case the
    // caller would get nullopt.
    if (kind == QLatin1String(Products) && tab == QLatin1String("Information"))
        return prolog() + QLatin1Char('}');
    for (const Page &page : pages) {
        if (kind != QLatin1String(page.kind) || tab != QLatin1String(page.tab))
            continue;
        QString text = prolog();
        for (const Piece &piece : page.pieces) {
            if (!piece.label)
                break;
            text += QLatin1String(piece.label);
            text += rtf::escaped(valueText(row.value(QLatin1String(piece.column)), piece.money, locale));
        }
        return text + tail();
    }
    return std::nullopt;
}

// CaseLot 1 with PV 0 gives false; CaseLot 12 with PV 0 gives true. A null or unreadable number
// keeps the tab. tabCaptions() lists "Single" without asking here, so the caller has to combine
// the two.
bool InfoPage::hasSingleTab(const QSqlRecord &product)
{
    const QVariant caseLot = product.value(QStringLiteral("CaseLot"));
    const QVariant pv = product.value(QStringLiteral("PV"));
    if (isNull(caseLot) || isNull(pv))
        return true;
    bool okCase = false, okPv = false;
    const double c = caseLot.toDouble(&okCase);
    const double p = pv.toDouble(&okPv);
    return !(okCase && okPv && c == 1.0 && p == 0.0);
}

QString InfoPage::valueText(const QVariant &value, bool money, const QLocale &locale)
{
    if (isNull(value))
        return {};
    if (money) {
        // A value that cannot be taken as money is shown as its own text and not dropped.
        if (const auto m = Money::fromVariant(value))
            return m->format(locale);
        return value.toString();
    }
    switch (value.typeId()) {
    // Keeps the locale's decimal sign but not its grouping, with as few digits as identify the
    // number: 1234.50 shows as 1234.5 in an English locale, not 1,234.5.
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale plain = locale;
        plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
        return plain.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    default:
        return isWholeNumber(value) ? QString::number(value.toLongLong()) : value.toString();
    }
}

// " 42 " gives 42. Empty text, "4.2" and a number too large for int give nullopt.
std::optional<int> InfoPage::parseCode(const QString &text)
{
    bool ok = false;
    const int code = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return code;
}

InfoPage::Row InfoPage::fetch(const QSqlDatabase &db, const QString &kind, const QString &code)
{
    Row row;
    // The kind becomes the table name in the SQL text, where it cannot be bound, so it is checked
    // before the statement is built.
    if (!isItemKind(kind)) {
        row.status = Fetch::Failed;
        row.error = QStringLiteral("No item table for \"%1\".").arg(kind);
        return row;
    }
    const auto number = parseCode(code);
    // The status is still NotFound here, so an unreadable code ends without a query and without an
    // error.
    if (!number)
        return row;
    // Read through our own reader: a long text costs two driver calls there,
    // while the SQL module asks for it in pieces of the declared width.
    RowReader q(db);
    if (!q.execBound(ExplorerSql::itemRow(kind), QVariantList{*number})) {
        row.status = Fetch::Failed;
        row.error = q.error();
        return row;
    }
    if (q.next()) {
        row.record = q.record();
        // Reading the values can fail after next() has succeeded, so the error is checked again
        // before the row counts as found. The record may already be set by then, so callers must
        // go by the status.
        if (q.hasError()) {
            row.status = Fetch::Failed;
            row.error = q.error();
            return row;
        }
        row.status = Fetch::Found;
    } else if (q.hasError()) {
        // next() returns false both at the end of the rows and on an error. Without this check a
        // database failure would pass for a missing item.
        row.status = Fetch::Failed;
        row.error = q.error();
    }
    return row;
}

QString InfoPage::codeColumnMissingMessage()
{
    return QStringLiteral("The Code column needs to be present. Please check your column settings.");
}

} // namespace mercanta
