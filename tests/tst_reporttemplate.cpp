/*
 * Checks the report template language and the figures printed through it, with no database or
 * window. Template text is parsed into sections, lines, cells and pieces; binding then finds the
 * data column for each field, and a field's format turns a value into text. Mistakes at either
 * step come back as a message with the file and line, and the tests pin its wording. Further slots
 * check the sums added to a document's rows and the reading of answers typed at the prompts. The
 * slots share only the small constants and column lists at the top, so they can run in any order.
 */
#include "reports/reportdata.h"
#include "reports/reportformat.h"
#include "reports/reportprompts.h"
#include "reports/reportsql.h"
#include "reports/reporttemplate.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

using namespace mercanta;

namespace {

const char *const Minimal = "columns items 20< *<\n"
                            "[detail]\n"
                            "row items: {Products.Code} | {Products.Description}\n";

// Binding looks at the column names, so no rows are needed. Two names end in Description, which
// makes the bare word ambiguous, and LineTotal belongs to no table. The tests rely on the
// positions: 0 for the code, 1 and 2 for the descriptions, 3 for the total.
ReportData twoDescriptions()
{
    ReportData d;
    d.columns = {"Products.Code", "Categories.Description", "Products.Description", "LineTotal"};
    return d;
}

ReportData twoDescriptionsAndCategory()
{
    // The category goes last, at position 4, so that the positions of the others hold.
    ReportData d = twoDescriptions();
    d.columns << "Products.Category";
    return d;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once for
// each row.
class tst_ReportTemplate : public QObject
{
    Q_OBJECT
private slots:
    void parsesSettingsSectionsAndFields()
    {
        QString error;
        // One template with most of the language in it. The sections are kept in the order
        // written, so the page header is number 0.
        const auto t = tmpl::parse(QStringLiteral("# a comment\n"
                                                  "page A5 landscape\n"
                                                  "margins 10 11 12 13\n"
                                                  "font \"DejaVu Serif\" 11\n"
                                                  "columns items 20< 2*> 15^\n"
                                                  "[page header]\n"
                                                  "text bold size=14 centre: {#company} {{literal}} {#page} of {#pages}\n"
                                                  "[group header Categories.Description]\n"
                                                  "row items italic: {Categories.Description}\n"
                                                  "[detail]\n"
                                                  "row items: {Products.Code} | a \\| b | {LineTotal:money}\n"
                                                  "[group footer Categories.Description]\n"
                                                  "row items: {#count} | {sum(LineTotal):money}\n"
                                                  "rule thick\n"
                                                  "space 2.5\n"),
                                   QStringLiteral("X.rpt"), &error);
        // Stops the test with the parser's message before the empty result is used.
        QVERIFY2(t, qPrintable(error));
        QCOMPARE(t->pageSize, QPageSize::A5);
        QCOMPARE(t->orientation, QPageLayout::Landscape);
        // Four margins are read as left, top, right and bottom, so the last of 10 11 12 13 is the
        // bottom one.
        QCOMPARE(t->marginBottom, 13.0);
        QCOMPARE(t->fontFamily, QStringLiteral("DejaVu Serif"));
        QCOMPARE(t->columnSets[0].columns.size(), 3);
        // In 2*> the number before the star is a share of the width left over, not millimetres,
        // and the arrow aligns to the right.
        QCOMPARE(t->columnSets[0].columns[1].share, 2.0);
        QCOMPARE(t->columnSets[0].columns[1].align, Qt::AlignRight);
        // Header and footer name the same column and so make one group, which holds the index of
        // each of its sections.
        QCOMPARE(t->groups.size(), 1);
        const tmpl::Group &g = t->groups[0];
        QCOMPARE(t->sections[g.header].kind, tmpl::Section::Kind::GroupHeader);
        QCOMPARE(t->sections[g.footer].lines.size(), 3);
        const tmpl::Line &title = t->sections[0].lines[0];
        QVERIFY(title.style.bold);
        QCOMPARE(title.style.size, 14.0);
        QCOMPARE(title.style.align, Qt::AlignHCenter);
        // Piece 0 is the company field and piece 1 the text up to the page field. The doubled
        // braces have become single ones, and the blanks on both sides are kept.
        QCOMPARE(title.cells[0].pieces[1].literal, QStringLiteral(" {literal} "));
        const tmpl::Line &detail = t->sections[t->section(tmpl::Section::Kind::Detail)].lines[0];
        // The line has three bars but only three cells, because the one behind a backslash is
        // text. The blanks around a cell's bars are dropped.
        QCOMPARE(detail.cells.size(), 3);
        QCOMPARE(detail.cells[1].pieces[0].literal, QStringLiteral("a | b"));
        QCOMPARE(detail.cells[2].pieces[0].field->format.kind, tmpl::Format::Kind::Money);
        const tmpl::Line &footer = t->sections[g.footer].lines[0];
        QCOMPARE(footer.cells[1].pieces[0].field->kind, tmpl::Field::Kind::Sum);
        // Row, rule and space each count as a line of the section, which puts the space at index
        // 2.
        QCOMPARE(t->sections[g.footer].lines[2].mm, 2.5);
    }

    // Every mistake names the file, the line and what is wrong.
    void reportsMistakesWithTheirLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("says");
        const QString cols = QStringLiteral("columns items 20< *<\n");
        QTest::newRow("unknown setting") << "paper A4\n[detail]\n" << 1 << "\"paper\" is not a setting";
        QTest::newRow("bad paper") << "page A3\n[detail]\n" << 1 << "\"A3\" is not a paper size";
        QTest::newRow("margins count") << "margins 1 2\n[detail]\n" << 1 << "one value or four";
        QTest::newRow("font without quotes") << "font Sans 9\n[detail]\n" << 1 << "double quotes";
        QTest::newRow("bad column") << "columns items 20x\n[detail]\n" << 1 << "\"20x\" is not a column";
        QTest::newRow("unknown section") << cols + "[details]\n" << 2 << "[details] is not a section";
        QTest::newRow("section twice") << cols + "[detail]\n[detail]\n" << 3 << "appears twice";
        QTest::newRow("group without column") << cols + "[group header]\n[detail]\n" << 2 << "names one column";
        // Something absent has no line of its own, and the last line of the file, here the third,
        // is named.
        QTest::newRow("no detail") << cols + "[page header]\ntext: x\n" << 3 << "no [detail] section";
        QTest::newRow("unknown line") << cols + "[detail]\ncell: x\n" << 3 << "\"cell\" is not a line";
        QTest::newRow("unknown columns") << cols + "[detail]\nrow other: x\n" << 3 << "no columns are named \"other\"";
        QTest::newRow("too many cells") << cols + "[detail]\nrow items: a | b | c\n" << 3 << "3 cells";
        QTest::newRow("unclosed field") << cols + "[detail]\n\nrow items: {Code\n" << 4 << "no closing";
        QTest::newRow("stray brace") << cols + "[detail]\ntext: a } b\n" << 3 << "without its \"{\"";
        QTest::newRow("bad format") << cols + "[detail]\ntext: {Code:euro}\n" << 3 << "\"euro\" is not a format";
        QTest::newRow("decimals") << cols + "[detail]\ntext: {Code:number(7)}\n" << 3 << "0 to 4";
        QTest::newRow("plural args") << cols + "[report footer]\ntext: {#count:plural(line)}\n[detail]\n" << 3
                                     << "plural takes the word for one and the word for more";
        // Two arguments are there, but the first is empty, and that is refused just like a missing
        // one.
        QTest::newRow("plural empty word") << cols + "[report footer]\ntext: {#count:plural(,lines)}\n[detail]\n" << 3
                                           << "plural takes";
        QTest::newRow("yesno args") << cols + "[detail]\ntext: {CaseQty:yesno(Case)}\n" << 3 << "two texts";
        QTest::newRow("unknown special") << cols + "[detail]\ntext: {#pagecount}\n" << 3 << "{#pagecount} is not";
        QTest::newRow("sum in detail") << cols + "[detail]\ntext: {sum(OnHand)}\n" << 3 << "belongs in a [group footer]";
        QTest::newRow("count in header") << cols + "[page header]\ntext: {#count}\n[detail]\n" << 3 << "{#count}";
        QTest::newRow("bad style") << cols + "[detail]\ntext loud: x\n" << 3 << "\"loud\" is not a style";
        QTest::newRow("rule argument") << cols + "[detail]\nrule wide\n" << 3 << "rule takes";
        QTest::newRow("space without height") << cols + "[detail]\nspace\n" << 3 << "space takes";
        QTest::newRow("not a field") << cols + "[detail]\ntext: {a b}\n" << 3 << "is not a field";
        QTest::newRow("ifany on a rule") << cols + "[detail]\nrule ifany\n" << 3 << "a rule has no fields";
        QTest::newRow("ifall on a space") << cols + "[detail]\nspace 2 ifall\n" << 3 << "a space has no fields";
        QTest::newRow("ifany without fields") << cols + "[detail]\ntext ifany: Tel.\n" << 3 << "ifany leaves";
        // Page number and company name are not columns of the data, so a line with only these
        // gives ifall nothing to go by.
        QTest::newRow("ifall without column field")
            << cols + "[page header]\nrow items ifall: Page {#page} | {#company}\n[detail]\n" << 3 << "has none";
        QTest::newRow("ifany and ifall") << cols + "[detail]\ntext ifany ifall: {Code}\n" << 3 << "not both";
        // Section names are compared without regard to case, so the second spelling is a repeat
        // and its line is the one reported.
        QTest::newRow("continued header twice")
            << cols + "[continued header]\nrule\n[Continued Header]\n[detail]\n" << 4 << "appears twice";
        // The group's column is compared without regard to case as well: A and a are the same
        // group.
        QTest::newRow("group continued twice") << cols + "[group continued A]\n[group continued a]\n[detail]\n" << 3
                                               << "[group continued a] appears twice";
        QTest::newRow("group continued without column") << cols + "[group continued]\n[detail]\n" << 2
                                                        << "[group continued] names one column";
        QTest::newRow("sum in group continued")
            << cols + "[group continued A]\ntext: {sum(OnHand)}\n[detail]\n" << 3 << "belongs in a [group footer]";
        QTest::newRow("count in continued header") << cols + "[continued header]\ntext: {#count}\n[detail]\n" << 3
                                                   << "{#count}";
        // Numbers that are none, and sizes the page has no room for.
        QTest::newRow("margin nan") << "margins nan\n[detail]\n" << 1 << "\"nan\" is not a margin in millimetres.";
        QTest::newRow("margin inf") << "margins 10 inf 10 10\n[detail]\n" << 1 << "\"inf\" is not a margin";
        QTest::newRow("margin 1e308") << "margins 1e308\n[detail]\n" << 1 << "\"1e308\" is not a margin";
        // Twice 200 mm is more than both the 210 and the 297 mm of an A4 page. What is left is
        // given as 0, not as a negative size.
        QTest::newRow("margins beyond the page") << "margins 200\n" + cols + "[detail]\n" << 1
                                                 << "the margins leave 0 by 0 mm of the page";
        // The margins can be judged only once the whole of the settings is known. Upright, A4
        // would leave 190 by 97 mm, which is room enough; the later landscape line makes it 277 by
        // 10. The message still names the line of the margins.
        QTest::newRow("margins beyond a landscape page") << "margins 10 100 10 100\npage landscape\n[detail]\n" << 1
                                                         << "the margins leave 277 by 10 mm";
        // Margins of 105 mm use up the full 210 mm width. They are reported even though the file
        // ends without a section, ahead of the missing detail.
        QTest::newRow("margins with no section") << "# only settings\nmargins 105\n" << 2 << "the margins leave";
        QTest::newRow("font size nan") << "font \"DejaVu Sans\" nan\n[detail]\n" << 1 << "font takes";
        QTest::newRow("font size 1e308") << "font \"DejaVu Sans\" 1e308\n[detail]\n" << 1 << "font takes";
        QTest::newRow("style size inf") << cols + "[detail]\ntext size=inf: x\n" << 3 << "\"size=inf\" is not a font size";
        QTest::newRow("space nan") << cols + "[detail]\nspace nan\n" << 3 << "space takes";
        QTest::newRow("space 1e308") << cols + "[detail]\nspace 1e308\n" << 3 << "space takes";
        // The default margins take 30 of the 297 mm, leaving 267. A space that high could never
        // fit on any page.
        QTest::newRow("space beyond the page") << cols + "[detail]\nspace 500\n" << 3
                                               << "space 500 is taller than the 267 mm";
        // Only the fixed widths are added: 100 and 95 make 195 mm, against the 190 that margins of
        // 10 leave on A4. The star column has no width of its own to count.
        QTest::newRow("columns beyond the page") << "margins 10\ncolumns wide 100< 95< *<\n[detail]\n" << 2
                                                 << "the columns \"wide\" are 195 mm wide, and the margins leave 190 mm";
        QTest::newRow("column of 1e9") << "columns items 1000000000<\n[detail]\n" << 1 << "is not a column";
        // A wrong section name is answered with the full list, so a new kind of section has to be
        // added to this text too.
        QTest::newRow("continued footer") << cols + "[continued footer]\n[detail]\n" << 2
                                          << "The sections are [page header], [page footer], [report header], "
                                             "[report footer], [continued header], [group header column], "
                                             "[group footer column], [group continued column]";
    }
    void reportsMistakesWithTheirLine()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QString, says);
        QString error;
        QVERIFY(!tmpl::parse(text, QStringLiteral("Broken.rpt"), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Broken.rpt, line %1: ").arg(line)), qPrintable(error));
        QVERIFY2(error.contains(says), qPrintable(error));
    }

    // Binary garbage: the message quotes a short, printable piece of it;
    // a file that is no text says so.
    void garbageIsQuotedShortAndPrintable()
    {
        QString garbage;
        for (int i = 0; i < 600; ++i)
            garbage += QChar(i % 3 ? 0x01 + i % 30 : 'A' + i % 26);
        QString error;
        QVERIFY(!tmpl::parse(garbage + "\n[detail]\n", "Junk.rpt", &error));
        // Characters that cannot be printed are quoted as question marks: the first seven are A,
        // two controls, D, two controls and G.
        QVERIFY2(error.startsWith("Junk.rpt, line 1: \"A??D??G"), qPrintable(error));
        QVERIFY2(error.size() < 160, qPrintable(error));
        QVERIFY(std::all_of(error.begin(), error.end(), [](QChar c) { return c.isPrint(); }));

        const QString path = QDir::temp().filePath("tst_reporttemplate-junk.rpt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(Minimal) + "\n\x7f" "ELF\x02\x01\x01\x00\x00\xff\xfe" + QByteArray(400, '\x90'));
        f.close();
        QVERIFY(!tmpl::load(path, &error));
        // Removed before the message is compared, so that a wrong message does not leave the file
        // in the temporary folder.
        QFile::remove(path);
        // The text is refused before it is parsed, hence the full path and no "file, line" opening
        // as in the parser's own messages.
        QCOMPARE(error, QStringLiteral("The report template \"%1\" is not text: line 5 holds bytes that are no "
                                       "characters.").arg(path));
    }

    // ifany and ifall are style words of text and row lines, in any case
    // and place; other lines are printed always.
    void readsWhenALineIsPrinted()
    {
        QString error;
        const auto u = tmpl::parse(QStringLiteral("columns c 20< *<\n"
                                                  "[detail]\n"
                                                  "text ifany: Tel. {SystemInfo.Phone}\n"
                                                  "text bold IFANY right: {A} {B}\n"
                                                  "row c ifall italic: {TaxName} No. | {TaxReg} {#page}\n"
                                                  "row c: Fax {SystemInfo.Facsimile}\n"
                                                  "text ifany ifany: {A}\n"
                                                  "rule\n"),
                                   QStringLiteral("I.rpt"), &error);
        QVERIFY2(u, qPrintable(error));
        using Show = tmpl::Line::Show;
        const QList<tmpl::Line> &lines = u->sections[0].lines;
        QCOMPARE(lines.size(), 6);
        // Worked out line by line: the style words may come in capitals or between others, a
        // repeated ifany is harmless, and a page number may stand in an ifall line as long as a
        // column is there too. A row without either word, and the rule, are printed always.
        const QList<Show> expected{Show::IfAny, Show::IfAny, Show::IfAll, Show::Always, Show::IfAny, Show::Always};
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i].show, expected[i]);
        QVERIFY(lines[1].style.bold);
        QCOMPARE(lines[1].style.align, Qt::AlignRight);
        QVERIFY(lines[2].style.italic);
        QCOMPARE(lines[2].cells.size(), 2);
    }

    // The continued header stands alone; a group's continued heading joins
    // the group of that column, whichever of its sections comes first, and
    // groups still nest in the order they are first named.
    void readsContinuedSections()
    {
        QString error;
        // Not const, unlike most of the parsed templates here, because bind() writes the column
        // numbers into it further down.
        auto t = tmpl::parse(QStringLiteral("columns c 20< *<\n"
                                                  "[page header]\n"
                                                  "text: {#company}\n"
                                                  "[Continued Header]\n"
                                                  "rule\n"
                                                  "row c bold: Code | Description\n"
                                                  "[group continued Categories.Description]\n"
                                                  "text bold: {Categories.Description} (continued)\n"
                                                  "[group header Products.Category]\n"
                                                  "text: {Products.Category}\n"
                                                  "[group header categories.description]\n"
                                                  "text: {Categories.Description}\n"
                                                  "[detail]\n"
                                                  "row c: {Code} | {Products.Description}\n"),
                                   QStringLiteral("C.rpt"), &error);
        QVERIFY2(t, qPrintable(error));
        using SK = tmpl::Section::Kind;
        const int continued = t->section(SK::ContinuedHeader);
        // The sections are numbered as written: page header 0, continued header 1, group continued
        // 2, the category header 3, the description header 4 and the detail 5.
        QCOMPARE(continued, 1);
        QCOMPARE(t->sections[continued].lines.size(), 2);
        QCOMPARE(t->sections[continued].lines[1].kind, tmpl::Line::Kind::Row);
        QCOMPARE(t->groups.size(), 2);
        const tmpl::Group &outer = t->groups[0];
        // The group keeps the spelling that named it first, though its header is written in small
        // letters.
        QCOMPARE(outer.field, QStringLiteral("Categories.Description"));
        QCOMPARE(outer.continued, 2);
        // The description group is the outer one because its continued heading comes first, even
        // though its header stands after the category's. An index of -1 means the group has no
        // such section.
        QCOMPARE(outer.header, 4);
        QCOMPARE(outer.footer, -1);
        QCOMPARE(t->sections[outer.continued].kind, SK::GroupContinued);
        QCOMPARE(t->sections[outer.continued].group, 0);
        QCOMPARE(t->sections[outer.continued].lines[0].cells[0].pieces[1].literal, QStringLiteral(" (continued)"));
        // The inner group has the earlier header, which shows that nesting does not follow the
        // order of the headers.
        QCOMPARE(t->groups[1].header, 3);
        QCOMPARE(t->groups[1].continued, -1);

        // Without the sections a template reads as it always did.
        const auto plain = tmpl::parse(QString::fromLatin1(Minimal) + "[group header Categories.Description]\ntext: x\n",
                                       QStringLiteral("P.rpt"), &error);
        QVERIFY2(plain, qPrintable(error));
        QCOMPARE(plain->section(SK::ContinuedHeader), -1);
        QCOMPARE(plain->section(SK::GroupContinued), -1);
        QCOMPARE(plain->groups[0].continued, -1);
        // Fields in a continued heading are bound like those anywhere else. Products.Category is
        // needed for this, and only the longer column list has it.
        QVERIFY2(tmpl::bind(*t, twoDescriptionsAndCategory(), &error), qPrintable(error));
        QCOMPARE(t->sections[outer.continued].lines[0].cells[0].pieces[0].field->column, 1);
    }

    void bindingResolvesNamesOrSaysWhichIsWrong_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("column");  // -1: an error is expected
        QTest::addColumn<QString>("says");
        // A full name is matched in any case. A bare name will do only when one column ends in it:
        // Code has a single match, Description has two and is refused with both of them listed.
        QTest::newRow("full name") << "Products.Description" << 2 << "";
        QTest::newRow("any case") << "products.DESCRIPTION" << 2 << "";
        QTest::newRow("unique bare name") << "Code" << 0 << "";
        QTest::newRow("computed column") << "LineTotal" << 3 << "";
        QTest::newRow("ambiguous bare name") << "Description" << -1
                                             << "could be any of Categories.Description, Products.Description";
        QTest::newRow("no such column") << "Products.Colour" << -1 << "no column of this report is named \"Products.Colour\"";
        QTest::newRow("bare unknown") << "Price" << -1 << "Its columns are: Products.Code";
    }
    void bindingResolvesNamesOrSaysWhichIsWrong()
    {
        QFETCH(QString, field);
        QFETCH(int, column);
        QFETCH(QString, says);
        QString error;
        auto t = tmpl::parse(QStringLiteral("columns c *<\n[detail]\n\nrow c: x {%1}\n").arg(field), "T.rpt", &error);
        QVERIFY2(t, qPrintable(error));
        const bool bound = tmpl::bind(*t, twoDescriptions(), &error);
        // The table's -1 stands for a binding that must fail; any other number must bind.
        QCOMPARE(bound, column >= 0);
        if (bound) {
            QCOMPARE(t->sections[0].lines[0].cells[0].pieces[1].field->column, column);
        } else {
            QVERIFY2(error.startsWith(QStringLiteral("T.rpt, line 4: ")), qPrintable(error));
            QVERIFY2(error.contains(says), qPrintable(error));
        }
    }

    void groupColumnMustExist()
    {
        QString error;
        auto t = tmpl::parse(QString::fromLatin1(Minimal) + "[group header Categories.Name]\n", "G.rpt", &error);
        QVERIFY2(t, qPrintable(error));
        // The column a group goes by is checked for itself. No line prints it here, and the error
        // still names the line of the group's header.
        QVERIFY(!tmpl::bind(*t, twoDescriptions(), &error));
        QVERIFY2(error.startsWith(QStringLiteral("G.rpt, line 4: no column")), qPrintable(error));
    }

    void formatsValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("money from text") << QVariant("1234.5") << "money" << "1,234.50";
        // Halves go away from zero: 0.125 gives 0.13, where rounding to the even digit would give
        // 0.12.
        QTest::newRow("money half away from zero") << QVariant("0.125") << "money" << "0.13";
        QTest::newRow("money negative") << QVariant(-19.99) << "money" << "-19.99";
        QTest::newRow("quantity") << QVariant(12345) << "quantity" << "12,345";
        QTest::newRow("number trims") << QVariant(12.5) << "number" << "12.5";
        QTest::newRow("number whole") << QVariant(10.0) << "number" << "10";
        QTest::newRow("number fixed") << QVariant(2.0) << "number(2)" << "2.00";
        // Dates may arrive as ISO text as well as date values, and both take the same patterns.
        QTest::newRow("iso date text") << QVariant("2026-03-04") << "date(yyyy-MM-dd)" << "2026-03-04";
        QTest::newRow("date value") << QVariant(QDate(2026, 3, 4)) << "date(d MMMM yyyy)" << "4 March 2026";
        // The short date of this locale is widened to a year of four digits.
        QTest::newRow("short date, four-digit year") << QVariant(QDate(2026, 3, 4)) << "date" << "3/4/2026";
        QTest::newRow("yes") << QVariant(1) << "yesno(Case,Single)" << "Case";
        QTest::newRow("no") << QVariant(0) << "yesno(Case,Single)" << "Single";
        // The text "0" means no, although it is not an empty text.
        QTest::newRow("no as text") << QVariant("0") << "yesno(Case,Single)" << "Single";
        QTest::newRow("invoice") << QVariant(1) << "type" << "Invoice";
        QTest::newRow("credit note") << QVariant(-1) << "type" << "Credit Note";
        QTest::newRow("order") << QVariant(0) << "type" << "Purchase Order";
        // A missing value prints nothing; turned into a number first, it would show as 0.00.
        QTest::newRow("null is blank") << QVariant() << "money" << "";
    }
    void formatsValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QString error;
        auto t = tmpl::parse(QStringLiteral("[detail]\ntext: {X:%1}\n").arg(format), "F.rpt", &error);
        QVERIFY2(t, qPrintable(error));
        // No binding is needed, since the format is known from the template alone and X is never
        // looked up.
        const tmpl::Format f = t->sections[0].lines[0].cells[0].pieces[0].field->format;
        // A fixed locale keeps the separators and the date order the same whatever the machine is
        // set to.
        QCOMPARE(formatReportValue(value, f, QLocale(QLocale::English, QLocale::UnitedStates)), text);
    }

    // The printed figures of a document: each line's total, then the
    // document's net, discount, total and contained tax on every row.
    void documentFigures_data()
    {
        QTest::addColumn<QList<QVariantList>>("lines"); // quantity, price, discount
        QTest::addColumn<QVariant>("documentDiscount");
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<QStringList>("lineTotals");
        QTest::addColumn<QStringList>("document"); // net, discount, total, tax
        // Three at 120 make 360, less 10 % is 324. The document's 5 % takes off 16.20 and leaves
        // 307.80. Prices contain the tax, so it is 307.80 times 14 / 114, which is 37.80.
        QTest::newRow("3 cases at 120 less 10 %, 5 % off, 14 % tax")
            << QList<QVariantList>{{3, "120.0000", 10.0}} << QVariant(5.0) << QVariant(14.0) << QStringList{"324.0000"}
            << QStringList{"324.0000", "16.2000", "307.8000", "37.8000"};
        // A line of 1 contains 14 / 114, or 0.1228 to four places, and three of them make 0.3684.
        QTest::newRow("each line's tax rounded on its own")
            << QList<QVariantList>{{1, "1", 0}, {1, "1", 0}, {1, "1", 0}} << QVariant(0.0) << QVariant(14.0)
            << QStringList{"1.0000", "1.0000", "1.0000"} << QStringList{"3.0000", "0.0000", "3.0000", "0.3684"};
        // Empty discounts count as none. Two at 19.99 make 39.98, and 39.98 times 15 / 115 is
        // 5.2148.
        QTest::newRow("credit of a fraction, empty discounts")
            << QList<QVariantList>{{2, 19.99, QVariant()}} << QVariant() << QVariant(15.0) << QStringList{"39.9800"}
            << QStringList{"39.9800", "0.0000", "39.9800", "5.2148"};
    }
    void documentFigures()
    {
        QFETCH(QList<QVariantList>, lines);
        QFETCH(QVariant, documentDiscount);
        QFETCH(QVariant, rate);
        QFETCH(QStringList, lineTotals);
        QFETCH(QStringList, document);
        ReportData d;
        d.columns = {"TRXItems.Quantity", "TRXItems.Price", "TRXItems.Discount", "Transactions.TrxDiscount",
                     "Transactions.TrxVat"};
        for (const QVariantList &l : lines)
            d.rows << (QVariantList(l) << documentDiscount << rate);
        addDocumentFigures(d);
        const QStringList added = {"LineTotal", "DocumentNet", "DocumentDiscount", "DocumentTotal", "DocumentTax",
                                   "DocumentTaxRate"};
        // The figures are added behind the five columns given, and code that goes by position
        // relies on their order.
        QCOMPARE(d.columns.mid(5), added);
        for (int i = 0; i < d.rows.size(); ++i) {
            QCOMPARE(d.rows[i][d.column("LineTotal")].toString(), lineTotals[i]);
            QStringList doc;
            // Position 5 is the line's own total, so 6 to 9 are net, discount, total and tax. They
            // are the same on each row of the document.
            for (int c = 6; c < 10; ++c)
                doc << d.rows[i][c].toString();
            QCOMPARE(doc, document);
        }
    }

    // A processed document keeps the rate it was saved with; one not yet
    // processed is worked out at the company's rate now, as the
    // transaction window shows it.
    void documentTaxRate_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("tax");
        // The price of 115 contains the tax: at 15 % that is 115 times 15 / 115, exactly 15.
        QTest::newRow("not processed: the rate now") << QVariant(0) << "15" << "15.0000";
        // At the saved 10 % it is 115 times 10 / 110, or 10.4545.
        QTest::newRow("processed: the rate saved") << QVariant(1) << "10" << "10.4545";
    }
    void documentTaxRate()
    {
        QFETCH(QVariant, status);
        QFETCH(QString, rate);
        QFETCH(QString, tax);
        ReportData d;
        d.columns = {"TRXItems.Quantity", "TRXItems.Price", "TRXItems.Discount", "Transactions.TrxDiscount",
                     "Transactions.TrxVat", "Transactions.TRXSTATUS", "SystemInfo.TaxRate"};
        // The saved rate is 10 and the company's 15. They differ so that the result shows which of
        // the two was used.
        d.rows << QVariantList{1, "115", 0, 0, 10.0, status, 15.0};
        addDocumentFigures(d);
        QCOMPARE(d.rows[0][d.column("DocumentTaxRate")].toString(), rate);
        QCOMPARE(d.rows[0][d.column("DocumentTax")].toString(), tax);
    }

    void typeAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("type");
        // One letter in either case gives the number that the type format prints as a word: 1 an
        // invoice, -1 a credit note, 0 a purchase order.
        QTest::newRow("I") << "I" << "1";
        QTest::newRow("c lower case") << "c" << "-1";
        QTest::newRow("o") << "o" << "0";
        QTest::newRow("X") << "X" << "";
        QTest::newRow("empty") << "" << "";
        // Only the single letter is taken; a whole word is refused even if it begins with the
        // right one.
        QTest::newRow("word") << "Invoice" << "";
    }
    void typeAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, type);
        QCOMPARE(ReportPrompts::typeFromAnswer(answer), type);
    }

    void numberAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("number");
        QTest::newRow("whole") << "42" << true << 42;
        QTest::newRow("blanks") << " 7 " << true << 7;
        // A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. This is not the
        // rounding of money, where halves go away from zero.
        QTest::newRow("half to even, down") << "2.5" << true << 2;
        QTest::newRow("half to even, up") << "3.5" << true << 4;
        QTest::newRow("fraction") << "6.7" << true << 7;
        // Zero is a proper answer and has to be told apart from none at all, which is why the
        // result is an optional.
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        // Digits alone are not enough: the largest int is 2147483647, and a greater number must be
        // refused rather than wrapped round.
        QTest::newRow("too large") << "3000000000" << false << 0;
    }
    void numberAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, valid);
        QFETCH(int, number);
        QString error;
        const auto n = ReportPrompts::numberFromAnswer(answer, &error);
        QCOMPARE(n.has_value(), valid);
        // For a refused answer the number in the table means nothing; what counts is that a reason
        // was given.
        if (valid)
            QCOMPARE(*n, number);
        else
            QVERIFY(!error.isEmpty());
    }

    // The help book's example is a template that reads and binds to the
    // inventory report's columns as printed.
    void helpExampleIsAWorkingTemplate()
    {
        QFile page(QStringLiteral(MERCANTA_SOURCE_DIR "/resources/Help/report-templates.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        // The example is the first preformatted block that begins with a template comment. Another
        // such block placed before it in the page would be tested instead.
        const qsizetype start = html.indexOf(QStringLiteral("<pre>#"));
        QVERIFY(start >= 0);
        const qsizetype end = html.indexOf(QStringLiteral("</pre>"), start);
        // The five characters of the opening tag are skipped and the comment sign after them is
        // kept.
        QString example = html.mid(start + 5, end - start - 5);
        // The ampersand is put back last. Done first, a page text of &amp;lt; would turn into &lt;
        // and then wrongly into a plain bracket.
        example.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        QString error;
        std::optional<tmpl::Template> t = tmpl::parse(example, QStringLiteral("Example.rpt"), &error);
        QVERIFY2(t, qPrintable(error));
        ReportData data;
        // The names are taken from the report's own SQL, so no database has to be open, and a
        // column renamed there makes the help example fail here.
        data.columns = ReportSql::selectedColumns(
            ReportSql::forReport(ReportDef::Id::Inventory, ReportSql::Arguments()).text);
        // An exact count shows that the whole select list was understood before the template is
        // bound to it.
        QCOMPARE(data.columns.size(), 13);
        QVERIFY2(tmpl::bind(*t, data, &error), qPrintable(error));
        QCOMPARE(t->groups.size(), 1);
    }

    void defaultPeriodIsThisMonthSoFar()
    {
        // The period runs from the first of the month to the day given, not to the month's end. On
        // the first itself both ends are the same day.
        QCOMPARE(ReportPrompts::defaultPeriod(QDate(2026, 2, 17)), std::pair(QDate(2026, 2, 1), QDate(2026, 2, 17)));
        QCOMPARE(ReportPrompts::defaultPeriod(QDate(2026, 3, 1)), std::pair(QDate(2026, 3, 1), QDate(2026, 3, 1)));
    }
};

// Nothing here opens a window, so a plain core application is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(tst_ReportTemplate)
#include "tst_reporttemplate.moc"
