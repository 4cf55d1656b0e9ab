#include "reports/reportlayout.h"

#include "data/money.h"
#include "reports/reportformat.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>

namespace mercanta {

namespace {

using tmpl::Field;
using tmpl::Line;
using tmpl::Section;
using SK = tmpl::Section::Kind;

constexpr double CellPaddingMm = 0.8;
constexpr double LineSpacing = 1.25;

// One placed section: the row it speaks of and the rows its totals cover.
struct Block {
    int section = -1;
    int row = -1;
    int first = 0, last = 0; // [first, last)
    bool keepWithNext = false;
    QList<int> runs; // the run of each group level the block lies in, outermost first
};

struct Page {
    int firstBlock = 0, endBlock = 0;
    int firstRow = -1, lastRow = -1;
};

struct FontSlot {
    QFont font;
    double ascent = 0;
    double height = 0;
    QFontMetricsF metrics{QFont()};
};

class Painter
{
public:
    Painter(const tmpl::Template &t, const ReportData &d, const ReportContext &c, QPagedPaintDevice *device)
        : m_t(t), m_data(d), m_c(c), m_device(device)
    {
        m_dpi = device->logicalDpiY();
        m_size = device->pageLayout().paintRectPixels(device->logicalDpiX()).size();
        for (const Section &s : m_t.sections) {
            QList<double> heights;
            double full = 0;
            for (const Line &l : s.lines) {
                heights << lineHeight(l);
                full += heights.last();
            }
            m_lineHeights << heights;
            m_fullHeights << full;
        }
        prepareSums();
    }

    double px(double mm) const { return mm * m_dpi / 25.4; }

    QList<Block> blocks() const;
    QList<Page> paginate(const QList<Block> &blocks) const;
    // The group levels whose runs go on from the block before onto this one.
    QList<int> continuedGroups(const QList<Block> &blocks, int block) const;
    // What a page begun at the block prints above it.
    double top(const QList<Block> &blocks, int block, bool firstPage) const;
    void paintPage(QPainter &p, const QList<Block> &blocks, const Page &page, int number, int count);

private:
    FontSlot &font(const tmpl::Style &s)
    {
        const double size = s.size > 0 ? s.size : m_t.fontSize;
        const QString key = QStringLiteral("%1/%2/%3").arg(s.bold).arg(s.italic).arg(size);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            QFont f(m_t.fontFamily);
            f.setPointSizeF(size);
            f.setBold(s.bold);
            f.setItalic(s.italic);
            FontSlot slot;
            slot.font = QFont(f, m_device);
            slot.metrics = QFontMetricsF(slot.font, m_device);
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
    void prepareSums();
    bool shown(const Line &l, int row) const;
    double height(int section, int row) const;
    QString text(const tmpl::Text &t, const Block &b, int page, int pages) const;
    QVariant value(const Field &f, const Block &b, int page, int pages) const;
    double paintSection(QPainter &p, int section, const Block &b, double y, int page, int pages);
    QList<std::pair<double, double>> columns(int set) const; // x and width of each

    const tmpl::Template &m_t;
    const ReportData &m_data;
    const ReportContext &m_c;
    QPagedPaintDevice *m_device;
    double m_dpi = 72;
    QSizeF m_size;
    QList<QList<double>> m_lineHeights;
    QList<double> m_fullHeights; // every line printed
    QHash<QString, FontSlot> m_fonts;
    QHash<int, QList<Money>> m_prefix; // column -> running totals, one more than rows
    mutable QHash<int, QList<std::pair<double, double>>> m_columns;
};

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

void Painter::prepareSums()
{
    for (const Section &s : m_t.sections) {
        for (const Line &l : s.lines) {
            for (const tmpl::Text &cell : l.cells) {
                for (const tmpl::Text::Piece &piece : cell.pieces) {
                    if (!piece.field || piece.field->kind != Field::Kind::Sum || m_prefix.contains(piece.field->column))
                        continue;
                    const int col = piece.field->column;
                    QList<Money> run;
                    run.reserve(m_data.rows.size() + 1);
                    Money total;
                    run << total;
                    for (const QVariantList &row : m_data.rows) {
                        total += Money::fromVariant(row[col]).value_or(Money());
                        run << total;
                    }
                    m_prefix.insert(col, run);
                }
            }
        }
    }
}

bool Painter::shown(const Line &l, int row) const
{
    if (l.show == Line::Show::Always)
        return true;
    bool any = false, all = true;
    for (const tmpl::Text &cell : l.cells) {
        for (const tmpl::Text::Piece &piece : cell.pieces) {
            if (!piece.field || piece.field->kind != Field::Kind::Column)
                continue;
            const bool has = row >= 0
                && !formatReportValue(m_data.rows[row][piece.field->column], piece.field->format, m_c.locale)
                        .trimmed()
                        .isEmpty();
            any = any || has;
            all = all && has;
        }
    }
    return l.show == Line::Show::IfAny ? any : all;
}

double Painter::height(int section, int row) const
{
    const QList<Line> &lines = m_t.sections[section].lines;
    double h = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (shown(lines[i], row))
            h += m_lineHeights[section][i];
    }
    return h;
}

QList<Block> Painter::blocks() const
{
    QList<Block> out;
    const int n = int(m_data.rows.size());
    QList<int> runs; // of the levels the next block lies in
    int runCount = 0;
    auto add = [&](int section, int row, int first, int last, bool keep = false) {
        if (section >= 0 && !m_t.sections[section].lines.isEmpty())
            out << Block{section, row, first, last, keep, runs};
    };
    add(m_t.section(SK::ReportHeader), n ? 0 : -1, 0, n);
    if (n == 0) {
        add(m_t.section(SK::NoRows), -1, 0, 0);
        add(m_t.section(SK::ReportFooter), -1, 0, 0);
        return out;
    }
    const int levels = int(m_t.groups.size());
    const int detail = m_t.section(SK::Detail);
    // Where each group level's current run began.
    QList<int> start(levels, 0);
    auto sameGroup = [&](int level, int a, int b) {
        const int c = m_t.groups[level].column;
        return m_data.rows[a][c] == m_data.rows[b][c];
    };
    for (int i = 0; i < n; ++i) {
        int changed = levels; // the outermost level that starts anew at row i
        if (i == 0) {
            changed = 0;
        } else {
            for (int g = 0; g < levels; ++g) {
                if (!sameGroup(g, i, i - 1)) {
                    changed = g;
                    break;
                }
            }
            for (int g = levels - 1; g >= changed; --g) {
                add(m_t.groups[g].footer, i - 1, start[g], i);
                runs.removeLast();
            }
        }
        for (int g = changed; g < levels; ++g) {
            start[g] = i;
            runs << runCount++;
            add(m_t.groups[g].header, i, i, i, true);
        }
        add(detail, i, i, i + 1);
    }
    for (int g = levels - 1; g >= 0; --g) {
        add(m_t.groups[g].footer, n - 1, start[g], n);
        runs.removeLast();
    }
    add(m_t.section(SK::ReportFooter), n - 1, 0, n);
    return out;
}

QList<int> Painter::continuedGroups(const QList<Block> &blocks, int block) const
{
    QList<int> out;
    if (block <= 0 || block >= blocks.size())
        return out;
    const QList<int> &before = blocks[block - 1].runs;
    const QList<int> &here = blocks[block].runs;
    for (int g = 0; g < std::min(before.size(), here.size()) && before[g] == here[g]; ++g) {
        if (m_t.groups[g].continued >= 0)
            out << g;
    }
    return out;
}

double Painter::top(const QList<Block> &blocks, int block, bool firstPage) const
{
    // The page header speaks of the page's first row, the first block's
    // (every block has a row when there are any).
    const int row = block < blocks.size() ? blocks[block].row : -1;
    double h = 0;
    if (const int header = m_t.section(SK::PageHeader); header >= 0)
        h += height(header, row);
    if (firstPage)
        return h;
    if (const int continued = m_t.section(SK::ContinuedHeader); continued >= 0)
        h += height(continued, row);
    for (int g : continuedGroups(blocks, block))
        h += height(m_t.groups[g].continued, row);
    return h;
}

QList<Page> Painter::paginate(const QList<Block> &blocks) const
{
    const int footer = m_t.section(SK::PageFooter);
    // The footer's row is known only once the page is full, so room is
    // kept for all its lines.
    const double bottom = m_size.height() - (footer >= 0 ? m_fullHeights[footer] : 0);
    QList<Page> pages;
    Page page;
    double y = top(blocks, 0, true);
    for (int i = 0; i < blocks.size(); ++i) {
        // A group heading stays with what follows it.
        double need = height(blocks[i].section, blocks[i].row);
        for (int j = i; j < blocks.size() - 1 && blocks[j].keepWithNext; ++j)
            need += height(blocks[j + 1].section, blocks[j + 1].row);
        if (y + need > bottom && i > page.firstBlock) {
            page.endBlock = i;
            pages << page;
            page = Page();
            page.firstBlock = i;
            y = top(blocks, i, false);
        }
        y += height(blocks[i].section, blocks[i].row);
        if (blocks[i].row >= 0) {
            if (page.firstRow < 0)
                page.firstRow = blocks[i].row;
            page.lastRow = blocks[i].row;
        }
    }
    page.endBlock = int(blocks.size());
    pages << page;
    // Page headers speak of the row that the page goes on with.
    int last = -1;
    for (Page &p : pages) {
        if (p.firstRow < 0) {
            p.firstRow = last;
            p.lastRow = last;
        }
        last = p.lastRow;
    }
    return pages;
}

QList<std::pair<double, double>> Painter::columns(int set) const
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

QVariant Painter::value(const Field &f, const Block &b, int page, int pages) const
{
    switch (f.kind) {
    case Field::Kind::Column:
        return b.row >= 0 ? m_data.rows[b.row][f.column] : QVariant();
    case Field::Kind::Sum: {
        const QList<Money> &run = m_prefix[f.column];
        return (run[b.last] - run[b.first]).toSqlText();
    }
    case Field::Kind::Count: return qlonglong(b.last - b.first);
    case Field::Kind::Page: return page;
    case Field::Kind::Pages: return pages;
    case Field::Kind::From: return m_c.from.isValid() ? QVariant(m_c.from) : QVariant();
    case Field::Kind::To: return m_c.to.isValid() ? QVariant(m_c.to) : QVariant();
    case Field::Kind::Printed: return m_c.printed;
    case Field::Kind::Report: return m_c.reportName;
    case Field::Kind::Company: return m_c.companyName;
    }
    return {};
}

QString Painter::text(const tmpl::Text &t, const Block &b, int page, int pages) const
{
    QString out;
    for (const tmpl::Text::Piece &piece : t.pieces) {
        if (!piece.field) {
            out += piece.literal;
            continue;
        }
        tmpl::Format format = piece.field->format;
        if (format.kind == tmpl::Format::Kind::Default && piece.field->kind == Field::Kind::Sum)
            format.kind = tmpl::Format::Kind::Number;
        const QVariant v = value(*piece.field, b, page, pages);
        out += formatReportValue(v, format, m_c.locale);
        if (!format.one.isEmpty() && !v.isNull())
            out += QLatin1Char(' ') + (v.toLongLong() == 1 ? format.one : format.many);
    }
    return out;
}

double Painter::paintSection(QPainter &p, int section, const Block &b, double y, int page, int pages)
{
    const double pad = px(CellPaddingMm);
    const QList<Line> &lines = m_t.sections[section].lines;
    for (int i = 0; i < lines.size(); ++i) {
        const Line &l = lines[i];
        if (!shown(l, b.row))
            continue;
        const double h = m_lineHeights[section][i];
        if (l.kind == Line::Kind::Space) {
            y += h;
            continue;
        }
        if (l.kind == Line::Kind::Rule) {
            QPen pen(Qt::black);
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
        const double baseline = y + (h - f.height) / 2 + f.ascent;
        auto draw = [&](const QString &s, double x, double w, Qt::Alignment align) {
            if (s.isEmpty())
                return;
            const FittedText fit = fitCellText(s, f.metrics, std::max(0.0, w - 2 * pad));
            double at = x + pad;
            if (align & Qt::AlignRight)
                at = x + w - pad - fit.width;
            else if (align & Qt::AlignHCenter)
                at = x + (w - fit.width) / 2;
            if (fit.scale < 1) {
                p.save();
                p.translate(at, baseline);
                p.scale(fit.scale, 1);
                p.drawText(QPointF(0, 0), fit.text);
                p.restore();
            } else {
                p.drawText(QPointF(at, baseline), fit.text);
            }
        };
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

void Painter::paintPage(QPainter &p, const QList<Block> &blocks, const Page &page, int number, int count)
{
    const int header = m_t.section(SK::PageHeader);
    const int footer = m_t.section(SK::PageFooter);
    double y = 0;
    if (header >= 0)
        y = paintSection(p, header, Block{header, page.firstRow, 0, 0, false, {}}, 0, number, count);
    if (number > 1) {
        if (const int continued = m_t.section(SK::ContinuedHeader); continued >= 0)
            y = paintSection(p, continued, Block{continued, page.firstRow, 0, 0, false, {}}, y, number, count);
        for (int g : continuedGroups(blocks, page.firstBlock)) {
            const int s = m_t.groups[g].continued;
            y = paintSection(p, s, Block{s, blocks[page.firstBlock].row, 0, 0, false, {}}, y, number, count);
        }
    }
    for (int i = page.firstBlock; i < page.endBlock; ++i)
        y = paintSection(p, blocks[i].section, blocks[i], y, number, count);
    if (footer >= 0)
        paintSection(p, footer, Block{footer, page.lastRow, 0, 0, false, {}},
                     m_size.height() - height(footer, page.lastRow), number, count);
}

} // namespace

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
    out.width = metrics.horizontalAdvance(out.text);
    return out;
}

ReportLayout::ReportLayout(const tmpl::Template &t, const ReportData &data, const ReportContext &context)
    : m_t(t), m_data(data), m_context(context)
{
}

bool ReportLayout::applyPage(const tmpl::Template &t, QPagedPaintDevice *device)
{
    return device->setPageLayout(QPageLayout(QPageSize(t.pageSize), t.orientation,
                                             QMarginsF(t.marginLeft, t.marginTop, t.marginRight, t.marginBottom),
                                             QPageLayout::Millimeter));
}

bool ReportLayout::paint(QPagedPaintDevice *device, QString *error)
{
    Painter painter(m_t, m_data, m_context, device);
    const QList<Block> blocks = painter.blocks();
    const QList<Page> pages = painter.paginate(blocks);
    m_pageCount = int(pages.size());
    QPainter p;
    if (!p.begin(device)) {
        *error = QStringLiteral("The report could not be drawn on the chosen output.");
        return false;
    }
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            device->newPage();
        painter.paintPage(p, blocks, pages[i], i + 1, m_pageCount);
    }
    p.end();
    return true;
}

} // namespace mercanta
