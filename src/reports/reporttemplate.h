#pragma once

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace mercanta {

struct ReportData;

// A report template: plain text that says how the rows of a report are
// laid out on the page. The format is described in the help book
// ("Report templates").
namespace tmpl {

struct Format {
    enum class Kind { Default, Text, Money, Quantity, Number, Date, YesNo, TransactionType };
    Kind kind = Kind::Default;
    int decimals = -1;   // Number: fixed decimals; -1 as many as needed, up to four
    QString pattern;     // Date: a date pattern; empty for the user's short date
    QString yes, no;     // YesNo
    QString one, many;   // Quantity written plural(one,many): the word after the number
};

struct Field {
    enum class Kind { Column, Sum, Count, Page, Pages, From, To, Printed, Report, Company };
    Kind kind = Kind::Column;
    QString name;    // Column and Sum: the column as written
    int column = -1; // resolved by bind()
    Format format;
};

// Literal text and fields, in order.
struct Text {
    struct Piece {
        QString literal;
        std::optional<Field> field;
    };
    QList<Piece> pieces;
};

struct Style {
    bool bold = false;
    bool italic = false;
    double size = 0; // points; 0 is the template's font size
    Qt::Alignment align = Qt::AlignLeft;
};

struct Column {
    double mm = 0;    // fixed width in millimetres, or
    double share = 0; // a share of what the fixed columns leave
    Qt::Alignment align = Qt::AlignLeft;
};

struct ColumnSet {
    QString name;
    QList<Column> columns;
    int lineNumber = 0;
};

struct Line {
    enum class Kind { Text, Row, Rule, Space };
    // Whether the column fields of a text or row line let it be printed:
    // IfAny ("ifany") when at least one has a value, IfAll ("ifall") only
    // when every one has; a field blank after formatting has none.
    enum class Show { Always, IfAny, IfAll };
    Kind kind = Kind::Text;
    int lineNumber = 0;
    Style style;
    Show show = Show::Always;
    int columnSet = -1;  // Row
    QList<Text> cells;   // Text: one; Row: one per column, at most
    double mm = 0;       // Space: the height; Rule: the pen width
};

struct Section {
    // ContinuedHeader: on every page but the first, under the page header.
    // GroupContinued: at the top of a page that a group's run goes on onto.
    enum class Kind {
        PageHeader, PageFooter, ReportHeader, ReportFooter, ContinuedHeader,
        GroupHeader, GroupFooter, GroupContinued, Detail, NoRows
    };
    Kind kind = Kind::Detail;
    int group = -1; // GroupHeader, GroupFooter, GroupContinued
    int lineNumber = 0;
    QList<Line> lines;
};

struct Group {
    QString field;
    int column = -1; // resolved by bind()
    int lineNumber = 0;
    int header = -1; // section index, or -1
    int footer = -1;
    int continued = -1;
};

struct Template {
    QString fileName; // as named in messages
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginLeft = 15, marginTop = 15, marginRight = 15, marginBottom = 15; // mm
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;
    QList<ColumnSet> columnSets;
    QList<Section> sections;
    QList<Group> groups; // outermost first

    int section(Section::Kind kind) const; // -1 when absent
};

// Reads a template's text; on a mistake the error names the file, the
// line and what is wrong.
std::optional<Template> parse(const QString &text, const QString &fileName, QString *error);
std::optional<Template> load(const QString &path, QString *error);

// Resolves every field and group against the report's columns; a name
// that no column carries, or that several share, is an error naming the
// line.
bool bind(Template &t, const ReportData &data, QString *error);

} // namespace tmpl
} // namespace mercanta
