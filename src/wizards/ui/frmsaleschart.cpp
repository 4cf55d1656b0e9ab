/*
 * Charts a period's sales by month in a modal dialog, with the figures in a table below, and
 * prints, previews or saves both. Either choice box leads to showFilter(), which reads the figures
 * and, only if that succeeds, changes the filter, the model and the chart. The chart, its caption
 * and the drawn table all take their figures from the model, so it has to be filled first. Paper,
 * preview and files share paint(), which draws on any painter within a given area.
 */
#include "wizards/ui/frmsaleschart.h"

#include "common/documentcodes.h"
#include "common/ui/barchart.h"
#include "common/programinfo.h"
#include "common/ui/waitcursor.h"
#include "help/helpbook.h"
#include "help/ui/frmhelp.h"
#include "reports/reportrunner.h"
#include "wizards/wizardsql.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QVBoxLayout>

namespace mercanta {

namespace {

// Can be called while a WaitCursor is alive, as from showFilter() and saveAs(), so it holds a
// NormalCursor for as long as the box is open.
void tell(QWidget *owner, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ProgramInfo::title), text, QMessageBox::Ok, owner);
    NormalCursor normal;
    box.exec();
}

// Short enough for the chart's title: "1 Jan 2026".
QString longDate(const QDate &d)
{
    return QLocale().toString(d, QStringLiteral("d MMM yyyy"));
}

} // namespace

frmSalesChart::frmSalesChart(Session &session, const Period &period, QWidget *owner)
    : QDialog(owner), m_session(session), m_period(period)
{
    setObjectName(QStringLiteral("frmSalesChart"));
    setWindowTitle(QStringLiteral("Sales Chart"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setModal(true);

    auto *outer = new QVBoxLayout(this);
    auto *choice = new QHBoxLayout;
    auto *show = new QLabel(QStringLiteral("&Show:"), this);
    cmbScope = new QComboBox(this);
    cmbScope->setObjectName(QStringLiteral("cmbScope"));
    // The entries stand in the order of ChartScope, because scopeChosen() and itemChosen() cast
    // the index straight to it. A new scope has to be added in both places at the same position.
    cmbScope->addItems({QStringLiteral("The whole business"), QStringLiteral("A category"), QStringLiteral("A product"),
                        QStringLiteral("A customer")});
    show->setBuddy(cmbScope);
    cmbItem = new QComboBox(this);
    cmbItem->setObjectName(QStringLiteral("cmbItem"));
    cmbItem->setMinimumContentsLength(28);
    cmbItem->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbItem->setEnabled(false);
    choice->addWidget(show);
    choice->addWidget(cmbScope);
    choice->addWidget(cmbItem, 1);
    outer->addLayout(choice);

    m_view = BarChartView::create(this);
    m_view->setObjectName(QStringLiteral("chtSales"));
    m_view->setMinimumSize(560, 280);
    outer->addWidget(m_view, 3);

    m_model = new MonthlySalesModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tblMonths"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    outer->addWidget(m_table, 2);

    auto *buttons = new QHBoxLayout;
    cmdPrint = new QPushButton(QStringLiteral("&Print..."), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPreview = new QPushButton(QStringLiteral("Pre&view..."), this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdSave = new QPushButton(QStringLiteral("&Save As..."), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setDefault(true);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdPreview);
    buttons->addWidget(cmdSave);
    buttons->addStretch(1);
    buttons->addWidget(close);
    outer->addLayout(buttons);

    connect(cmdPrint, &QPushButton::clicked, this, &frmSalesChart::print);
    connect(cmdPreview, &QPushButton::clicked, this, &frmSalesChart::preview);
    connect(cmdSave, &QPushButton::clicked, this, &frmSalesChart::saveAs);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // activated() comes only from a choice by the user. Filling the item box or setting its index
    // in code does not emit it, so neither starts a read of the database.
    connect(cmbScope, &QComboBox::activated, this, &frmSalesChart::scopeChosen);
    connect(cmbItem, &QComboBox::activated, this, &frmSalesChart::itemChosen);

    resize(760, 620);
    // The first read happens here, with the default filter for the whole business. It needs the
    // view and the model, so it stays last; if it fails, the message appears before the dialog
    // does and the table stays empty.
    showFilter({});
}

// Describes what is charted now, from m_filter and the model's months, so both have to be up to
// date when it is called. It serves as the chart's title, also when nothing was sold.
QString frmSalesChart::caption() const
{
    QString what;
    switch (m_filter.scope) {
    case ChartScope::Business: what = QStringLiteral("the whole business"); break;
    case ChartScope::Category: what = QStringLiteral("the category %1").arg(m_filter.name); break;
    case ChartScope::Product: what = QStringLiteral("the product %1").arg(m_filter.name); break;
    case ChartScope::Customer: what = QStringLiteral("the customer %1").arg(m_filter.name); break;
    }
    const QString period = QStringLiteral("%1 to %2").arg(longDate(m_period.start), longDate(m_period.end));
    if (nothingSold(m_model->months()))
        return QStringLiteral("No sales from %1 for %2.").arg(period, what);
    return QStringLiteral("Sales per month, %1, for %2").arg(period, what);
}

// Refills the item box for the chosen scope and charts its first item at once. When the list
// cannot be read or is empty, a message says so and the chart keeps its previous filter.
void frmSalesChart::scopeChosen(int scope)
{
    // While this is set, itemChosen() returns at once, so a half-filled box cannot start a chart.
    m_filling = true;
    cmbItem->clear();
    QString error;
    bool ok = true;
    switch (ChartScope(scope)) {
    case ChartScope::Business: break;
    case ChartScope::Category: {
        QList<CategoryChoice> rows;
        ok = wizardsql::categories(m_session.db(), TrxType::Invoice, &rows, &error);
        // Each item carries its key as data beside the text shown; itemChosen() passes the key to
        // the query and the text to the caption.
        for (const CategoryChoice &c : std::as_const(rows))
            cmbItem->addItem(c.description, c.id);
        break;
    }
    case ChartScope::Product: {
        QList<ProductChoice> rows;
        ok = wizardsql::products(m_session.db(), TrxType::Invoice, QString(), &rows, &error);
        for (const ProductChoice &p : std::as_const(rows))
            cmbItem->addItem(QStringLiteral("%1 %2").arg(p.code).arg(p.description), p.code);
        break;
    }
    case ChartScope::Customer: {
        QList<RecipientChoice> rows;
        ok = wizardsql::recipients(m_session.db(), TrxType::Invoice, &rows, &error);
        // Sorted as the user's language orders names. The first company after sorting is also the
        // one charted at once.
        std::sort(rows.begin(), rows.end(), [](const RecipientChoice &a, const RecipientChoice &b) {
            return QString::localeAwareCompare(a.company, b.company) < 0;
        });
        for (const RecipientChoice &r : std::as_const(rows))
            cmbItem->addItem(r.company, r.code);
        break;
    }
    }
    m_filling = false;
    cmbItem->setEnabled(scope != 0 && cmbItem->count() > 0);
    if (!ok) {
        tell(this, QStringLiteral("The list to choose from could not be read.\n\n") + error);
        return;
    }
    if (scope == 0) {
        showFilter({});
        return;
    }
    if (cmbItem->count() == 0) {
        tell(this, QStringLiteral("There is nothing of that kind to choose."));
        return;
    }
    // Setting the index in code does not emit activated(), so itemChosen() has to be called by
    // hand.
    cmbItem->setCurrentIndex(0);
    itemChosen();
}

void frmSalesChart::itemChosen()
{
    // The index is -1 when the box is empty.
    if (m_filling || cmbItem->currentIndex() < 0)
        return;
    ChartFilter f;
    f.scope = ChartScope(cmbScope->currentIndex());
    f.key = cmbItem->currentData();
    f.name = cmbItem->currentText();
    showFilter(f);
}

// Reads first and changes the dialog afterwards: on failure the old filter, figures and chart stay
// together, and the result is false.
bool frmSalesChart::showFilter(const ChartFilter &filter)
{
    WaitCursor wait;
    QList<MonthFigures> months;
    QString error;
    if (!monthlySales(m_session.db(), m_period, filter, &months, &error)) {
        tell(this, QStringLiteral("The sales could not be read.\n\n") + error);
        return false;
    }
    // The filter and the months are set before the chart is rebuilt, because its title comes from
    // caption(), which reads both.
    m_filter = filter;
    m_model->setMonths(months);
    rebuildChart();
    return true;
}

void frmSalesChart::rebuildChart()
{
    BarChart chart;
    chart.title = caption();
    // The sets stand in the same order as values[] below; the index i ties each figure to its set.
    chart.sets = {{QStringLiteral("Value Sold"), {}}, {QStringLiteral("Points"), {}},
                  {QStringLiteral("Business Value"), {}}};
    // Both limits start at zero, so the scale always includes it. A month with more credited than
    // invoiced pulls the lower end down: figures of 120 and -30 give a scale from -30 to 120, and
    // figures all below zero leave the top at 0.
    double low = 0;
    double high = 0;
    for (const MonthFigures &m : m_model->months()) {
        chart.categories << QLocale().toString(m.month, QStringLiteral("MMM yy"));
        // Bar heights only; the table shows the exact figures.
        const double values[] = {m.value.toDouble(), m.points.toDouble(), m.busValue.toDouble()};
        for (int i = 0; i < 3; ++i) {
            chart.sets[i].values.append(values[i]);
            low = std::min(low, values[i]);
            high = std::max(high, values[i]);
        }
    }
    // Upright past half a year, so that each name stays readable.
    if (chart.categories.size() > 6)
        chart.categoryAngle = -90;
    // An empty period still shows its months over a scale.
    chart.low = low;
    // The limits are equal only when every figure is zero; the scale then runs from 0 to 1 and not
    // over an empty range.
    chart.high = high > low ? high : low + 1;
    BarChartView::show(m_view, chart);
}

// Puts the table at the bottom of the area and gives the chart the rest, less one line as a gap.
// All sizes derive from the area, so the same layout fits a picture, a page or a preview.
void frmSalesChart::paint(QPainter *painter, const QRectF &area)
{
    const int rows = m_model->rowCount();
    // The table never takes more than 40% of the height. Up to 12 lines, heading included, each is
    // a thirtieth of the height; beyond that they shrink. Twelve months make 14 lines with heading
    // and totals: in an area 1220 high each gets 1220 * 0.4 / 14, about 34.9, and not 40.7.
    const qreal lineHeight = std::min(area.height() * 0.4 / std::max(rows + 1, 8), area.height() / 30.0);
    const QRectF tableArea(area.left(), area.bottom() - lineHeight * (rows + 1), area.width(), lineHeight * (rows + 1));
    const QRectF chartArea(area.left(), area.top(), area.width(), tableArea.top() - area.top() - lineHeight);
    BarChartView::render(m_view, painter, chartArea);

    painter->save();
    QFont font = painter->font();
    // Set in pixels, so the text follows the line height and not the device's resolution. The
    // lower bound is needed because Qt refuses a pixel size of zero.
    font.setPixelSize(std::max(1, int(lineHeight * 0.7)));
    painter->setFont(font);
    const qreal columnWidth = area.width() / int(MonthlySalesModel::ColumnCount);
    // Row -1 stands for the headings and the last row for the totals; both are bold.
    for (int r = -1; r < rows; ++r) {
        font.setBold(r == -1 || r == rows - 1);
        painter->setFont(font);
        const qreal top = tableArea.top() + (r + 1) * lineHeight;
        for (int c = 0; c < MonthlySalesModel::ColumnCount; ++c) {
            // The cell ends a little before its column does, which keeps right-aligned figures
            // apart from the next column.
            const QRectF cell(area.left() + c * columnWidth, top, columnWidth - lineHeight * 0.3, lineHeight);
            const QString text = r < 0 ? m_model->headerData(c, Qt::Horizontal).toString()
                                       : m_model->index(r, c).data().toString();
            painter->drawText(cell, (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, text);
        }
    }
    painter->restore();
}

bool frmSalesChart::saveTo(const QString &path, QString *error)
{
    auto failed = [&](const QString &why) {
        *error = QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    // Asked for either format before the file is opened; an answer that is not empty is passed on
    // as the reason.
    if (const QString problem = pdfTargetProblem(path); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // on the way leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    // The name alone decides the format: "png" in upper or lower case gives a picture, anything
    // else a PDF.
    if (QFileInfo(path).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0) {
        QImage image(1600, 1300, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved; a painter must not be
            // active on it any longer by then.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            paint(&p, QRectF(40, 40, image.width() - 80, image.height() - 80));
        }
        if (!image.save(&file, "PNG")) {
            file.cancelWriting();
            return failed(QStringLiteral("the picture could not be made."));
        }
    } else {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("Sales Chart"));
        writer.setCreator(QStringLiteral("Mercanta"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        // Begun by hand and not in the constructor, so that a failure to start can be reported.
        QPainter p;
        if (!p.begin(&writer)) {
            file.cancelWriting();
            return failed(QStringLiteral("the document could not be started."));
        }
        paint(&p, QRectF(p.viewport()));
        // Ending the painter completes the PDF, so it has to come before commit().
        p.end();
    }
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

void frmSalesChart::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Sales Chart"));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    WaitCursor wait;
    // Declared after the printer and so destroyed before it; the painter's end is what finishes
    // the print job.
    QPainter p(&printer);
    paint(&p, QRectF(p.viewport()));
}

void frmSalesChart::preview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Sales Chart"));
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgChartPreview"));
    // The preview asks again whenever it needs its pages anew, for example after a change of paper
    // or orientation. The area is therefore taken from the painter each time and not kept.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) {
        QPainter p(target);
        paint(&p, QRectF(p.viewport()));
    });
    NormalCursor normal;
    dialog.exec();
}

void frmSalesChart::saveAs()
{
    const QString png = QStringLiteral("PNG picture (*.png)");
    const QString pdf = QStringLiteral("PDF document (*.pdf)");
    QString chosenFilter = png;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Chart"), QStringLiteral("Sales Chart.png"),
                                                png + QStringLiteral(";;") + pdf, &chosenFilter);
    if (path.isEmpty())
        return;
    // The chosen filter counts only for a name without a suffix: "March" with the PDF filter
    // becomes "March.pdf", while "March.pdf" stays a PDF under the PNG filter too.
    if (QFileInfo(path).suffix().isEmpty())
        path += chosenFilter == pdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
    WaitCursor wait;
    QString error;
    if (!saveTo(path, &error))
        tell(this, error);
}

void frmSalesChart::keyPressEvent(QKeyEvent *event)
{
    // Only F1 without modifiers opens the help; all other keys keep the dialog's usual handling,
    // such as Esc to close it.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        frmHelp::showTopic(this, m_session.programDir, QString::fromLatin1(HelpTopic::SalesChart));
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace mercanta
