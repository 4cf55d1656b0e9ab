#pragma once

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <optional>

namespace mercanta {

// The information pane's pages: the tabs each kind of list has, and the rich
// text (RTF) of every page, composed from one row of PRODUCTS or RECIPIENTS.
class InfoPage
{
public:
    static constexpr const char *Products = "Products";
    static constexpr const char *Recipients = "Recipients";
    static constexpr const char *Reports = "Reports";
    static constexpr const char *SingleTab = "Single";
    static constexpr const char *CasesTab = "Cases";

    // Tab captions (equal to their keys) in order; none for the root and setup.
    static QStringList tabCaptions(const QString &kind);
    static bool isItemKind(const QString &kind); // "Products" or "Recipients"

    // Every page but the products' "Information" begins with the prolog
    // (bold 10-point Arial, tab stops every 720 twips) and ends with the tail.
    static QString prolog();
    static QString tail();

    // The page named by the tab caption for a row of the kind's table, with
    // every value escaped; nullopt when the caption is no page of the kind.
    static std::optional<QString> compose(const QString &kind, const QString &tab, const QSqlRecord &row,
                                          const QLocale &locale = QLocale());

    // A product sold singly without points (CaseLot 1, PV 0) has no "Single" page.
    static bool hasSingleTab(const QSqlRecord &product);

    // A column value as the pages show it: empty for null, money with
    // "##,##0.00", other numbers as plain numbers, text as stored.
    static QString valueText(const QVariant &value, bool money, const QLocale &locale);

    enum class Fetch { Found, NotFound, Failed };
    struct Row {
        Fetch status = Fetch::NotFound;
        QSqlRecord record;
        QString error; // the database's description when Failed
    };
    // The row of the item with this code (the text of the list's "Code"
    // column); a code that is no whole number finds nothing.
    static Row fetch(const QSqlDatabase &db, const QString &kind, const QString &code);
    static std::optional<int> parseCode(const QString &text);

    static QString codeColumnMissingMessage();
};

} // namespace mercanta
