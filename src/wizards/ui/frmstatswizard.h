#pragma once

#include "wizards/periods.h"
#include "wizards/ui/wizardframe.h"

class QCalendarWidget;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace mercanta {

// The statistics wizard: a period from the presets or a calendar, then one
// of the three period reports printed or previewed.
class frmStatsWizard : public WizardFrame
{
    Q_OBJECT
public:
    frmStatsWizard(Session &session, QWidget *owner);
    ~frmStatsWizard() override;

    // The day the presets count from; the current date unless set.
    void setToday(const QDate &today) { m_today = today; }
    QDate today() const;
    const Period &period() const { return m_period; }
    // The option on the last page that shows the sales chart, not a report.
    static constexpr int ChartOption = 3;
    // The report option clicked on the last page; -1 before one is.
    int reportOption() const { return m_reportOption; }
    // The date as the boxes show it.
    static QString dateText(const QDate &date);

    void reject() override;

    QGroupBox *fraPeriod = nullptr;
    QRadioButton *radPeriod[5] = {};
    QLineEdit *txtStartDate = nullptr;
    QToolButton *cmdStartDate = nullptr;
    QLineEdit *txtFinishDate = nullptr;
    QToolButton *cmdFinishDate = nullptr;
    QCalendarWidget *calDates = nullptr;
    QRadioButton *radType[4] = {};
    QCheckBox *chkPreview = nullptr;

protected:
    void enterStep(int step) override;
    bool mayGoOn(int fromStep) override;
    bool finishWizard() override;
    void showPictures(int step) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void radPeriod_Click(int option);
    void radType_Click(int option);
    void enableDateBoxes(bool enabled);
    void showDates();
    void openCalendar(QLineEdit *box);
    void calendarPicked(const QDate &date);
    void calendarLeft();
    bool insideCalendar(const QWidget *w) const;

    QDate m_today;
    Period m_period;
    QLineEdit *m_activeBox = nullptr;
    int m_reportOption = -1;
    QMetaObject::Connection m_focusWatch;
};

} // namespace mercanta
