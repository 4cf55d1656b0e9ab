// The fair baseline for the report figures: what a small hand-written
// program does to print the same report. It reads the report's own query
// with the sqlite3 C API (or libpq, for a server), keeps the rows compactly, counts the pages, and
// draws each row's cells as text with QPainter onto a QPdfWriter, page by
// page, with the same paper, margins, fonts, columns, page header, group
// headings (continued on the next page), group and report totals and a
// "Page N of M" footer as the program's template.
//   qpainter_report inventory DB PDF
//   qpainter_report sales DB PDF FROM TO    (dates YYYY-MM-DD)
// DB is a file, or libpq's connection text ("host=... dbname=...") for a server.
#include "data/dialect.h"
#include "reports/reportsql.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDate>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace mercanta;

namespace {

// All layout is done in device pixels at this resolution, so main must give the writer the same
// value. One inch, 25.4 mm, becomes 600 pixels and a 12 mm margin about 283.
constexpr double Dpi = 600;
double px(double mm)
{
    return mm * Dpi / 25.4;
}

// Rows as 64-bit cells: numbers and money (ten-thousandths) as they are,
// text as an offset into one buffer.
struct Rows {
    // Must be set before the first cell is added, because addText uses it to find the cell above
    // and at() to find a row.
    int columns = 0;
    // Row after row, so with 13 columns row 2, column 12 is cell 2 * 13 + 12 = 38.
    std::vector<qint64> cells;
    // Each string ends in a zero byte, which lets str() read from an offset without a stored
    // length.
    std::string text;
    int count() const { return columns ? int(cells.size() / size_t(columns)) : 0; }
    qint64 at(int row, int col) const { return cells[size_t(row) * size_t(columns) + size_t(col)]; }
    // Only for Text columns: any other cell would be taken as an offset.
    QString str(int row, int col) const { return QString::fromUtf8(text.c_str() + at(row, col)); }
};

enum class Kind { Int, Money, Text };

qint64 moneyUnits(const char *s)
{
    // "123.4500" or a plain number; four decimals at most, as stored.
    bool negative = *s == '-';
    // The sign is kept apart from the digits, since the whole part of "-0.5" is 0 and could not
    // carry it.
    if (negative || *s == '+')
        ++s;
    qint64 whole = 0, frac = 0;
    int digits = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        whole = whole * 10 + (*s - '0');
    // Digits after the fourth decimal are dropped, not rounded.
    if (*s == '.')
        for (++s; *s >= '0' && *s <= '9' && digits < 4; ++s, ++digits)
            frac = frac * 10 + (*s - '0');
    // Pads the fraction to four digits: "-12.5" gives whole 12 and frac 5, which becomes 5000, so
    // the result is -125000.
    for (; digits < 4; ++digits)
        frac *= 10;
    const qint64 v = whole * 10000 + frac;
    return negative ? -v : v;
}

// The same text as the row before is kept once (a group's name), so equal
// neighbours have equal cells.
void addText(const char *t, Rows *out)
{
    // A database null is stored as empty text, so the two also count as equal neighbours.
    t = t ? t : "";
    const size_t n = out->cells.size();
    // The first row has no row above it. After that, going back one row's worth of cells lands on
    // the same column, provided cells are added strictly in column order.
    if (n >= size_t(out->columns)) {
        const qint64 before = out->cells[n - size_t(out->columns)];
        if (std::strcmp(out->text.c_str() + before, t) == 0) {
            out->cells.push_back(before);
            return;
        }
    }
    // The offset is taken before the text is appended, so it points at the first byte of the new
    // string.
    out->cells.push_back(qint64(out->text.size()));
    out->text += t;
    out->text += '\0';
}

bool readFile(const char *file, const BoundQuery &query, const std::vector<Kind> &kinds, Rows *out)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = query.text.toUtf8();
    bool ok = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
    // SQLite numbers its parameters from 1. The test of ok keeps a statement that failed to
    // prepare from being bound or stepped.
    for (int i = 0; ok && i < query.values.size(); ++i) {
        const QByteArray v = query.values[i].toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because v is gone before
        // the statement runs.
        ok = sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    out->columns = int(kinds.size());
    int rc = SQLITE_ROW;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < out->columns; ++c) {
            switch (kinds[size_t(c)]) {
            case Kind::Int: out->cells.push_back(sqlite3_column_int64(st, c)); break;
            case Kind::Money: {
                // Money is read as text and parsed into whole units, so sums are made in integers
                // and gather no floating-point error.
                const unsigned char *t = sqlite3_column_text(st, c);
                out->cells.push_back(t ? moneyUnits(reinterpret_cast<const char *>(t)) : 0);
                break;
            }
            case Kind::Text: addText(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), out); break;
            }
        }
    }
    // The loop also ends on an error, so only SQLITE_DONE proves that all rows were read. A result
    // broken off halfway counts as a failure.
    ok = ok && rc == SQLITE_DONE;
    if (!ok)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    // The error text belongs to the connection, so it is printed before this. The statement has to
    // be finalized before the close, which otherwise refuses with a busy status.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

// The query's "?" markers as libpq's "$1", "$2", ...; quoted text is left alone.
QByteArray numberedMarkers(const QString &sql)
{
    QByteArray out;
    bool quoted = false;
    int n = 0;
    for (const char ch : sql.toUtf8()) {
        // A doubled quote inside a literal flips the flag twice and leaves it right. "a = ? and b
        // = '?'" becomes "a = $1 and b = '?'".
        if (ch == '\'')
            quoted = !quoted;
        if (ch == '?' && !quoted)
            out += '$' + QByteArray::number(++n);
        else
            out += ch;
    }
    return out;
}

// The same through libpq, in one result: the whole set is fetched at once,
// the quickest way the client library offers for rows read to their end.
bool readServer(const char *conninfo, const BoundQuery &query, const std::vector<Kind> &kinds, Rows *out)
{
    PGconn *conn = PQconnectdb(conninfo);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        PQfinish(conn);
        return false;
    }
    // Owns the parameter bytes: params holds bare pointers into these arrays, so they must live
    // until PQexecParams returns.
    std::vector<QByteArray> values;
    for (const QVariant &v : query.values)
        values.push_back(v.toString().toUtf8());
    std::vector<const char *> params;
    for (const QByteArray &v : values)
        params.push_back(v.constData());
    // Without types the server infers them from the query, and without lengths the values are read
    // as zero-ended text. The last 0 asks for text results, which the parsing below relies on.
    PGresult *res = PQexecParams(conn, numberedMarkers(query.text).constData(), int(params.size()), nullptr,
                                 params.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK;
    if (ok) {
        out->columns = int(kinds.size());
        const int rows = PQntuples(res);
        out->cells.reserve(size_t(rows) * kinds.size());
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < out->columns; ++c) {
                // A null becomes 0 or empty text, as in readFile, so both sources give the same
                // cells.
                const char *t = PQgetisnull(res, r, c) ? nullptr : PQgetvalue(res, r, c);
                switch (kinds[size_t(c)]) {
                case Kind::Int: out->cells.push_back(t ? std::strtoll(t, nullptr, 10) : 0); break;
                case Kind::Money: out->cells.push_back(t ? moneyUnits(t) : 0); break;
                case Kind::Text: addText(t, out); break;
                }
            }
        }
    } else {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
    }
    // The result and the connection are released on failure too, after the message has been
    // printed from the connection.
    PQclear(res);
    PQfinish(conn);
    return ok;
}

bool read(const char *db, const BoundQuery &query, const std::vector<Kind> &kinds, Rows *out)
{
    // An equals sign marks connection text, so a file's path must not contain one. main chooses
    // the SQL dialect by the same test, and the two must stay in step.
    return std::strchr(db, '=') ? readServer(db, query, kinds, out) : readFile(db, query, kinds, out);
}

struct Column {
    // Each column of 0 gets the whole remainder, so a set should have no more than one.
    double mm = 0; // 0: takes the rest
    bool right = false;
};

// One printed line: a row of cells in a column set, a rule, or a gap.
struct Line {
    enum Type { Cells, Rule, Space } type = Cells;
    // 0 is plain, 1 bold, 2 the title and 3 a group heading, in the order of the styles in
    // Printer's constructor.
    int font = 0;  // index into the fonts
    int set = 0;   // column set
    double mm = 0; // rule width or gap
    // Matched to the set's columns by position. An empty string leaves its column blank, and cells
    // beyond the last column are not drawn.
    QStringList cells;
};

// All that differs between the two reports, so that Printer needs no knowledge of either. The
// functions are called during printing, long after they are set, so whatever they refer to must
// still exist then.
struct Report {
    // An empty "from" means a report without a date range: the header leaves that text blank and
    // the footer shows the name alone.
    QString name, company, printed, from, to;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins;
    double size = 9;
    std::vector<std::vector<Column>> sets; // 0 title, 1 items, 2 foot
    QStringList headings;
    // Has to be set before printing, as it is used directly as a cell index. A group is a run of
    // neighbouring rows with equal cells here, so the query must deliver each group's rows
    // together.
    int groupColumn = -1;
    std::function<QString(int row)> groupText;
    std::function<QStringList(int row)> detail;
    // The range excludes last. An empty result for the whole report means that it has no total.
    std::function<std::vector<Line>(int first, int last, bool report)> totals; // a group's or the report's
};

// Lays out and draws a report in two passes: the rows become a list of blocks, paginate finds the
// block that begins each page, and print then draws page by page. Both passes take their heights
// from the same functions. If they disagreed, lines would run into the footer.
class Printer
{
public:
    // Keeps references to the report and rows and a pointer to the device, which must outlive it.
    // The device's resolution and page layout must already be set, because fonts and columns are
    // measured here.
    Printer(const Report &r, const Rows &rows, QPdfWriter *device) : m_r(r), m_rows(rows), m_device(device)
    {
        const QString family = QStringLiteral("DejaVu Sans");
        // plain, bold, title, group heading
        const std::pair<double, bool> styles[] = {{r.size, false}, {r.size, true}, {14.0, true}, {10.0, true}};
        for (auto [size, bold] : styles) {
            QFont f(family);
            f.setPointSizeF(size);
            f.setBold(bold);
            // Ties the font to the writer's resolution, so that measured widths match what is
            // drawn.
            f = QFont(f, device);
            m_fonts << f;
            m_metrics << QFontMetricsF(f, device);
        }
        // The area inside the margins, so positions on the page start at 0 rather than at the
        // margin.
        m_size = device->pageLayout().paintRectPixels(int(Dpi)).size();
        for (const std::vector<Column> &set : r.sets) {
            double fixed = 0;
            for (const Column &c : set)
                fixed += px(c.mm);
            std::vector<std::pair<double, double>> at;
            double x = 0;
            for (const Column &c : set) {
                // The inventory items on landscape A4 have 297 - 24 = 273 mm. The fixed columns
                // use 184, which leaves 89 mm for the description.
                const double w = c.mm > 0 ? px(c.mm) : std::max(0.0, m_size.width() - fixed);
                at.emplace_back(x, w);
                x += w;
            }
            m_columns.push_back(at);
        }
    }

    double height(const Line &l) const
    {
        switch (l.type) {
        case Line::Space: return px(l.mm);
        // The extra 1.2 mm is white space, half above and half below the stroke: a 0.5 mm rule
        // takes 1.7 mm.
        case Line::Rule: return px(l.mm) + px(1.2);
        // Text is never wrapped, so the height depends on the font alone. Counting pages without
        // their text rests on this.
        default: return m_metrics[l.font].height() * 1.25;
        }
    }
    double height(const std::vector<Line> &lines) const
    {
        double h = 0;
        for (const Line &l : lines)
            h += height(l);
        return h;
    }

    std::vector<Line> pageHeader() const
    {
        // Values follow the order of Line's fields: type, font, set, mm, cells. The number of
        // lines is the same with or without dates, and paginate measures the header only once.
        return {{Line::Cells, 2, 0, 0, {m_r.company, m_r.name}},
                {Line::Cells, 0, 0, 0,
                 {m_r.from.isEmpty() ? QString() : QStringLiteral("From %1 to %2").arg(m_r.from, m_r.to),
                  QStringLiteral("Printed ") + m_r.printed}},
                {Line::Rule, 0, 0, 0.5, {}},
                {Line::Cells, 1, 1, 0, m_r.headings},
                {Line::Rule, 0, 0, 0.2, {}}};
    }
    std::vector<Line> groupHeading(int row, bool continued) const
    {
        // The "continued" mark changes the text but not the height, so one measured height serves
        // both forms.
        return {{Line::Space, 0, 0, 1.5, {}},
                {Line::Cells, 3, 0, 0,
                 {m_r.groupText(row) + (continued ? QStringLiteral(" (continued)") : QString())}}};
    }
    std::vector<Line> pageFooter(int page, int pages) const
    {
        // The height does not depend on the page numbers, which lets paginate measure the footer
        // before the page count is known.
        const QString what = m_r.from.isEmpty() ? m_r.name : QStringLiteral("%1, %2 to %3").arg(m_r.name, m_r.from, m_r.to);
        return {{Line::Rule, 0, 0, 0.2, {}},
                {Line::Cells, 0, 2, 0, {what, QStringLiteral("Page %1 of %2").arg(page).arg(pages)}}};
    }

    // What goes on the pages, in order: group headings, rows, totals.
    struct Block {
        enum Type { Heading, Row, Totals } type;
        // For totals, first and last give the rows to add up, last excluded. The row is the last
        // one of the group, from which a continued heading takes its name.
        int row, first, last;
        bool report;
    };
    // For three rows in groups A, A, B the order is heading, row 0, row 1, totals of 0 to 2,
    // heading, row 2, totals of 2 to 3, and then the report's totals of 0 to 3 if it has any.
    std::vector<Block> blocks() const
    {
        std::vector<Block> out;
        const int n = m_rows.count();
        int start = 0;
        for (int i = 0; i < n; ++i) {
            // Comparing cells is enough for text as well, because addText gives equal neighbours
            // the same offset.
            if (i == 0 || m_rows.at(i, m_r.groupColumn) != m_rows.at(i - 1, m_r.groupColumn)) {
                // The totals of the finished group go out before start moves on to the new one.
                if (i > 0)
                    out.push_back({Block::Totals, i - 1, start, i, false});
                start = i;
                out.push_back({Block::Heading, i, i, i, false});
            }
            out.push_back({Block::Row, i, i, i + 1, false});
        }
        // No later heading closes the last group, so it is closed here.
        if (n > 0)
            out.push_back({Block::Totals, n - 1, start, n, false});
        if (n > 0 && m_r.totals(0, n, true).size())
            out.push_back({Block::Totals, n - 1, 0, n, true});
        return out;
    }
    std::vector<Line> lines(const Block &b) const
    {
        switch (b.type) {
        case Block::Heading: return groupHeading(b.row, false);
        case Block::Row: return {{Line::Cells, 0, 1, 0, m_r.detail(b.row)}};
        default: return m_r.totals(b.first, b.last, b.report);
        }
    }
    double blockHeight(const Block &b) const
    {
        // Heights depend on the kind only, so pages are counted without
        // making any row's text.
        switch (b.type) {
        // This height and the row's are set at the start of paginate, which must run before any
        // block is measured.
        case Block::Heading: return m_headingHeight;
        case Block::Row: return m_rowHeight;
        default: return height(m_r.totals(b.first, b.last, b.report));
        }
    }

    // A page begun at the block goes on with a group, and says so.
    static bool continues(const Block &b) { return b.type == Block::Row || (b.type == Block::Totals && !b.report); }

    // The first block of each page.
    std::vector<int> paginate(const std::vector<Block> &blocks)
    {
        m_headingHeight = height(groupHeading(0, false));
        m_rowHeight = height(Line{Line::Cells, 0, 1, 0, {}});
        const double top = height(pageHeader());
        const double bottom = m_size.height() - height(pageFooter(1, 1));
        std::vector<int> starts{0};
        double y = top;
        for (size_t i = 0; i < blocks.size(); ++i) {
            // A heading asks for room for the next block too, so it is not left alone at the foot
            // of a page. With the bottom at 100, a heading of 12 at y 85 would fit, but with a row
            // of 10 it needs 107 and moves on.
            double need = blockHeight(blocks[i]);
            if (blocks[i].type == Block::Heading && i + 1 < blocks.size())
                need += blockHeight(blocks[i + 1]);
            // The second test matters for block 0, which already begins the first page: without it
            // a block too tall to fit would leave an empty page before it.
            if (y + need > bottom && int(i) > starts.back()) {
                starts.push_back(int(i));
                // Keeps room for the continued heading that print draws under the same condition.
                y = top + (continues(blocks[i]) ? m_headingHeight : 0);
            }
            y += blockHeight(blocks[i]);
        }
        return starts;
    }

    static bool figure(const QString &s)
    {
        // "-1,234.50" counts as a figure, and so does a date in digits, while "Products: 12" does
        // not because of its letters.
        bool digit = false;
        for (const QChar c : s) {
            if (c.isLetter())
                return false;
            digit = digit || c.isDigit();
        }
        return digit;
    }

    // Returns the position below the last line, so that successive calls stack down the page.
    double paint(QPainter &p, const std::vector<Line> &lines, double y)
    {
        const double pad = px(0.8);
        for (const Line &l : lines) {
            const double h = height(l);
            if (l.type == Line::Rule) {
                QPen pen(Qt::black);
                pen.setWidthF(std::max(1.0, px(l.mm)));
                p.setPen(pen);
                p.drawLine(QPointF(0, y + h / 2), QPointF(m_size.width(), y + h / 2));
            } else if (l.type == Line::Cells) {
                const QFontMetricsF &m = m_metrics[l.font];
                p.setFont(m_fonts[l.font]);
                p.setPen(Qt::black);
                // drawText takes the baseline, not the top of the text. The spare quarter of the
                // line height is split evenly above and below.
                const double baseline = y + (h - m.height()) / 2 + m.ascent();
                const auto &cols = m_columns[size_t(l.set)];
                for (int c = 0; c < l.cells.size() && c < int(cols.size()); ++c) {
                    if (l.cells[c].isEmpty())
                        continue;
                    const double w = cols[size_t(c)].second - 2 * pad;
                    QString s = l.cells[c];
                    double advance = m.horizontalAdvance(s);
                    // A figure too wide is narrowed, never cut; other text is cut.
                    double scale = 1;
                    if (advance > w && figure(s)) {
                        // A figure 400 pixels wide in a space of 300 is drawn at scale 0.75. The
                        // advance becomes 300, so right alignment below still works.
                        scale = w / advance;
                        advance = w;
                    } else if (advance > w) {
                        s = m.elidedText(s, Qt::ElideRight, w);
                        advance = m.horizontalAdvance(s);
                    }
                    const double x = m_r.sets[size_t(l.set)][size_t(c)].right
                                         ? cols[size_t(c)].first + cols[size_t(c)].second - pad - advance
                                         : cols[size_t(c)].first + pad;
                    if (scale < 1) {
                        p.save();
                        // The origin moves to the start of the text before scaling, so only the
                        // glyphs are squeezed and not their position. The restore keeps the scale
                        // from reaching later cells.
                        p.translate(x, baseline);
                        p.scale(scale, 1);
                        p.drawText(QPointF(0, 0), s);
                        p.restore();
                    } else {
                        p.drawText(QPointF(x, baseline), s);
                    }
                }
            }
            y += h;
        }
        return y;
    }

    bool print()
    {
        const std::vector<Block> all = blocks();
        // All pages are counted before any is drawn, since every footer shows the total.
        const std::vector<int> starts = paginate(all);
        const int pages = int(starts.size());
        QPainter p;
        if (!p.begin(m_device))
            return false;
        for (int page = 0; page < pages; ++page) {
            // Beginning the painter already opens the first page.
            if (page > 0)
                m_device->newPage();
            const int first = starts[size_t(page)];
            const int end = page + 1 < pages ? starts[size_t(page) + 1] : int(all.size());
            double y = paint(p, pageHeader(), 0);
            if (page > 0 && first < int(all.size()) && continues(all[size_t(first)]))
                y = paint(p, groupHeading(all[size_t(first)].row, true), y);
            for (int b = first; b < end; ++b)
                y = paint(p, lines(all[size_t(b)]), y);
            const std::vector<Line> footer = pageFooter(page + 1, pages);
            // Placed up from the bottom edge, in the strip paginate kept free, so it stands at the
            // same height on a page that is not full.
            paint(p, footer, m_size.height() - height(footer));
        }
        return p.end();
    }

private:
    const Report &m_r;
    const Rows &m_rows;
    QPdfWriter *m_device;
    QList<QFont> m_fonts;
    QList<QFontMetricsF> m_metrics;
    QSizeF m_size;
    // For each column set, the left edge and width of its columns in pixels.
    std::vector<std::vector<std::pair<double, double>>> m_columns;
    double m_headingHeight = 0, m_rowHeight = 0;
};

QString money(qint64 units, const QLocale &locale)
{
    // Two decimals, half away from zero.
    const qint64 a = units < 0 ? -units : units;
    // Working on the absolute value rounds both signs alike: 12345678 units, or 1234.5678, become
    // 123457 cents and print as 1234.57 with the locale's separators.
    const qint64 cents = (a + 50) / 100;
    const QString s = locale.toString(cents / 100) + locale.decimalPoint()
                      + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // The sign is left off when the amount rounds to nothing, so -49 units do not print as a
    // negative zero.
    return units < 0 && cents ? locale.negativeSign() + s : s;
}

QString shortDate(const QDate &d, const QLocale &locale)
{
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // Turns "dd/MM/yy" into "dd/MM/yyyy". Without the test a four-digit pattern would be doubled,
    // as each "yy" in it is replaced.
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(d, pattern);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform when it is made. No
    // display is then needed, though fonts still require the object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool sales = which == QLatin1String("sales");
    if (!(which == QLatin1String("inventory") && argc == 4) && !(sales && argc == 6)) {
        std::fprintf(stderr, "usage: qpainter_report inventory DB PDF | sales DB PDF FROM TO\n");
        return 2;
    }
    // A server's database gets the report's query as the program sends it there.
    if (std::strchr(argv[2], '='))
        dialect::setCurrent(Backend::Server);
    const QLocale locale;
    Report r;
    r.company = QStringLiteral("Bench Trading");
    r.printed = shortDate(QDate::currentDate(), locale);
    Rows rows;
    ReportSql::Arguments args;
    args.companyName = r.company;
    auto qty = [&](qint64 v) { return locale.toString(v); };
    if (!sales) {
        r.name = QStringLiteral("Inventory Report");
        r.orientation = QPageLayout::Landscape;
        r.margins = QMarginsF(12, 12, 12, 12);
        r.size = 8;
        // The items set has 12 columns, matching the headings and the cells made by detail. The
        // thirteenth value of each row, the category, serves only for grouping.
        r.sets = {{{0, false}, {80, true}},
                  {{16, false}, {0, false}, {13, true}, {17, true}, {17, true}, {17, true}, {19, true}, {17, true},
                   {17, true}, {17, true}, {17, true}, {17, true}},
                  {{0, false}, {50, true}}};
        r.headings = {"Code", "Description", "Case", "On Hand", "Min. Qty", "Re-order", "Maximum", "On Order",
                      "Reserved", "History", "Year", "Month"};
        // Code, Description, CaseLot, OnHand, ReOrderLvl, ReOrderQty, Maximum, OnOrder, Reserved, HTD, YTD, MTD, category
        std::vector<Kind> kinds(13, Kind::Int);
        kinds[1] = kinds[12] = Kind::Text;
        if (!read(argv[2], ReportSql::forReport(ReportDef::Id::Inventory, args), kinds, &rows))
            return 1;
        r.groupColumn = 12;
        r.groupText = [&](int row) { return rows.str(row, 12); };
        r.detail = [&](int row) {
            QStringList cells{QString::number(rows.at(row, 0)), rows.str(row, 1)};
            for (int c = 2; c < 12; ++c)
                cells << qty(rows.at(row, c));
            return cells;
        };
        r.totals = [&](int first, int last, bool report) {
            // Indexed by the row's column number. Only the listed columns are summed, and the
            // others stay blank in the totals line.
            qint64 sum[13] = {};
            for (int i = first; i < last; ++i)
                for (int c : {3, 7, 8, 9, 10, 11})
                    sum[c] += rows.at(i, c);
            Line l{Line::Cells, 1, 1, 0,
                   {QString(), QStringLiteral("%1: %2").arg(report ? "All products" : "Products").arg(last - first),
                    QString(), qty(sum[3]), QString(), QString(), QString(), qty(sum[7]), qty(sum[8]), qty(sum[9]),
                    qty(sum[10]), qty(sum[11])}};
            if (report)
                return std::vector<Line>{{Line::Rule, 0, 0, 0.2, {}}, l};
            return std::vector<Line>{l};
        };
    } else {
        const QDate from = QDate::fromString(QString::fromLocal8Bit(argv[4]), Qt::ISODate);
        const QDate to = QDate::fromString(QString::fromLocal8Bit(argv[5]), Qt::ISODate);
        r.name = QStringLiteral("Sales Report");
        r.from = shortDate(from, locale);
        r.to = shortDate(to, locale);
        r.margins = QMarginsF(18, 15, 18, 15);
        r.size = 9;
        r.sets = {{{0, false}, {80, true}}, {{20, false}, {26, false}, {0, false}, {30, true}}, {{0, false}, {50, true}}};
        r.headings = {"Number", "Date", "Customer", "Total"};
        // The range has to be in place before forReport builds the query from it.
        args.from = from;
        args.to = to;
        // TrxNumber, TrxType, TrxDate, TrxTotal, Company
        if (!read(argv[2], ReportSql::forReport(ReportDef::Id::Sales, args),
                  {Kind::Int, Kind::Int, Kind::Text, Kind::Money, Kind::Text}, &rows))
            return 1;
        auto type = [&](int row) {
            // Every type other than 1 is titled as a credit note.
            return rows.at(row, 1) == 1 ? QStringLiteral("Invoices") : QStringLiteral("Credit Notes");
        };
        r.groupColumn = 1;
        r.groupText = type;
        r.detail = [&](int row) {
            // The first ten characters are the YYYY-MM-DD part, so a time stored after the date
            // does not spoil the parsing.
            return QStringList{QString::number(rows.at(row, 0)),
                               shortDate(QDate::fromString(rows.str(row, 2).left(10), Qt::ISODate), locale),
                               rows.str(row, 4), money(rows.at(row, 3), locale)};
        };
        // type is captured by value because it is local to this branch, while the totals are made
        // later, during printing. The rows it refers to belong to main and are still there.
        r.totals = [&, type](int first, int last, bool report) {
            if (report)
                return std::vector<Line>{};
            // Added up in ten-thousandths and rounded once by money(), so the total can differ by
            // a cent from the sum of the printed amounts.
            qint64 sum = 0;
            for (int i = first; i < last; ++i)
                sum += rows.at(i, 3);
            return std::vector<Line>{
                {Line::Rule, 0, 0, 0.1, {}},
                {Line::Cells, 1, 1, 0,
                 {QString(), QString(), QStringLiteral("%1: %2").arg(type(first)).arg(last - first), money(sum, locale)}}};
        };
    }
    QPdfWriter writer(QString::fromLocal8Bit(argv[3]));
    // Resolution and layout are both set before the Printer is built, since it measures against
    // them.
    writer.setResolution(int(Dpi));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), r.orientation, r.margins, QPageLayout::Millimeter));
    Printer printer(r, rows, &writer);
    return printer.print() ? 0 : 1;
}
