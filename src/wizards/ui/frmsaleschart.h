#pragma once

#include "common/session.h"
#include "wizards/monthlysales.h"
#include "wizards/periods.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPainter;
class QPushButton;
class QTableView;

namespace mercanta {

// The statistics wizard's "Chart": the value sold, points and business value
// per month of a period as bars over a table, for the whole business or one
// category, product or customer; printed, previewed or saved as PNG or PDF.
class frmSalesChart : public QDialog
{
    Q_OBJECT
public:
    frmSalesChart(Session &session, const Period &period, QWidget *owner);

    // Shows the figures for that choice; false (with the reason told) when
    // they could not be read.
    bool showFilter(const ChartFilter &filter);
    const ChartFilter &filter() const { return m_filter; }
    const MonthlySalesModel &table() const { return *m_model; }
    // The chart's view (Qt Charts' own, from the chart module).
    QWidget *chartView() const { return m_view; }
    QString caption() const;

    // Writes the chart and its table as a picture (".png") or a document
    // (any other name: PDF). The file appears whole or not at all.
    bool saveTo(const QString &path, QString *error);
    // The chart over its table, filling the rectangle.
    void paint(QPainter *painter, const QRectF &area);

    QComboBox *cmbScope = nullptr;
    QComboBox *cmbItem = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdPreview = nullptr;
    QPushButton *cmdSave = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void scopeChosen(int scope);
    void itemChosen();
    void rebuildChart();
    void print();
    void preview();
    void saveAs();

    Session &m_session;
    Period m_period;
    ChartFilter m_filter;
    MonthlySalesModel *m_model = nullptr;
    QWidget *m_view = nullptr;
    QTableView *m_table = nullptr;
    bool m_filling = false;
};

} // namespace mercanta
