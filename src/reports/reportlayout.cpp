/*
 * Turns the rows of a report into sections, breaks them over pages and paints any page on demand.
 * The work has two passes over the rows: count() reads them in steps and notes for each page the
 * reading position it begins at, and paintPage() goes back to such a position and makes the same
 * sections again. Both passes go through produce(), so a page is painted from what was measured as
 * long as the rows stay the same. Count and drawing keep their own cursors and lists but share
 * m_rows and m_error. ReportLayout::paint() runs the count to its end and then paints the pages in
 * order.
 */
#include "reports/reportlayout.h"

#include "data/money.h"
#include "reports/reportformat.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScopeGuard>

namespace mercanta {

namespace {

using tmpl::Field;
using tmpl::Line;
using tmpl::Section;
using SK = tmpl::Section::Kind;

// Kept free on both sides of a cell, so text gets the column's width less twice this.
constexpr double CellPaddingMm = 0.8;
// Times the font's height gives the height of a text line; paintSection() puts half of the extra
// above the text and half below.
constexpr double LineSpacing = 1.25;

// One section to place: the row it speaks of and the totals of the rows it
// covers.
struct Block {
    // Index into the template's sections; height() and paintSection() use it unchecked, so add()
    // turns negative ones away.
    int section = -1;
    QVariantList row; // empty when it speaks of no row
    bool hasRow = false;
    qsizetype count = 0;
    QList<Money> sums; // by sum slot
    // Set for group headers; while nothing but such blocks is pending, ready() holds them back.
    bool keepWithNext = false;
    QList<int> runs; // the run of each group level the block lies in, outermost first
    double height = 0;
    // Equals Cursor::calls before that step, which is how place() finds the cursor to store for a
    // page.
    qint64 call = 0; // the reading step that made it
    // Position among the sections that step really made; it becomes PageStart::skip when a page
    // begins here.
    int indexInCall = 0;
};

// Where reading stands: enough to go on making sections from any row on.
struct Cursor {
    // Rows taken so far, and so also the index of the next one: seek() starts the source at this
    // number.
    qsizetype read = 0;
    bool begun = false, ended = false;
    // The last row read. Footers speak of it, and the next row is compared with it to find the
    // groups that end.
    QVariantList prev;
    QList<qsizetype> start;        // per group level: the row its run began at
    QList<QList<Money>> startSums; // per group level: the running sums there
    QList<Money> sums;             // of the rows read
    QList<int> runs;
    // The next run number. Numbers go up for every new run, so two runs of a group with equal
    // values still differ.
    int runCount = 0;
    // Steps done. It can differ from read, as the step that closes the report takes no row.
    qint64 calls = 0;
};

// Where a page begins.
struct PageStart {
    Cursor cursor;       // before the reading step that made its first section
    int skip = 0;        // sections of that step on the page before
    QList<int> prevRuns; // of the section before it
    int blocks = 0;      // sections on the page
};

// A font made for the output device, with its measures in that device's pixels.
struct FontSlot {
    QFont font;
    double ascent = 0;
    double height = 0;
    // QFontMetricsF has no default constructor, so it starts from a plain font and is replaced in
    // font().
    QFontMetricsF metrics{QFont()};
};

// True for text with at least one digit and no letter: "1,234.50" is a figure, "12 pcs", "-" and
// empty text are not. fitCellText() squeezes figures instead of cutting them.
bool isFigure(const QString &s)
{
    bool digit = false;
    for (const QChar c : s) {
        if (c.isLetter())
            return false;
        digit = digit || c.isDigit();
    }
    return digit;
}

} // namespace

// The state behind ReportPages. It keeps references to the template and the context, and a bare
// pointer to the metrics device, so all three must outlive it.
struct ReportPages::Engine {
    Engine(const tmpl::Template &t, const ReportContext &c, std::shared_ptr<ReportRows> rows,
           const QPaintDevice *metrics, const QSizeF &size, std::shared_ptr<ReportRows> drawRows)
        : m_t(t), m_c(c), m_rows(std::move(rows)), m_metrics(metrics), m_size(size)
    {
        m_countRows = m_rows;
        // Without a source of its own the drawing shares the count's, and seek() then starts that
        // source at another row. Pages after the first are best left until such a count has ended.
        m_drawRows = drawRows ? drawRows : m_rows;
        m_dpi = metrics->logicalDpiY();
        // Line heights depend on the template and the device alone, so they are measured once
        // here. This also puts the font of each text line into m_fonts.
        for (const Section &s : m_t.sections) {
            QList<double> heights;
            double full = 0;
            for (const Line &l : s.lines) {
                heights << lineHeight(l);
                full += heights.last();
            }
            m_lineHeights << heights;
            m_fullHeights << full;
            for (const Line &l : s.lines) {
                for (const tmpl::Text &cell : l.cells) {
                    // Sums are kept by column: two fields that total the same column share one
                    // slot. value() relies on every sum field having got its slot here.
                    for (const tmpl::Text::Piece &piece : cell.pieces) {
                        if (piece.field && piece.field->kind == Field::Kind::Sum
                            && !m_sumSlot.contains(piece.field->column)) {
                            m_sumSlot.insert(piece.field->column, int(m_sumColumns.size()));
                            m_sumColumns << piece.field->column;
                        }
                    }
                }
            }
        }
        // Of the row a page goes on from, what the page's first sections
        // can show: the groups' columns, and the columns of the sections
        // made from that row (group and report footers) or from the page's
        // first row (the page's and the continued headings, its footer).
        for (const tmpl::Group &g : m_t.groups)
            m_resumeColumns.insert(g.column);
        for (const Section &s : m_t.sections) {
            // These sections are made from the row read anew after seek(), so they need nothing
            // from the stored cursor.
            if (s.kind == SK::Detail || s.kind == SK::GroupHeader || s.kind == SK::ReportHeader || s.kind == SK::NoRows)
                continue;
            for (const Line &l : s.lines) {
                for (const tmpl::Text &cell : l.cells) {
                    for (const tmpl::Text::Piece &piece : cell.pieces) {
                        if (piece.field && piece.field->kind == Field::Kind::Column)
                            m_resumeColumns.insert(piece.field->column);
                    }
                }
            }
        }
        const int levels = int(m_t.groups.size());
        // produce() writes to start and startSums by group level, so both must have an entry for
        // each level before the first row.
        m_fresh.start = QList<qsizetype>(levels, 0);
        m_fresh.startSums = QList<QList<Money>>(levels, zeroSums());
        m_fresh.sums = zeroSums();
        const int footer = m_t.section(SK::PageFooter);
        // The footer's row is known only once the page is full, so room is
        // kept for all its lines.
        m_bottom = m_size.height() - (footer >= 0 ? m_fullHeights[footer] : 0);
    }

    // Millimetres to pixels by the vertical resolution, for widths as well: at 300 dpi, 12.7 mm
    // give 150 pixels.
    double px(double mm) const { return mm * m_dpi / 25.4; }
    QList<Money> zeroSums() const { return QList<Money>(m_sumColumns.size(), Money()); }

    // Counting.
    bool begin(QString *error);
    bool count(int rows);
    void place(const Block &b);
    bool ready() const;

    // Making sections.
    bool produce(Cursor &c, QList<Block> &out, bool grand);
    void add(QList<Block> &out, const Cursor &c, int section, const QVariantList *row, qsizetype count,
             const QList<Money> &sums, bool keep = false) const;

    // Drawing.
    bool seek(int page);
    bool paintPage(QPainter &p, int index);
    bool fill(int want); // makes sections until want wait, or the rows end

    // Finds or makes the font for a style. The result refers into m_fonts, where a later insert
    // may move it, so use it before asking for another font.
    FontSlot &font(const tmpl::Style &s)
    {
        // A style without a size takes the template's.
        const double size = s.size > 0 ? s.size : m_t.fontSize;
        const QString key = QStringLiteral("%1/%2/%3").arg(s.bold).arg(s.italic).arg(size);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            QFont f(m_t.fontFamily);
            f.setPointSizeF(size);
            f.setBold(s.bold);
            f.setItalic(s.italic);
            FontSlot slot;
            slot.font = QFont(f, m_metrics);
            slot.metrics = QFontMetricsF(slot.font, m_metrics);
            slot.ascent = slot.metrics.ascent();
            slot.height = slot.metrics.height();
            it = m_fonts.insert(key, slot);
        }
        return it.value();
    }
    double lineHeight(const Line &l)
    {
        switch (l.kind) {
        case Line::Kind::Space: return px(l.mm);
        case Line::Kind::Rule: return px(l.mm) + px(1.2);
        default: return font(l.style).height * LineSpacing;
        }
    }
    bool shown(const Line &l, const Block &b) const;
    double height(const Block &b) const;
    QList<int> continuedGroups(const QList<int> &before, const QList<int> &here) const;
    double top(const Block &b, const QList<int> &prevRuns, bool firstPage) const;
    QString text(const tmpl::Text &t, const Block &b, int page, int pages) const;
    QVariant value(const Field &f, const Block &b, int page, int pages) const;
    double paintSection(QPainter &p, const Block &b, double y, int page, int pages);
    Block bare(int section, const Block *like) const;
    QList<std::pair<double, double>> columns(int set) const; // x and width of each
    // Notes the largest number of sections waiting at one time, in the count or in the drawing.
    void held(qsizetype n) { m_mostHeld = std::max(m_mostHeld, int(n)); }

    const tmpl::Template &m_t;
    const ReportContext &m_c;
    std::shared_ptr<ReportRows> m_rows; // the source produce() reads
    std::shared_ptr<ReportRows> m_countRows, m_drawRows;
    const QPaintDevice *m_metrics;
    QSizeF m_size;
    double m_dpi = 72;
    double m_bottom = 0;
    QList<QList<double>> m_lineHeights;
    QList<double> m_fullHeights; // every line printed
    QHash<QString, FontSlot> m_fonts;
    QHash<int, int> m_sumSlot; // column -> slot
    QSet<int> m_resumeColumns;
    QList<int> m_sumColumns;
    // Filled by columns(), which is const, hence mutable.
    mutable QHash<int, QList<std::pair<double, double>>> m_columns;
    Cursor m_fresh;
    QString m_error;
    int m_mostHeld = 0;

    // The count.
    bool m_begun = false, m_counted = false, m_failed = false;
    Cursor m_cursor;
    // Made by the count but not yet given to a page.
    QList<Block> m_pending;
    // The first page's sections, drawn from here at once rather than by
    // reading the rows again while the count still reads them.
    QList<Block> m_firstPage;
    QList<std::pair<qint64, Cursor>> m_before; // the cursor before each step still pending
    // While the count runs, the last entry is a page still being filled; pageCount() leaves it out
    // and paintPage() refuses it.
    QList<PageStart> m_pages;
    bool m_pageOpen = false;
    // Where the next section goes on the page being filled.
    double m_y = 0;
    // The runs of the section placed last; a new page compares them with its first section's to
    // find the groups that go on.
    QList<int> m_prevRuns;
    qsizetype m_total = 0;
    QList<Money> m_grand;

    // The drawing.
    bool m_drawing = false;
    int m_nextPage = -1; // the page the drawing cursor stands at
    Cursor m_drawCursor;
    // Made for the drawing but not yet painted; what a page leaves here is the start of the next
    // one.
    QList<Block> m_queue;
};

// Decides by the column fields of a line; literals and other fields have no say. With one filled
// and one blank column, IfAny prints the line and the stricter setting drops it. A line without
// column fields is dropped by IfAny and printed by the other. A value that formats to spaces
// counts as blank, as does any column of a block without a row. Sums and counts play no part, so a
// section's height stays the same when its totals become known later.
bool ReportPages::Engine::shown(const Line &l, const Block &b) const
{
    if (l.show == Line::Show::Always)
        return true;
    bool any = false, all = true;
    for (const tmpl::Text &cell : l.cells) {
        for (const tmpl::Text::Piece &piece : cell.pieces) {
            if (!piece.field || piece.field->kind != Field::Kind::Column)
                continue;
            const bool has = b.hasRow
                && !formatReportValue(b.row[piece.field->column], piece.field->format, m_c.locale)
                        .trimmed()
                        .isEmpty();
            any = any || has;
            all = all && has;
        }
    }
    return l.show == Line::Show::IfAny ? any : all;
}

// Adds up the lines that paintSection() will print; both ask shown(), and must go on doing so, or
// the page breaks no longer fit what is painted.
double ReportPages::Engine::height(const Block &b) const
{
    const QList<Line> &lines = m_t.sections[b.section].lines;
    double h = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (shown(lines[i], b))
            h += m_lineHeights[b.section][i];
    }
    return h;
}

void ReportPages::Engine::add(QList<Block> &out, const Cursor &c, int section, const QVariantList *row,
                              qsizetype count, const QList<Money> &sums, bool keep) const
{
    // A section the template lacks, or one without lines, makes no block, so callers need not
    // check. Such sections don't count in indexInCall either.
    if (section < 0 || m_t.sections[section].lines.isEmpty())
        return;
    Block b;
    b.section = section;
    if (row) {
        b.row = *row;
        b.hasRow = true;
    }
    b.count = count;
    b.sums = sums;
    b.keepWithNext = keep;
    b.runs = c.runs;
    // Measured after the row is set, since shown() looks at its values.
    b.height = height(b);
    b.call = c.calls;
    b.indexInCall = int(out.size());
    out << b;
}

// One reading step: the sections one row brings (the footers of the groups
// it ends, the headers of those it starts, its detail), or those of the end.
bool ReportPages::Engine::produce(Cursor &c, QList<Block> &out, bool grand)
{
    // False means either that the rows had ended or that reading failed; callers tell the two
    // apart by m_error.
    if (c.ended)
        return false;
    out.clear();
    QVariantList row;
    const bool got = m_rows->next(&row);
    if (!got && !m_rows->error().isEmpty()) {
        m_error = m_rows->error();
        return false;
    }
    const int levels = int(m_t.groups.size());
    auto minus = [](QList<Money> a, const QList<Money> &b) {
        for (int i = 0; i < a.size(); ++i)
            a[i] -= b[i];
        return a;
    };
    // The count passes grand as false, as the totals are not known yet, and the header gets zeros.
    // count() fills them in for the kept first page; a page made again after the count gets them
    // here.
    if (!c.begun) {
        c.begun = true;
        // The report header covers every row: known once they are counted.
        add(out, c, m_t.section(SK::ReportHeader), got ? &row : nullptr, grand ? m_total : 0,
            grand ? m_grand : zeroSums());
        // A report without rows has no group open, so there are no group footers, just the section
        // for no rows and the report footer.
        if (!got) {
            add(out, c, m_t.section(SK::NoRows), nullptr, 0, zeroSums());
            add(out, c, m_t.section(SK::ReportFooter), nullptr, 0, zeroSums());
            c.ended = true;
            ++c.calls;
            return true;
        }
    }
    if (!got) {
        // The end closes the groups from the innermost out. A group's total is the running sum
        // less what it was when the group began: 730 now and 500 then give 230.
        for (int g = levels - 1; g >= 0; --g) {
            add(out, c, m_t.groups[g].footer, &c.prev, c.read - c.start[g], minus(c.sums, c.startSums[g]));
            c.runs.removeLast();
        }
        add(out, c, m_t.section(SK::ReportFooter), &c.prev, c.read, c.sums);
        c.ended = true;
        ++c.calls;
        return true;
    }
    int changed = levels; // the outermost level that starts anew at this row
    // The first row starts all levels, and there is no earlier row to compare it with.
    if (c.read == 0) {
        changed = 0;
    } else {
        // The first level that differs also restarts the levels inside it, even where their values
        // are equal. With three levels and a change at level 1, the footers of 2 and 1 come first,
        // then the headers of 1 and 2, while level 0 runs on.
        for (int g = 0; g < levels; ++g) {
            const int col = m_t.groups[g].column;
            if (row[col] != c.prev[col]) {
                changed = g;
                break;
            }
        }
        for (int g = levels - 1; g >= changed; --g) {
            // The footer speaks of the group's last row, which is prev, as the row just read
            // already belongs to the next group.
            add(out, c, m_t.groups[g].footer, &c.prev, c.read - c.start[g], minus(c.sums, c.startSums[g]));
            c.runs.removeLast();
        }
    }
    // The start of a group is noted before the row's own values are added to the sums, so that
    // subtracting it later leaves this row in the group's total.
    for (int g = changed; g < levels; ++g) {
        c.start[g] = c.read;
        c.startSums[g] = c.sums;
        c.runs << c.runCount++;
        // The group's rows are still to be read, so its header carries a count of 0 and zero sums.
        add(out, c, m_t.groups[g].header, &row, 0, zeroSums(), true);
    }
    QList<Money> own = zeroSums();
    // A value that can't be read as money adds nothing.
    for (int i = 0; i < m_sumColumns.size(); ++i)
        own[i] = Money::fromVariant(row[m_sumColumns[i]]).value_or(Money());
    add(out, c, m_t.section(SK::Detail), &row, 1, own);
    // Added after the footers above were made, so this row doesn't slip into the totals of the
    // groups it ended.
    for (int i = 0; i < own.size(); ++i)
        c.sums[i] += own[i];
    c.prev = row;
    ++c.read;
    ++c.calls;
    return true;
}

// The levels, outermost first, whose run is the same before and after a page break and which have
// a continued heading. Runs of 0, 3 before and 0, 4 after mean that level 0 goes on and level 1
// began anew. The first difference ends the search. A report footer lies in no run, so it brings
// no continued headings.
QList<int> ReportPages::Engine::continuedGroups(const QList<int> &before, const QList<int> &here) const
{
    QList<int> out;
    for (int g = 0; g < std::min(before.size(), here.size()) && before[g] == here[g]; ++g) {
        if (m_t.groups[g].continued >= 0)
            out << g;
    }
    return out;
}

// What the page header and the continued headers speak of: the page's
// first section's row.
Block ReportPages::Engine::bare(int section, const Block *like) const
{
    Block b;
    b.section = section;
    if (like && like->hasRow) {
        b.row = like->row;
        b.hasRow = true;
    }
    // One zero for each slot, so that a sum field in such a section finds an entry to read.
    b.sums = zeroSums();
    return b;
}

// The height of the headings above a page's first section. It must count the same sections as
// paintPage() paints there: page header, then, from the second page on, the continued header and
// those of the groups that go on.
double ReportPages::Engine::top(const Block &first, const QList<int> &prevRuns, bool firstPage) const
{
    double h = 0;
    if (const int header = m_t.section(SK::PageHeader); header >= 0)
        h += height(bare(header, &first));
    if (firstPage)
        return h;
    if (const int continued = m_t.section(SK::ContinuedHeader); continued >= 0)
        h += height(bare(continued, &first));
    for (int g : continuedGroups(prevRuns, first.runs))
        h += height(bare(m_t.groups[g].continued, &first));
    return h;
}

bool ReportPages::Engine::begin(QString *error)
{
    m_begun = true;
    m_cursor = m_fresh;
    if (!m_rows->start(0, error)) {
        // A failed start also counts as finished, so that callers who repeat count() until it
        // returns true come to an end and then look at the error.
        m_failed = m_counted = true;
        m_error = *error;
        return false;
    }
    return true;
}

// A section is placed once what must stay with it is known.
bool ReportPages::Engine::ready() const
{
    if (m_pending.isEmpty())
        return false;
    // Nothing more will come, so whatever is left can be placed, headings too.
    if (m_cursor.ended)
        return true;
    // A run of group headings waits for the section after it.
    for (const Block &b : m_pending) {
        // Two group headers alone must wait; once a detail follows them, all three can be placed
        // one after the other.
        if (!b.keepWithNext)
            return true;
    }
    return false;
}

// Gives a section its page, starting a new one when the room is used up. Sections are placed
// whole: one taller than a page starts at its top and runs past the bottom. The section must
// already be out of m_pending.
void ReportPages::Engine::place(const Block &b)
{
    auto startAt = [&](const Block &first) {
        PageStart s;
        // The step's cursor is still here because count() drops old ones after place(), not
        // before.
        for (const auto &[call, cursor] : m_before) {
            if (call == first.call) {
                s.cursor = cursor;
                break;
            }
        }
        // The page may begin in the middle of a step; seek() makes that step again and leaves out
        // this many sections.
        s.skip = first.indexInCall;
        s.prevRuns = m_prevRuns;
        // Kept for every page: only what going on from there needs.
        for (qsizetype i = 0; i < s.cursor.prev.size(); ++i) {
            if (!m_resumeColumns.contains(int(i)))
                s.cursor.prev[i] = QVariant();
        }
        m_pages << s;
        m_pageOpen = true;
    };
    if (!m_pageOpen) {
        startAt(b);
        m_y = top(b, {}, true);
    } else {
        // A group heading stays with what follows it.
        double need = b.height;
        for (int j = 0; j < m_pending.size() - 1 && m_pending[j].keepWithNext; ++j)
            need += m_pending[j + 1].height;
        if (m_y + need > m_bottom && m_pages.last().blocks > 0) {
            startAt(b);
            // Uses the runs of the page before, so m_prevRuns may change only after this.
            m_y = top(b, m_prevRuns, false);
        }
    }
    m_y += b.height;
    ++m_pages.last().blocks;
    if (m_pages.size() == 1)
        m_firstPage << b;
    m_prevRuns = b.runs;
}

// Carries the count on by up to the given number of reading steps. True means it is over, by
// success or by failure, which error() tells; false asks for another call. Callers may paint
// finished pages between calls.
bool ReportPages::Engine::count(int rows)
{
    if (m_counted)
        return true;
    m_rows = m_countRows;
    // Puts the drawing's source back on every way out, early returns included.
    const auto drawAgain = qScopeGuard([this] { m_rows = m_drawRows; });
    if (!m_begun) {
        QString error;
        if (!begin(&error))
            return true;
    }
    QList<Block> made;
    for (int n = 0; n < rows;) {
        while (ready()) {
            const Block b = m_pending.takeFirst();
            place(b);
            // Cursors of steps whose sections are all placed are done with.
            const qint64 oldest = m_pending.isEmpty() ? m_cursor.calls : m_pending.first().call;
            while (!m_before.isEmpty() && m_before.first().first < oldest)
                m_before.removeFirst();
        }
        if (m_cursor.ended)
            break;
        // A copy, because produce() moves the cursor on and a page may have to begin from where it
        // stood.
        const Cursor before = m_cursor;
        if (!produce(m_cursor, made, false)) {
            if (!m_error.isEmpty()) {
                m_failed = m_counted = true;
                m_rows->stop();
                return true;
            }
            break;
        }
        m_before << std::pair{before.calls, before};
        m_pending << made;
        held(m_pending.size());
        ++n;
        // Forces one more round, which places what is left and then stops. If 500 steps were asked
        // for and the rows end in the 500th, n goes back from 500 to 499; if they end in the
        // 120th, it jumps ahead to 499.
        if (m_cursor.ended)
            n = rows - 1; // the last sections are placed next round
    }
    if (!m_cursor.ended || !m_pending.isEmpty())
        return false;
    // If no section was placed there is still one page, for the page header and footer.
    if (m_pages.isEmpty()) {
        PageStart s;
        s.cursor = m_fresh;
        m_pages << s;
    }
    m_total = m_cursor.read;
    m_grand = m_cursor.sums;
    // The kept header was made with zeros, as the totals are known just now.
    for (Block &b : m_firstPage) {
        if (b.section == m_t.section(SK::ReportHeader)) {
            b.count = m_total;
            b.sums = m_grand;
        }
    }
    m_counted = true;
    m_rows->stop();
    // The source just stopped may be the drawing's too, so the next page has to seek.
    m_nextPage = -1;
    return true;
}

// Fixed columns get their width first and the others divide the rest by their shares. On 1000
// pixels with 200 fixed, shares of 1 and 3 get 200 and 600. The result is kept by column set.
QList<std::pair<double, double>> ReportPages::Engine::columns(int set) const
{
    auto it = m_columns.find(set);
    if (it != m_columns.end())
        return it.value();
    const QList<tmpl::Column> &cols = m_t.columnSets[set].columns;
    double fixed = 0, shares = 0;
    for (const tmpl::Column &c : cols) {
        fixed += px(c.mm);
        shares += c.share;
    }
    // Fixed columns wider than the page leave the others no width, but not a negative one.
    const double rest = std::max(0.0, m_size.width() - fixed);
    QList<std::pair<double, double>> out;
    double x = 0;
    for (const tmpl::Column &c : cols) {
        const double w = c.share > 0 ? rest * c.share / shares : px(c.mm);
        out << std::pair{x, w};
        x += w;
    }
    m_columns.insert(set, out);
    return out;
}

QVariant ReportPages::Engine::value(const Field &f, const Block &b, int page, int pages) const
{
    switch (f.kind) {
    case Field::Kind::Column:
        return b.hasRow ? b.row[f.column] : QVariant();
    case Field::Kind::Sum: return b.sums[m_sumSlot.value(f.column)].toSqlText();
    case Field::Kind::Count: return qlonglong(b.count);
    case Field::Kind::Page: return page;
    // While the count runs the number of pages is unknown; paintPage() passes 0 and an ellipsis is
    // printed.
    case Field::Kind::Pages: return pages > 0 ? QVariant(pages) : QVariant(QStringLiteral("…"));
    case Field::Kind::From: return m_c.from.isValid() ? QVariant(m_c.from) : QVariant();
    case Field::Kind::To: return m_c.to.isValid() ? QVariant(m_c.to) : QVariant();
    case Field::Kind::Printed: return m_c.printed;
    case Field::Kind::Report: return m_c.reportName;
    case Field::Kind::Company: return m_c.companyName;
    }
    return {};
}

QString ReportPages::Engine::text(const tmpl::Text &t, const Block &b, int page, int pages) const
{
    QString out;
    for (const tmpl::Text::Piece &piece : t.pieces) {
        if (!piece.field) {
            out += piece.literal;
            continue;
        }
        tmpl::Format format = piece.field->format;
        // value() hands a sum over as text, so without a format of its own it has to be told to
        // print as a number.
        if (format.kind == tmpl::Format::Kind::Default && piece.field->kind == Field::Kind::Sum)
            format.kind = tmpl::Format::Kind::Number;
        const QVariant v = value(*piece.field, b, page, pages);
        out += formatReportValue(v, format, m_c.locale);
        // The word after a number: with "row" and "rows" as the two forms, 1 gives the first, and
        // 0 or 3 the second. A missing value gets no word.
        if (!format.one.isEmpty() && !v.isNull())
            out += QLatin1Char(' ') + (v.toLongLong() == 1 ? format.one : format.many);
    }
    return out;
}

// Paints the lines of a section from y down and returns the y below them, where the next section
// goes.
double ReportPages::Engine::paintSection(QPainter &p, const Block &b, double y, int page, int pages)
{
    const int section = b.section;
    const double pad = px(CellPaddingMm);
    const QList<Line> &lines = m_t.sections[section].lines;
    for (int i = 0; i < lines.size(); ++i) {
        const Line &l = lines[i];
        if (!shown(l, b))
            continue;
        const double h = m_lineHeights[section][i];
        if (l.kind == Line::Kind::Space) {
            y += h;
            continue;
        }
        if (l.kind == Line::Kind::Rule) {
            QPen pen(Qt::black);
            // At least one pixel wide, so that a thin rule doesn't fade on a coarse device.
            pen.setWidthF(std::max(1.0, px(l.mm)));
            p.setPen(pen);
            const double mid = y + h / 2;
            p.drawLine(QPointF(0, mid), QPointF(m_size.width(), mid));
            y += h;
            continue;
        }
        FontSlot &f = font(l.style);
        p.setFont(f.font);
        p.setPen(Qt::black);
        // Centres the text in its line. A font 20 pixels high with an ascent of 16 has a line of
        // 25, and its baseline lies 2.5 + 16 = 18.5 below y.
        const double baseline = y + (h - f.height) / 2 + f.ascent;
        auto draw = [&](const QString &s, double x, double w, Qt::Alignment align) {
            if (s.isEmpty())
                return;
            const FittedText fit = fitCellText(s, f.metrics, std::max(0.0, w - 2 * pad));
            double at = x + pad;
            // Uses the width after fitting, so squeezed or shortened text still ends at the right
            // edge.
            if (align & Qt::AlignRight)
                at = x + w - pad - fit.width;
            else if (align & Qt::AlignHCenter)
                at = x + (w - fit.width) / 2;
            if (fit.scale < 1) {
                // Squeezes the width alone. The origin is moved to the start of the text first, as
                // scaling would otherwise shift its position too.
                p.save();
                p.translate(at, baseline);
                p.scale(fit.scale, 1);
                p.drawText(QPointF(0, 0), fit.text);
                p.restore();
            } else {
                p.drawText(QPointF(at, baseline), fit.text);
            }
        };
        // A text line has its one cell across the whole page; other lines spread their cells over
        // a column set.
        if (l.kind == Line::Kind::Text) {
            draw(text(l.cells[0], b, page, pages), 0, m_size.width(), l.style.align);
        } else {
            const QList<std::pair<double, double>> cols = columns(l.columnSet);
            const QList<tmpl::Column> &defined = m_t.columnSets[l.columnSet].columns;
            for (int i = 0; i < l.cells.size(); ++i)
                draw(text(l.cells[i], b, page, pages), cols[i].first, cols[i].second, defined[i].align);
        }
        y += h;
    }
    return y;
}

// Puts the drawing at the start of a page: takes back the stored cursor, starts the source at its
// row and makes the first step again. If a page broke between a step's group footer and the header
// after it, skip is 1 and the footer is left out. m_rows must already be the drawing's source.
bool ReportPages::Engine::seek(int page)
{
    const PageStart &s = m_pages[page];
    m_drawCursor = s.cursor;
    m_queue.clear();
    QString error;
    if (!m_rows->start(m_drawCursor.read, &error)) {
        m_error = error;
        return false;
    }
    m_drawing = true;
    QList<Block> made;
    if (!m_drawCursor.ended) {
        if (produce(m_drawCursor, made, m_counted))
            m_queue << made.mid(s.skip);
        else if (!m_error.isEmpty())
            return false;
    }
    m_nextPage = page;
    return true;
}

// True with fewer sections than wanted means that the rows have ended; false means that reading
// failed.
bool ReportPages::Engine::fill(int want)
{
    QList<Block> made;
    while (m_queue.size() < want && !m_drawCursor.ended) {
        if (!produce(m_drawCursor, made, m_counted)) {
            if (!m_error.isEmpty())
                return false;
            break;
        }
        m_queue << made;
        held(m_queue.size());
    }
    return true;
}

bool ReportPages::Engine::paintPage(QPainter &p, int index)
{
    m_rows = m_drawRows;
    // Until the count is over, the last page may still get sections and can't be painted.
    if (index < 0 || index >= m_pages.size() || (!m_counted && index >= m_pages.size() - 1)) {
        m_error = QStringLiteral("The page has not been laid out.");
        return false;
    }
    m_error.clear();
    // The first page comes from the kept sections and reads no rows. Other pages go on from the
    // queue when they follow the page painted last, and seek otherwise.
    const bool kept = index == 0 && !m_firstPage.isEmpty();
    if (kept) {
        m_queue = m_firstPage;
        // The queue no longer belongs to the drawing cursor, so a later page must not go on from
        // it.
        m_drawing = false;
    } else if ((!m_drawing || index != m_nextPage) && !seek(index)) {
        m_nextPage = -1;
        return false;
    }
    const PageStart &s = m_pages[index];
    const int number = index + 1;
    const int pages = m_counted ? int(m_pages.size()) : 0;
    if (!fill(1)) {
        m_nextPage = -1;
        return false;
    }
    // Points into the queue, so it holds just until the sections are taken out below; the footer
    // uses the copy in last instead.
    const Block *first = m_queue.isEmpty() || s.blocks == 0 ? nullptr : &m_queue.first();
    const int header = m_t.section(SK::PageHeader);
    const int footer = m_t.section(SK::PageFooter);
    double y = 0;
    if (header >= 0)
        y = paintSection(p, bare(header, first), 0, number, pages);
    // The same headings in the same order as top() measured.
    if (number > 1 && first) {
        if (const int continued = m_t.section(SK::ContinuedHeader); continued >= 0)
            y = paintSection(p, bare(continued, first), y, number, pages);
        for (int g : continuedGroups(s.prevRuns, first->runs))
            y = paintSection(p, bare(m_t.groups[g].continued, first), y, number, pages);
    }
    Block last;
    bool any = false;
    for (int i = 0; i < s.blocks; ++i) {
        if (!fill(1)) {
            m_nextPage = -1;
            return false;
        }
        // The count found more sections for this page than the rows give now.
        if (m_queue.isEmpty()) {
            m_error = QStringLiteral("The rows changed while the report was shown.");
            m_nextPage = -1;
            return false;
        }
        const Block b = m_queue.takeFirst();
        y = paintSection(p, b, y, number, pages);
        last = b;
        any = true;
    }
    // Stands at the foot of the page by its real height, which may be less than the room kept for
    // it, and speaks of the page's last section.
    if (footer >= 0) {
        const Block f = bare(footer, any ? &last : first);
        paintSection(p, f, m_size.height() - height(f), number, pages);
    }
    m_nextPage = kept ? -1 : index + 1;
    return true;
}

ReportPages::ReportPages(const tmpl::Template &t, const ReportContext &context, std::shared_ptr<ReportRows> rows,
                         const QPaintDevice *metrics, const QSizeF &pageSize, std::shared_ptr<ReportRows> drawRows)
    : d(std::make_unique<Engine>(t, context, std::move(rows), metrics, pageSize, std::move(drawRows)))
{
}

// Defaulted here because deleting the engine needs its full definition.
ReportPages::~ReportPages() = default;

bool ReportPages::count(int rows)
{
    return d->count(rows);
}

// Also true after a failure or a release() that cut the count short, so look at error() too.
bool ReportPages::counted() const
{
    return d->m_counted;
}

QString ReportPages::error() const
{
    return d->m_error;
}

// Pages that can be painted now. While counting, the page still being filled is left out: three
// begun give 2. After a failure there are none.
int ReportPages::pageCount() const
{
    if (d->m_failed)
        return 0;
    if (d->m_counted)
        return int(d->m_pages.size());
    return std::max(0, int(d->m_pages.size()) - 1);
}

// Rows read by the count; drawing doesn't change it.
qsizetype ReportPages::rowsRead() const
{
    return d->m_cursor.read;
}

bool ReportPages::paintPage(QPainter &p, int index)
{
    return d->paintPage(p, index);
}

// Stops the drawing's source but keeps the page starts, so a later paintPage() seeks and goes on.
void ReportPages::pause()
{
    d->m_drawRows->stop();
    d->m_drawing = false;
    d->m_nextPage = -1;
}

// Stops both sources. A count not yet over ends here as cancelled, with no pages; a finished one
// keeps its pages.
void ReportPages::release()
{
    pause();
    d->m_countRows->stop();
    if (!d->m_counted) {
        d->m_counted = d->m_failed = true;
        d->m_error = ReportLayout::cancelledMessage();
    }
}

int ReportPages::mostHeldSections() const
{
    return d->m_mostHeld;
}

// Fits text into a width. A figure is squeezed, since one cut short would read as another number:
// 100 pixels in a width of 80 give a scale of 0.8. Other text is cut with an ellipsis.
FittedText fitCellText(const QString &text, const QFontMetricsF &metrics, double width)
{
    FittedText out{text, 1, metrics.horizontalAdvance(text)};
    if (out.width <= width)
        return out;
    if (isFigure(text)) {
        out.scale = width > 0 ? width / out.width : 0;
        out.width = width;
        return out;
    }
    out.text = metrics.elidedText(text, Qt::ElideRight, width);
    // Measured again, as the cut text may be narrower than the width and its alignment depends on
    // this.
    out.width = metrics.horizontalAdvance(out.text);
    return out;
}

// The shared pointer has a deleter that does nothing: the data stays the caller's and must live as
// long as the layout uses it.
ReportLayout::ReportLayout(const tmpl::Template &t, const ReportData &data, const ReportContext &context)
    : m_t(t), m_rows(std::make_shared<HeldRows>(std::shared_ptr<const ReportData>(&data, [](const ReportData *) {}))),
      m_context(context)
{
}

ReportLayout::ReportLayout(const tmpl::Template &t, std::shared_ptr<ReportRows> rows, const ReportContext &context)
    : m_t(t), m_rows(std::move(rows)), m_context(context)
{
}

// The template's margins are in millimetres. Returns false if the device doesn't take the layout.
bool ReportLayout::applyPage(const tmpl::Template &t, QPagedPaintDevice *device)
{
    return device->setPageLayout(QPageLayout(QPageSize(t.pageSize), t.orientation,
                                             QMarginsF(t.marginLeft, t.marginTop, t.marginRight, t.marginBottom),
                                             QPageLayout::Millimeter));
}

QString ReportLayout::cancelledMessage()
{
    return QStringLiteral("The report was cancelled.");
}

// Counts the whole report, then paints it page by page. The device needs its page layout
// beforehand, see applyPage(), and error must not be null, as it is written on each failure.
bool ReportLayout::paint(QPagedPaintDevice *device, QString *error, const ReportProgress &progress)
{
    // The area inside the margins, in the device's pixels.
    const QSizeF size = device->pageLayout().paintRectPixels(device->logicalDpiX()).size();
    ReportPages pages(m_t, m_context, m_rows, device, size);
    // Counted in steps, so that a long report tells how far it is and can
    // be stopped.
    while (!pages.count(500)) {
        // While counting, progress gets the pages finished so far and a total of 0; while
        // painting, the page's index and the real total. Returning false cancels.
        if (progress && !progress(pages.pageCount(), 0, true)) {
            // Count and drawing share one source here, so this stops the count's reading as well.
            pages.pause();
            *error = cancelledMessage();
            return false;
        }
    }
    // count() returns true after a failure too, so this comes before the pages are used.
    if (!pages.error().isEmpty()) {
        *error = QStringLiteral("The rows of the report could not be read: %1").arg(pages.error());
        return false;
    }
    m_pageCount = pages.pageCount();
    QPainter p;
    if (!p.begin(device)) {
        *error = QStringLiteral("The report could not be drawn on the chosen output.");
        return false;
    }
    for (int i = 0; i < m_pageCount; ++i) {
        if (progress && !progress(i, m_pageCount, false)) {
            p.end();
            pages.pause();
            *error = cancelledMessage();
            return false;
        }
        // Asked for before each page but the first, so that no blank page follows the last.
        if (i > 0)
            device->newPage();
        if (!pages.paintPage(p, i)) {
            p.end();
            pages.pause();
            *error = QStringLiteral("The rows of the report could not be read: %1").arg(pages.error());
            return false;
        }
    }
    p.end();
    pages.pause();
    return true;
}

} // namespace mercanta
