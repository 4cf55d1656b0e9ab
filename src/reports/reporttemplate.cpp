/*
 * Reads a report template, a text of one instruction per line, into a Template and ties its fields
 * to the columns of a report. load checks that the file is text and passes it to parse, whose
 * Parser goes through the lines once: settings first, then sections. The first error ends the
 * reading, with a message that names the file and the line. bind comes later, when the columns are
 * known, and fills in the column indexes the parser leaves open.
 */
#include "reports/reporttemplate.h"

#include "reports/reportdata.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringDecoder>

namespace mercanta::tmpl {

namespace {

using SK = Section::Kind;

// Builds the template in m_t while m_line and m_current say where the reading stands. The methods
// that read a part return false once fail has written the message, so a caller only passes the
// false on. The state is not reset, so one Parser serves one run.
class Parser
{
public:
    Parser(const QString &fileName, QString *error) : m_error(error) { m_t.fileName = fileName; }

    std::optional<Template> run(const QString &text);

private:
    // The message takes its line from m_line, so a check that blames an earlier line must set
    // m_line first and put it back afterwards, as pageLeavesRoom does.
    bool fail(const QString &what)
    {
        *m_error = QStringLiteral("%1, line %2: %3").arg(m_t.fileName).arg(m_line).arg(what);
        return false;
    }
    bool setting(const QString &line);
    bool pageLeavesRoom();
    QSizeF printable() const;
    bool sectionHeading(const QString &line);
    bool sectionLine(const QString &line);
    bool columns(const QStringList &words);
    bool style(const QStringList &words, Line *l, bool allowAlign);
    bool text(const QString &source, Text *out);
    bool field(const QString &inside, Field *out);
    bool format(const QString &written, Format *out);
    int group(const QString &field);

    Template m_t;
    QString *m_error;
    // Counts from 1, as run raises it before it looks at a line; blank lines and comments count
    // too, so the number matches what an editor shows.
    int m_line = 0;
    int m_current = -1; // section being read
    // Where the margins in force were set, kept because they are checked only after the settings
    // have been read.
    int m_marginsLine = 0;
};

// Runs of white space count as one break and give no empty parts. A blank text gives an empty
// list, so a caller that may pass one must not take the first word unasked.
QStringList words(const QString &s)
{
    return s.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// A size of the page: "nan", "inf" and 1e308 read as numbers, and none is one.
bool number(const QString &s, double *out, double most)
{
    // The target is written only on success, so callers may look at it only after a true result. 0
    // passes: a caller that needs more than that, such as a font size, tests it itself.
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || v > most)
        return false;
    *out = v;
    return true;
}

// Also the limit for a column's share, which has no unit. The message in columns writes the figure
// out, so both change together.
constexpr double MostMillimetres = 1000;
// The messages for the font setting and for size= write this limit out, so they change with it.
constexpr double MostPoints = 144;
// What the margins leave of the page at the least, across and down.
constexpr double LeastPrintable = 20;

// A piece of the template quoted in a message: a line of binary garbage
// would otherwise fill the message box with unreadable bytes.
QString shown(const QString &text)
{
    constexpr int Most = 40;
    QString out;
    for (const QChar c : text) {
        // Tested before a character is added, so a text of exactly 40 characters stays whole and
        // the ellipsis appears only when a 41st follows.
        if (out.size() == Most) {
            out += QChar(0x2026);
            break;
        }
        out += c.isPrint() && c != QChar::ReplacementCharacter ? c : QLatin1Char('?');
    }
    return out;
}

std::optional<Template> Parser::run(const QString &source)
{
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        ++m_line;
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // "#" begins a comment only at the start of a line, so {#page} further along is not
        // affected.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // The first heading ends the settings: the page is checked there once, while m_current is
        // still -1. From then on other lines are read as content of the current section, so a
        // "margins" after a heading is refused as an unknown line.
        bool ok;
        if (trimmed.startsWith(QLatin1Char('[')))
            ok = (m_current >= 0 || pageLeavesRoom()) && sectionHeading(trimmed);
        else if (m_current < 0)
            ok = setting(trimmed);
        else
            ok = sectionLine(trimmed);
        if (!ok)
            return std::nullopt;
    }
    // Without any heading the check above has not run, so it runs here and a page without room is
    // reported before the missing section.
    if (m_current < 0 && !pageLeavesRoom())
        return std::nullopt;
    if (m_t.section(SK::Detail) < 0) {
        m_line = int(lines.size()) - (source.endsWith(QLatin1Char('\n')) ? 1 : 0);
        fail(QStringLiteral("the template has no [detail] section."));
        return std::nullopt;
    }
    return m_t;
}

bool Parser::setting(const QString &line)
{
    // run skips blank lines, so there is at least one word. A later page, margins or font setting
    // replaces the earlier one, while the name of a column set may be used only once.
    const QStringList w = words(line);
    const QString key = w[0].toLower();
    if (key == QLatin1String("page")) {
        // Size and orientation may come in either order or alone; what the line does not mention
        // keeps its value.
        for (int i = 1; i < w.size(); ++i) {
            const QString v = w[i].toLower();
            if (v == QLatin1String("portrait"))
                m_t.orientation = QPageLayout::Portrait;
            else if (v == QLatin1String("landscape"))
                m_t.orientation = QPageLayout::Landscape;
            else if (v == QLatin1String("a4"))
                m_t.pageSize = QPageSize::A4;
            else if (v == QLatin1String("a5"))
                m_t.pageSize = QPageSize::A5;
            else if (v == QLatin1String("letter"))
                m_t.pageSize = QPageSize::Letter;
            else if (v == QLatin1String("legal"))
                m_t.pageSize = QPageSize::Legal;
            else
                return fail(QStringLiteral("\"%1\" is not a paper size (A4, A5, Letter, Legal) or orientation "
                                           "(portrait, landscape).").arg(shown(w[i])));
        }
        return true;
    }
    if (key == QLatin1String("margins")) {
        QList<double> v;
        for (int i = 1; i < w.size(); ++i) {
            double d;
            if (!number(w[i], &d, MostMillimetres))
                return fail(QStringLiteral("\"%1\" is not a margin in millimetres.").arg(shown(w[i])));
            v << d;
        }
        // One value stands for all four sides: "margins 15" becomes 15, 15, 15, 15. Two or three
        // values fall to the error below.
        if (v.size() == 1)
            v = {v[0], v[0], v[0], v[0]};
        if (v.size() != 4)
            return fail(QStringLiteral("margins takes one value or four (left top right bottom)."));
        m_t.marginLeft = v[0];
        m_t.marginTop = v[1];
        m_t.marginRight = v[2];
        m_t.marginBottom = v[3];
        m_marginsLine = m_line;
        return true;
    }
    if (key == QLatin1String("font")) {
        // Matched against the whole line rather than its words, since a family in quotes may
        // contain spaces: font "DejaVu Sans" 9 gives the family DejaVu Sans and the size 9.
        static const QRegularExpression re(QStringLiteral("^font\\s+\"([^\"]+)\"\\s+(\\S+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = re.match(line);
        double size;
        if (!m.hasMatch() || !number(m.captured(2), &size, MostPoints) || size <= 0)
            return fail(QStringLiteral("font takes a family in double quotes and a size in points (above 0, up "
                                       "to 144), as in: font \"DejaVu Sans\" 9"));
        m_t.fontFamily = m.captured(1);
        m_t.fontSize = size;
        return true;
    }
    if (key == QLatin1String("columns"))
        return columns(w);
    return fail(QStringLiteral("\"%1\" is not a setting (page, margins, font, columns) and no section has begun.")
                    .arg(shown(w[0])));
}

bool Parser::columns(const QStringList &w)
{
    // The list still begins with the word "columns", so the name is the second word and the
    // columns start at the third.
    if (w.size() < 3)
        return fail(QStringLiteral("columns takes a name and at least one column, as in: columns items 20< *< 25>"));
    ColumnSet set;
    set.name = w[1];
    set.lineNumber = m_line;
    for (const ColumnSet &c : m_t.columnSets) {
        if (c.name.compare(set.name, Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("the columns \"%1\" are defined twice.").arg(shown(set.name)));
    }
    // All three parts are optional in the pattern, so the test in the loop also asks for a number
    // or a star; "<" alone is refused. "25>" is 25 mm aligned right, "*<" a share of 1 aligned
    // left, and "2*" a share of 2, left for want of a mark.
    static const QRegularExpression re(QStringLiteral("^(\\d+(?:\\.\\d+)?)?(\\*)?([<>^])?$"));
    for (int i = 2; i < w.size(); ++i) {
        const QRegularExpressionMatch m = re.match(w[i]);
        if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
            return fail(QStringLiteral("\"%1\" is not a column: a width in millimetres or a share with *, then "
                                       "< (left), > (right) or ^ (centre).").arg(shown(w[i])));
        Column c;
        if (!m.captured(2).isEmpty())
            c.share = m.captured(1).isEmpty() ? 1 : m.captured(1).toDouble();
        else
            c.mm = m.captured(1).toDouble();
        if (c.share > MostMillimetres || c.mm > MostMillimetres)
            return fail(QStringLiteral("\"%1\" is not a column: a width or share is at most 1000.").arg(shown(w[i])));
        const QString a = m.captured(3);
        c.align = a == QLatin1String(">") ? Qt::AlignRight : a == QLatin1String("^") ? Qt::AlignHCenter : Qt::AlignLeft;
        set.columns << c;
    }
    m_t.columnSets << set;
    return true;
}

// The paper less its margins, in millimetres. A4 upright with margins of 15 leaves 180 by 267.
// Margins wider than the paper give a negative size, which pageLeavesRoom refuses.
QSizeF Parser::printable() const
{
    QSizeF page = QPageSize(m_t.pageSize).size(QPageSize::Millimeter);
    if (m_t.orientation == QPageLayout::Landscape)
        page.transpose();
    return {page.width() - m_t.marginLeft - m_t.marginRight, page.height() - m_t.marginTop - m_t.marginBottom};
}

// The settings are all read once the first section begins: the margins
// must leave room on the paper, and the fixed columns fit between them.
bool Parser::pageLeavesRoom()
{
    const QSizeF room = printable();
    if (room.width() < LeastPrintable || room.height() < LeastPrintable) {
        // The check runs at the first heading or at the end of the text, but the message should
        // point at the margins setting, so m_line is lent to it and then restored.
        const int at = m_line;
        m_line = m_marginsLine;
        fail(QStringLiteral("the margins leave %1 by %2 mm of the page; at least %3 mm are needed across and down.")
                 .arg(qMax(0.0, room.width())).arg(qMax(0.0, room.height())).arg(LeastPrintable));
        m_line = at;
        return false;
    }
    for (const ColumnSet &set : m_t.columnSets) {
        // Only widths in millimetres are added up, since a share asks for no fixed width. A sum
        // that exactly fills the room passes.
        double fixed = 0;
        for (const Column &c : set.columns)
            fixed += c.mm;
        if (fixed > room.width()) {
            const int at = m_line;
            m_line = set.lineNumber;
            fail(QStringLiteral("the columns \"%1\" are %2 mm wide, and the margins leave %3 mm across the page.")
                     .arg(shown(set.name)).arg(fixed).arg(room.width()));
            m_line = at;
            return false;
        }
    }
    return true;
}

// Gives the index of the group for a column and adds the group at its first mention. The header,
// footer and continued sections of one column thus share an entry, whatever the case of the
// letters, and the groups stand in the order in which they are first named. The line kept is that
// of the first heading, which bind uses in its message.
int Parser::group(const QString &field)
{
    for (int i = 0; i < m_t.groups.size(); ++i) {
        if (m_t.groups[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    Group g;
    g.field = field;
    g.lineNumber = m_line;
    m_t.groups << g;
    return int(m_t.groups.size()) - 1;
}

bool Parser::sectionHeading(const QString &line)
{
    if (!line.endsWith(QLatin1Char(']')))
        return fail(QStringLiteral("a section heading ends with \"]\"."));
    // The first two words decide whether this is a group heading, whose third word is the column:
    // [Group Header Products.Code] gives "group header" and Products.Code.
    const QStringList w = words(line.mid(1, line.size() - 2));
    const QString name = w.mid(0, 2).join(QLatin1Char(' ')).toLower();
    Section s;
    s.lineNumber = m_line;
    static const QList<std::pair<QString, SK>> groupKinds = {{QStringLiteral("group header"), SK::GroupHeader},
                                                             {QStringLiteral("group footer"), SK::GroupFooter},
                                                             {QStringLiteral("group continued"), SK::GroupContinued}};
    const auto groupKind = std::find_if(groupKinds.begin(), groupKinds.end(), [&](const auto &k) { return k.first == name; });
    if (groupKind != groupKinds.end()) {
        if (w.size() != 3)
            return fail(QStringLiteral("[%1] names one column, as in: [%1 Categories.Description]").arg(name));
        s.kind = groupKind->second;
        s.group = group(w[2]);
        Group &g = m_t.groups[s.group];
        // Refers to the place in the group that holds the index of this kind of section, so one
        // group has at most one section of each kind.
        int &slot = s.kind == SK::GroupHeader ? g.header : s.kind == SK::GroupFooter ? g.footer : g.continued;
        if (slot >= 0)
            return fail(QStringLiteral("the section [%1 %2] appears twice.").arg(name, shown(w[2])));
        // This is the index the section gets when it is appended below; nothing else may be
        // appended in between.
        slot = int(m_t.sections.size());
    } else {
        // Other headings are compared with all their words, so "[detail x]" is refused rather than
        // read as [detail].
        const QString all = w.join(QLatin1Char(' ')).toLower();
        static const QList<std::pair<QString, SK>> kinds = {
            {QStringLiteral("page header"), SK::PageHeader},     {QStringLiteral("page footer"), SK::PageFooter},
            {QStringLiteral("report header"), SK::ReportHeader}, {QStringLiteral("report footer"), SK::ReportFooter},
            {QStringLiteral("continued header"), SK::ContinuedHeader},
            {QStringLiteral("detail"), SK::Detail},              {QStringLiteral("no rows"), SK::NoRows}};
        bool known = false;
        for (const auto &k : kinds) {
            if (k.first == all) {
                s.kind = k.second;
                known = true;
            }
        }
        if (!known)
            return fail(QStringLiteral("[%1] is not a section. The sections are [page header], [page footer], "
                                       "[report header], [report footer], [continued header], "
                                       "[group header column], [group footer column], [group continued column], "
                                       "[detail] and [no rows].")
                            .arg(shown(w.join(QLatin1Char(' ')))));
        // Only the kinds without a column are limited to one in the template; a group kind may
        // appear once for each column, which the slot above sees to.
        if (m_t.section(s.kind) >= 0)
            return fail(QStringLiteral("the section [%1] appears twice.").arg(all));
    }
    m_t.sections << s;
    // The lines that follow go to this section until the next heading.
    m_current = int(m_t.sections.size()) - 1;
    return true;
}

bool isShowWord(const QString &word)
{
    return word.compare(QLatin1String("ifany"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("ifall"), Qt::CaseInsensitive) == 0;
}

// Looks for plain columns only: a sum or a special field such as {#page} does not count, so a line
// with nothing else cannot carry ifany or ifall.
bool hasColumnField(const Line &l)
{
    for (const Text &cell : l.cells) {
        for (const Text::Piece &p : cell.pieces) {
            if (p.field && p.field->kind == Field::Kind::Column)
                return true;
        }
    }
    return false;
}

// Reads the words between the kind of a line and its colon. Row lines pass allowAlign as false
// because their columns carry the alignment; "left" then falls through to the message about
// unknown styles.
bool Parser::style(const QStringList &w, Line *l, bool allowAlign)
{
    Style *s = &l->style;
    for (const QString &word : w) {
        const QString v = word.toLower();
        if (isShowWord(v)) {
            const Line::Show show = v == QLatin1String("ifany") ? Line::Show::IfAny : Line::Show::IfAll;
            // The same word twice is accepted; only a mix of the two is refused.
            if (l->show != Line::Show::Always && l->show != show)
                return fail(QStringLiteral("a line is either \"ifany\" or \"ifall\", not both."));
            l->show = show;
        } else if (v == QLatin1String("bold"))
            s->bold = true;
        else if (v == QLatin1String("italic"))
            s->italic = true;
        else if (allowAlign && v == QLatin1String("left"))
            s->align = Qt::AlignLeft;
        else if (allowAlign && v == QLatin1String("right"))
            s->align = Qt::AlignRight;
        else if (allowAlign && (v == QLatin1String("centre") || v == QLatin1String("center")))
            s->align = Qt::AlignHCenter;
        else if (v.startsWith(QLatin1String("size="))) {
            // "size=" is five characters long, so "size=9.5" leaves "9.5" to be read. number lets
            // 0 through, hence the second test.
            if (!number(v.mid(5), &s->size, MostPoints) || s->size <= 0)
                return fail(QStringLiteral("\"%1\" is not a font size in points (above 0, up to 144).").arg(shown(word)));
        } else
            return fail(QStringLiteral("\"%1\" is not a style: bold, italic, size=N%2, ifany, ifall.")
                            .arg(shown(word), allowAlign ? QStringLiteral(", left, centre, right") : QString()));
    }
    return true;
}

// Reads one line of the current section and appends it once it has passed all its checks. What
// stands before the colon gives the kind and the style; what follows is the content, which text
// splits into pieces.
bool Parser::sectionLine(const QString &line)
{
    Line l;
    l.lineNumber = m_line;
    // The first colon ends the head, so later ones, as in {Price:money}, stay in the content.
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    const QStringList head = words(colon < 0 ? line : line.left(colon));
    const QString kind = head.value(0).toLower();
    const QString body = colon < 0 ? QString() : line.mid(colon + 1).trimmed();
    // The kind is tested first for a reason: a line that begins with a colon has no head words,
    // and begin() + 1 would then run past the end of the list.
    if ((kind == QLatin1String("rule") || kind == QLatin1String("space"))
        && std::any_of(head.begin() + 1, head.end(), isShowWord))
        return fail(QStringLiteral("ifany and ifall belong to text and row lines, whose fields decide whether "
                                   "they are printed; a %1 has no fields.").arg(kind));
    if (kind == QLatin1String("rule")) {
        l.kind = Line::Kind::Rule;
        // Thickness in millimetres when the line says nothing or "thin"; "thick" raises it to 0.5.
        l.mm = 0.2;
        if (head.size() > 2 || colon >= 0
            || (head.size() == 2 && head[1].toLower() != QLatin1String("thick") && head[1].toLower() != QLatin1String("thin")))
            return fail(QStringLiteral("rule takes nothing, \"thin\" or \"thick\"."));
        if (head.size() == 2 && head[1].toLower() == QLatin1String("thick"))
            l.mm = 0.5;
    } else if (kind == QLatin1String("space")) {
        l.kind = Line::Kind::Space;
        if (head.size() != 2 || colon >= 0 || !number(head[1], &l.mm, MostMillimetres))
            return fail(QStringLiteral("space takes a height in millimetres, as in: space 4"));
        // The settings are closed once a section has begun, so the room found here is final.
        if (l.mm > printable().height())
            return fail(QStringLiteral("space %1 is taller than the %2 mm the margins leave of the page.")
                            .arg(head[1]).arg(printable().height()));
    } else if (kind == QLatin1String("text")) {
        l.kind = Line::Kind::Text;
        if (colon < 0)
            return fail(QStringLiteral("text needs a colon before its content, as in: text bold: {#company}"));
        if (!style(head.mid(1), &l, true))
            return false;
        Text t;
        if (!text(body, &t))
            return false;
        l.cells << t;
    } else if (kind == QLatin1String("row")) {
        l.kind = Line::Kind::Row;
        if (colon < 0 || head.size() < 2)
            return fail(QStringLiteral("row names its columns and has a colon before its cells, as in: "
                                       "row items: {Code} | {Description}"));
        // Names of column sets are unique whatever their case, so at most one matches and the loop
        // need not stop early.
        for (int i = 0; i < m_t.columnSets.size(); ++i) {
            if (m_t.columnSets[i].name.compare(head[1], Qt::CaseInsensitive) == 0)
                l.columnSet = i;
        }
        if (l.columnSet < 0)
            return fail(QStringLiteral("no columns are named \"%1\"; define them with \"columns %1 ...\" before the "
                                       "first section.").arg(shown(head[1])));
        if (!style(head.mid(2), &l, false))
            return false;
        // Cells split at "|" outside fields; "\|" is a bar of the text.
        QStringList cells;
        QString cur;
        // Counts open braces, so a bar inside a field does not end the cell. The content {Code} |
        // a\|b gives two cells, "{Code}" and "a|b".
        int depth = 0;
        for (qsizetype i = 0; i < body.size(); ++i) {
            const QChar c = body[i];
            if (c == QLatin1Char('\\') && i + 1 < body.size() && body[i + 1] == QLatin1Char('|')) {
                cur += QLatin1Char('|');
                ++i;
                continue;
            }
            // A closing brace with nothing open leaves the depth at 0. If it went below, the bars
            // after a literal "}}" would no longer split the cells.
            if (c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char('}') && depth > 0)
                --depth;
            if (c == QLatin1Char('|') && depth == 0) {
                cells << cur.trimmed();
                cur.clear();
            } else {
                cur += c;
            }
        }
        // The last cell has no bar behind it and is added here. Content without any bar gives one
        // cell, even when it is empty.
        cells << cur.trimmed();
        // Fewer cells than columns are accepted; only a cell without a column of its own is an
        // error.
        const qsizetype available = m_t.columnSets[l.columnSet].columns.size();
        if (cells.size() > available)
            return fail(QStringLiteral("the row has %1 cells but the columns \"%2\" are only %3.")
                            .arg(cells.size()).arg(shown(m_t.columnSets[l.columnSet].name)).arg(available));
        for (const QString &c : cells) {
            Text t;
            if (!text(c, &t))
                return false;
            l.cells << t;
        }
    } else {
        return fail(QStringLiteral("\"%1\" is not a line of a section: text, row, rule or space.").arg(shown(head.value(0))));
    }
    // Can be told only now that the cells are read, since it depends on their fields.
    if (l.show != Line::Show::Always && !hasColumnField(l))
        return fail(QStringLiteral("%1 leaves the line out by its column fields, and this line has none.")
                        .arg(l.show == Line::Show::IfAny ? QStringLiteral("ifany") : QStringLiteral("ifall")));
    m_t.sections[m_current].lines << l;
    return true;
}

// Splits the content into pieces, each either literal text or a field, in the order written. "No.
// {TrxNumber}" gives the literal "No. " and the field TrxNumber; "{{x}}" gives the single literal
// "{x}". An empty source succeeds and adds no piece.
bool Parser::text(const QString &source, Text *out)
{
    QString literal;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        // Doubled braces are tested before single ones, otherwise "{{" would be taken for the
        // start of a field. The extra step of i skips the second brace.
        if (c == QLatin1Char('{') && i + 1 < source.size() && source[i + 1] == QLatin1Char('{')) {
            literal += c;
            ++i;
        } else if (c == QLatin1Char('}') && i + 1 < source.size() && source[i + 1] == QLatin1Char('}')) {
            literal += c;
            ++i;
        } else if (c == QLatin1Char('}')) {
            return fail(QStringLiteral("a \"}\" without its \"{\"; write \"}}\" for the character itself."));
        } else if (c == QLatin1Char('{')) {
            // The field ends at the first closing brace, so neither its name nor its format can
            // contain one.
            const qsizetype end = source.indexOf(QLatin1Char('}'), i + 1);
            if (end < 0)
                return fail(QStringLiteral("the field \"%1\" has no closing \"}\".").arg(shown(source.mid(i))));
            Field f;
            if (!field(source.mid(i + 1, end - i - 1).trimmed(), &f))
                return false;
            // The text gathered so far goes in before the field, which keeps the order. Two fields
            // side by side get no empty piece between them.
            if (!literal.isEmpty())
                out->pieces << Text::Piece{literal, std::nullopt};
            literal.clear();
            out->pieces << Text::Piece{QString(), f};
            // Moves to the closing brace; the loop then goes on behind it.
            i = end;
        } else {
            literal += c;
        }
    }
    if (!literal.isEmpty())
        out->pieces << Text::Piece{literal, std::nullopt};
    return true;
}

// Reads what stands between the braces: a name, sum(name) or a word with "#", with an optional
// format behind a colon. Only the name of a column is stored here; whether the report has such a
// column is found out by bind.
bool Parser::field(const QString &inside, Field *out)
{
    QString expr = inside;
    QString fmt;
    // The format follows the last colon outside parentheses.
    int depth = 0;
    for (qsizetype i = 0; i < inside.size(); ++i) {
        if (inside[i] == QLatin1Char('('))
            ++depth;
        else if (inside[i] == QLatin1Char(')'))
            --depth;
        else if (inside[i] == QLatin1Char(':') && depth == 0) {
            // What stands behind this colon is the format: TrxDate:date(hh:mm) splits into TrxDate
            // and date(hh:mm), as the colon within the parentheses is not looked at.
            expr = inside.left(i).trimmed();
            fmt = inside.mid(i + 1).trimmed();
            break;
        }
    }
    if (expr.isEmpty())
        return fail(QStringLiteral("an empty field \"{%1}\".").arg(shown(inside)));
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    // Takes whatever stands in the parentheses, without the spaces around it, so that a bad name
    // gets the message about sum() below and not the general one. "sum( Products.OnHand )" gives
    // Products.OnHand.
    static const QRegularExpression sum(QStringLiteral("^sum\\s*\\(\\s*([^)]*?)\\s*\\)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const SK where = m_t.sections[m_current].kind;
    // A total belongs to rows that have all been read, so it is accepted only where a group or the
    // report ends.
    const bool totalsAllowed = where == SK::GroupFooter || where == SK::ReportFooter;
    if (expr.startsWith(QLatin1Char('#'))) {
        static const QList<std::pair<QString, Field::Kind>> specials = {
            {QStringLiteral("page"), Field::Kind::Page},       {QStringLiteral("pages"), Field::Kind::Pages},
            {QStringLiteral("from"), Field::Kind::From},       {QStringLiteral("to"), Field::Kind::To},
            {QStringLiteral("printed"), Field::Kind::Printed}, {QStringLiteral("report"), Field::Kind::Report},
            {QStringLiteral("company"), Field::Kind::Company}, {QStringLiteral("count"), Field::Kind::Count}};
        bool known = false;
        for (const auto &s : specials) {
            // The first character is the "#"; the rest is compared without regard to case.
            if (s.first.compare(expr.mid(1), Qt::CaseInsensitive) == 0) {
                out->kind = s.second;
                known = true;
            }
        }
        if (!known)
            return fail(QStringLiteral("{%1} is not one of {#page}, {#pages}, {#from}, {#to}, {#printed}, "
                                       "{#report}, {#company}, {#count}.").arg(shown(expr)));
        if (out->kind == Field::Kind::Count && !totalsAllowed)
            return fail(QStringLiteral("{#count} counts the rows of a group or of the report: it belongs in a "
                                       "[group footer] or the [report footer]."));
    } else if (const QRegularExpressionMatch m = sum.match(expr); m.hasMatch()) {
        if (!name.match(m.captured(1)).hasMatch())
            return fail(QStringLiteral("sum() takes one column name, as in {sum(Products.OnHand):quantity}."));
        if (!totalsAllowed)
            return fail(QStringLiteral("sum(%1) adds up a group or the report: it belongs in a [group footer] or "
                                       "the [report footer].").arg(shown(m.captured(1))));
        out->kind = Field::Kind::Sum;
        out->name = m.captured(1);
    } else if (name.match(expr).hasMatch()) {
        out->kind = Field::Kind::Column;
        out->name = expr;
    } else {
        return fail(QStringLiteral("\"{%1}\" is not a field: a column name, sum(column) or one of {#page}, "
                                   "{#pages}, {#from}, {#to}, {#printed}, {#report}, {#company}, {#count}.")
                        .arg(shown(inside)));
    }
    // Without a format the field keeps the one it was created with.
    return fmt.isEmpty() || format(fmt, &out->format);
}

// Turns a format such as "money" or "number(2)" into its kind and arguments. What is accepted
// returns at once; what is left over reaches the general message at the end.
bool Parser::format(const QString &written, Format *out)
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]+)\\s*(?:\\((.*)\\))?$"));
    const QRegularExpressionMatch m = re.match(written);
    const QString kind = m.captured(1).toLower();
    const QString args = m.captured(2);
    // An absent group is captured as a null text and empty parentheses as an empty one, which
    // tells "number" from "number()": the first is accepted, the second refused because it names
    // no decimals.
    const bool hasArgs = m.hasMatch() && !m.captured(2).isNull();
    using K = Format::Kind;
    if (m.hasMatch()) {
        // This format and the three after it take no arguments: "money(2)" matches none of the
        // branches and ends in the general message.
        if (kind == QLatin1String("text") && !hasArgs) {
            out->kind = K::Text;
            return true;
        }
        if (kind == QLatin1String("money") && !hasArgs) {
            out->kind = K::Money;
            return true;
        }
        if (kind == QLatin1String("quantity") && !hasArgs) {
            out->kind = K::Quantity;
            return true;
        }
        if (kind == QLatin1String("type") && !hasArgs) {
            out->kind = K::TransactionType;
            return true;
        }
        if (kind == QLatin1String("number")) {
            out->kind = K::Number;
            if (!hasArgs)
                return true;
            bool ok = false;
            out->decimals = args.trimmed().toInt(&ok);
            if (ok && out->decimals >= 0 && out->decimals <= 4)
                return true;
            return fail(QStringLiteral("number(%1): the decimals are a whole number from 0 to 4.").arg(shown(args)));
        }
        if (kind == QLatin1String("date")) {
            out->kind = K::Date;
            // The pattern is taken as written and not checked here; plain "date" leaves it empty.
            out->pattern = args.trimmed();
            return true;
        }
        if (kind == QLatin1String("plural")) {
            // The comma separates the two words, so neither can contain one. plural(line,lines)
            // stores "line" and "lines" beside the kind for quantities, which sets it apart from a
            // plain "quantity".
            const QStringList two = args.split(QLatin1Char(','));
            if (!hasArgs || two.size() != 2 || two[0].trimmed().isEmpty() || two[1].trimmed().isEmpty())
                return fail(QStringLiteral("plural takes the word for one and the word for more, as in "
                                           "plural(line,lines)."));
            out->kind = K::Quantity;
            out->one = two[0].trimmed();
            out->many = two[1].trimmed();
            return true;
        }
        if (kind == QLatin1String("yesno")) {
            const QStringList two = args.split(QLatin1Char(','));
            // Unlike plural, either text may be empty: "yesno(Case,)" is accepted and has nothing
            // for no.
            if (!hasArgs || two.size() != 2)
                return fail(QStringLiteral("yesno takes two texts, as in yesno(Case,Single)."));
            out->kind = K::YesNo;
            out->yes = two[0].trimmed();
            out->no = two[1].trimmed();
            return true;
        }
    }
    return fail(QStringLiteral("\"%1\" is not a format: text, money, quantity, number, number(N), date, "
                               "date(pattern), yesno(yes,no), plural(one,many) or type.").arg(shown(written)));
}

} // namespace

// Gives the index of the first section of this kind, or -1 when there is none. For a group kind
// there may be further ones, so those are found through their group.
int Template::section(Section::Kind kind) const
{
    for (int i = 0; i < sections.size(); ++i) {
        if (sections[i].kind == kind)
            return i;
    }
    return -1;
}

// The file name is not opened here; it goes into the template and from there into the messages of
// the parser and of bind. The error must point to a text, and it is written only on failure.
std::optional<Template> parse(const QString &text, const QString &fileName, QString *error)
{
    Parser p(fileName, error);
    return p.run(text);
}

std::optional<Template> load(const QString &path, QString *error)
{
    QFile f(path);
    const QString name = QFileInfo(path).fileName();
    if (!f.exists()) {
        *error = QStringLiteral("The report template \"%1\" is missing.").arg(path);
        return std::nullopt;
    }
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("The report template \"%1\" cannot be read: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    // The whole file is decoded in one call, so the decoder has no need to carry half a character
    // over to a next one.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // A template is text: a program, picture or damaged file says so at
    // once rather than in a message about its first "setting".
    if (utf8.hasError() || bytes.contains('\0')) {
        const qsizetype bad = text.indexOf(QRegularExpression(QStringLiteral("[\\x{0}\\x{FFFD}]")));
        const int line = int(text.left(qMax<qsizetype>(bad, 0)).count(QLatin1Char('\n'))) + 1;
        *error = QStringLiteral("The report template \"%1\" is not text: line %2 holds bytes that are no "
                                "characters.").arg(path).arg(line);
        return std::nullopt;
    }
    return parse(text, name, error);
}

// Finds the column index for each group and for each field that names a column. prepareReport
// calls it with the columns alone when the rows are not held, so it must not count on rows being
// there. It stops at the first name that fails, which leaves the template partly bound and not fit
// for painting.
bool bind(Template &t, const ReportData &data, QString *error)
{
    // An index of 0 or more is a hit. -2 means that the name fits several columns, which the
    // candidates list for the message; another negative value means that none has it.
    auto resolve = [&](const QString &name, int line, int *column) {
        QStringList candidates;
        *column = data.column(name, &candidates);
        if (*column >= 0)
            return true;
        if (*column == -2)
            *error = QStringLiteral("%1, line %2: {%3} could be any of %4; write the full name.")
                         .arg(t.fileName).arg(line).arg(name, candidates.join(QStringLiteral(", ")));
        else
            *error = QStringLiteral("%1, line %2: no column of this report is named \"%3\". Its columns are: %4.")
                         .arg(t.fileName).arg(line).arg(name, data.columns.join(QStringLiteral(", ")));
        return false;
    };
    // A group is reported at the heading that first named it, a field at the line it stands on.
    for (Group &g : t.groups) {
        if (!resolve(g.field, g.lineNumber, &g.column))
            return false;
    }
    for (Section &s : t.sections) {
        for (Line &l : s.lines) {
            for (Text &cell : l.cells) {
                for (Text::Piece &p : cell.pieces) {
                    // Only these two kinds carry a column name; page numbers, dates and the like
                    // have nothing to look up.
                    if (p.field && (p.field->kind == Field::Kind::Column || p.field->kind == Field::Kind::Sum)
                        && !resolve(p.field->name, l.lineNumber, &p.field->column))
                        return false;
                }
            }
        }
    }
    return true;
}

} // namespace mercanta::tmpl
