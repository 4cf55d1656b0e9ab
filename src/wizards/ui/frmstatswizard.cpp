/*
 * Lets the user choose a period and a report type, then prints or previews that report or opens
 * the chart. m_period is the shared state: a preset or a date picked in the calendar writes it,
 * showDates() displays it, and the page checks and finishWizard() read it. The date boxes are
 * read-only, so single dates come in through openCalendar(), with m_activeBox remembering which
 * end of the period is being set. A click on page 2 stores m_reportOption, which decides what
 * finishing does.
 */
#include "wizards/ui/frmstatswizard.h"

#include "common/session.h"
#include "common/twips.h"
#include "common/ui/waitcursor.h"
#include "help/helpbook.h"
#include "reports/ui/runreport.h"
#include "wizards/ui/frmsaleschart.h"
#include "wizards/wizardtexts.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace mercanta {

frmStatsWizard::frmStatsWizard(Session &session, QWidget *owner)
    : WizardFrame(session, QStringLiteral("frmStatsWizard"), settings::StatsWizardIntroduction,
                  QStringLiteral("Statistics Wizard - "), QString::fromLatin1(HelpTopic::StatisticsWizard), owner)
{
    addIntroductionPage(QStringLiteral("Statistics Wizard"),
                        {QStringLiteral("Welcome to the Statistics Wizard, the easy way to work out your statistical "
                                        "information for a time period.")});

    QVBoxLayout *p1 = addPage(QStringLiteral("Time Period Selection"));
    p1->addWidget(explanation(
        QStringLiteral("Please enter your custom dates or choose from the predefined ones below."), page(1)));
    fraPeriod = new QGroupBox(QStringLiteral("Period"), page(1));
    fraPeriod->setObjectName(QStringLiteral("fraPeriod"));
    auto *grid = new QGridLayout(fraPeriod);
    grid->setVerticalSpacing(2);
    // radPeriod_Click() casts the button's index to PeriodPreset, so these captions must keep the
    // order of that enum's values.
    const char *captions[5] = {"Custom...", "This year to date.", "Last year.", "This month to date.", "Last month."};
    for (int i = 0; i < 5; ++i) {
        radPeriod[i] = new QRadioButton(QString::fromLatin1(captions[i]), fraPeriod);
        radPeriod[i]->setObjectName(QStringLiteral("radPeriod%1").arg(i));
        connect(radPeriod[i], &QRadioButton::clicked, this, [this, i] { radPeriod_Click(i); });
    }
    // Makes one date box with its button, returning the box and handing the button out through the
    // pointer. Both start disabled until "Custom..." is chosen. The box takes no typing, so its
    // text never has to be parsed back into a date.
    auto dateBox = [this](const QString &name, const QString &buttonName, QToolButton **button) {
        auto *box = new QLineEdit(fraPeriod);
        box->setObjectName(name);
        box->setReadOnly(true);
        box->setEnabled(false);
        box->installEventFilter(this);
        auto *b = new QToolButton(fraPeriod);
        b->setObjectName(buttonName);
        b->setText(QStringLiteral("..."));
        b->setToolTip(QStringLiteral("Choose a date"));
        b->setEnabled(false);
        connect(b, &QToolButton::clicked, this, [this, box] { openCalendar(box); });
        *button = b;
        return box;
    };
    txtStartDate = dateBox(QStringLiteral("txtStartDate"), QStringLiteral("cmdStartDate"), &cmdStartDate);
    txtFinishDate = dateBox(QStringLiteral("txtFinishDate"), QStringLiteral("cmdFinishDate"), &cmdFinishDate);
    auto *startLabel = new QLabel(QStringLiteral("Start:"), fraPeriod);
    auto *finishLabel = new QLabel(QStringLiteral("Finish:"), fraPeriod);
    auto pair = [](QLineEdit *box, QToolButton *button) {
        auto *h = new QHBoxLayout;
        h->setSpacing(1);
        h->addWidget(box, 1);
        h->addWidget(button);
        return h;
    };
    // One box under the other, each with its label in front: side by side,
    // half the frame each, a long date ("Wednesday, 30 September 2026") was
    // cut before its month and year.
    grid->addWidget(radPeriod[0], 0, 0, 1, 2);
    grid->addWidget(startLabel, 1, 0);
    grid->addLayout(pair(txtStartDate, cmdStartDate), 1, 1);
    grid->addWidget(finishLabel, 2, 0);
    grid->addLayout(pair(txtFinishDate, cmdFinishDate), 2, 1);
    grid->setColumnStretch(1, 1);
    // Presets 1 to 4 go to rows 4 to 7; row 3 stays empty as a gap of 6 pixels below the date
    // boxes.
    for (int i = 1; i < 5; ++i)
        grid->addWidget(radPeriod[i], 3 + i, 0, 1, 2);
    grid->setRowMinimumHeight(3, 6);
    p1->addWidget(fraPeriod, 1);

    // Over the wizard's other controls, beneath the box it fills.
    calDates = new QCalendarWidget(this);
    calDates->setObjectName(QStringLiteral("calDates"));
    calDates->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calDates->setFixedSize(twipsToPixels(2355) + 70, twipsToPixels(1950) + 24);
    calDates->setAutoFillBackground(true);
    calDates->hide();
    calDates->installEventFilter(this);
    connect(calDates, &QCalendarWidget::clicked, this, &frmStatsWizard::calendarPicked);
    // Enter in the calendar arrives here. A double-click may send both signals; the second finds
    // m_activeBox already cleared and changes no date.
    connect(calDates, &QCalendarWidget::activated, this, &frmStatsWizard::calendarPicked);
    // Watches focus throughout the application, as the calendar is a plain child widget and
    // doesn't close by itself when the user goes elsewhere. The connection is kept so that the
    // destructor can end it.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (calDates->isVisible() && !insideCalendar(now))
            calendarLeft();
    });

    QVBoxLayout *p2 = addPage(QStringLiteral("Report Type"));
    p2->addWidget(explanation(QStringLiteral("Please select whether you would like a Points and Business Values "
                                             "Report, a Sales Report or a report of all transactions from the "
                                             "options below."),
                              page(2)));
    p2->addWidget(explanation(QStringLiteral("Click 'Finish' to print your report. If you wish to Preview the report "
                                             "first, tick the box provided."),
                              page(2)));
    // The index becomes m_reportOption, which finishWizard() compares with ChartOption and passes
    // to periodReportName(), so the order matters. The doubled ampersand shows as one; a single
    // one would mark a shortcut key.
    const char *types[4] = {"Points && Business Values", "Sales Report", "All Transactions", "Chart"};
    for (int i = 0; i < 4; ++i) {
        radType[i] = new QRadioButton(QString::fromLatin1(types[i]), page(2));
        radType[i]->setObjectName(QStringLiteral("radType%1").arg(i));
        p2->addWidget(radType[i]);
        connect(radType[i], &QRadioButton::clicked, this, [this, i] { radType_Click(i); });
    }
    chkPreview = new QCheckBox(QStringLiteral("Show Print Preview"), page(2));
    chkPreview->setObjectName(QStringLiteral("chkPreview"));
    // Puts the tick box to the right of its text.
    chkPreview->setLayoutDirection(Qt::RightToLeft);
    p2->addWidget(chkPreview, 0, Qt::AlignRight);
    p2->addStretch(1);

    open();
}

// Left alone, the connection would end in QObject's destructor, which runs after this class's own
// members are gone.
frmStatsWizard::~frmStatsWizard()
{
    // Hiding the window while it is destroyed moves the focus; the watch
    // must not reach this object's members by then.
    disconnect(m_focusWatch);
}

// A valid m_today stands in for the system date, which makes the presets work from a fixed day.
QDate frmStatsWizard::today() const
{
    return m_today.isValid() ? m_today : QDate::currentDate();
}

// Uses the default locale's long format; an unset date gives an empty box.
QString frmStatsWizard::dateText(const QDate &date)
{
    return date.isValid() ? QLocale().toString(date, QLocale::LongFormat) : QString();
}

void frmStatsWizard::enterStep(int step)
{
    if (step == 1 && m_period.complete())
        enableNext();
    // Page 2: "&Finish" waits for a report option to be clicked anew.
}

// "Next" is enabled as soon as the period is complete, without regard to its order, so a period
// running backwards is stopped here. Other pages pass unchecked.
bool frmStatsWizard::mayGoOn(int fromStep)
{
    if (fromStep != 1 || !m_period.backwards())
        return true;
    inform(wizardtext::periodBackwards());
    txtStartDate->setFocus();
    return false;
}

// Page 1 leaves the pictures as they were. The finished state is cleared on every page, so a
// return to page 2 needs a new click on a report type.
void frmStatsWizard::showPictures(int step)
{
    if (step == 0) {
        showProductPicture(true);
        showFinishPicture(false);
    } else if (step == 2) {
        showProductPicture(false);
        showFinishPicture(true);
    }
    clearFinished();
}

// The boxes are disabled first and opened again only for "Custom...", so a preset's dates can't be
// edited. The current period goes into periodFor() along with the preset.
void frmStatsWizard::radPeriod_Click(int option)
{
    enableDateBoxes(false);
    m_period = periodFor(static_cast<PeriodPreset>(option), today(), m_period);
    if (option == int(PeriodPreset::Custom))
        enableDateBoxes(true);
    showDates();
    if (m_period.complete())
        enableNext();
}

// clicked also comes from a button that is already checked, so clicking the same type again after
// a return to page 2 enables "Finish" once more.
void frmStatsWizard::radType_Click(int option)
{
    m_reportOption = option;
    markFinished();
}

void frmStatsWizard::enableDateBoxes(bool enabled)
{
    // The casts give the list a single element type, which the range loop needs.
    for (QWidget *w : {static_cast<QWidget *>(txtStartDate), static_cast<QWidget *>(cmdStartDate),
                       static_cast<QWidget *>(txtFinishDate), static_cast<QWidget *>(cmdFinishDate)})
        w->setEnabled(enabled);
}

void frmStatsWizard::showDates()
{
    txtStartDate->setText(dateText(m_period.start));
    txtFinishDate->setText(dateText(m_period.end));
    // Setting the text leaves the cursor at its end; moving it to 0 shows a long date from its
    // beginning.
    txtStartDate->setCursorPosition(0);
    txtFinishDate->setCursorPosition(0);
}

void frmStatsWizard::openCalendar(QLineEdit *box)
{
    // The event filter can still bring clicks on a disabled box here; with a preset chosen they
    // must not open the calendar.
    if (!box->isEnabled())
        return;
    m_activeBox = box;
    const QDate current = box == txtStartDate ? m_period.start : m_period.end;
    calDates->setSelectedDate(current.isValid() ? current : today());
    // Right edge on the box's (with its button), top on its bottom, inside the window.
    QWidget *button = box == txtStartDate ? cmdStartDate : cmdFinishDate;
    const QPoint bottomRight = button->mapTo(this, QPoint(button->width(), 0));
    const int top = box->mapTo(this, QPoint(0, box->height())).y();
    // Keeps the calendar within the window's width. In a window 500 wide with a calendar of 230, a
    // button ending at 400 gives 170, and one ending at 200 would give -30 and is held at 0.
    const int left = qBound(0, bottomRight.x() - calDates->width(), width() - calDates->width());
    // If there is too little room below the box, the calendar moves up: with a height of 360, a
    // calendar of 200 and a top of 250, it is placed at 160.
    calDates->move(left, qMin(top, height() - calDates->height()));
    calDates->raise();
    calDates->show();
    // With the focus inside, the calendar takes the keys, and the focus watch can tell when the
    // user leaves it.
    calDates->setFocus();
}

void frmStatsWizard::calendarPicked(const QDate &date)
{
    calDates->hide();
    // Writes the end of the period that belongs to the open box, then forgets the box so that a
    // date is taken once per opening.
    if (m_activeBox) {
        (m_activeBox == txtStartDate ? m_period.start : m_period.end) = date;
        m_activeBox = nullptr;
    }
    showDates();
    // The calendar may also close because the focus moved away, so the page is checked before
    // "Next" is enabled on it.
    if (currentStep() == 1 && m_period.complete())
        enableNext();
}

// Going elsewhere accepts the date selected in the calendar, just like a click on it; Esc, handled
// in reject(), is the way to drop it.
void frmStatsWizard::calendarLeft()
{
    calDates->hide();
    if (m_activeBox)
        calendarPicked(calDates->selectedDate());
}

// The focus usually sits on a child of the calendar, such as its day grid, so the parents are
// searched upwards. A null widget, as when the application loses the focus, counts as outside.
bool frmStatsWizard::insideCalendar(const QWidget *w) const
{
    for (; w; w = w->parentWidget()) {
        if (w == calDates)
            return true;
    }
    return false;
}

// A mouse press, F4, Space or Alt+Down on a date box opens its calendar, and true keeps the event
// from the box. Other keys, such as Tab or Down without Alt, go on to the base class.
bool frmStatsWizard::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && (box == txtStartDate || box == txtFinishDate)) {
        if (event->type() == QEvent::MouseButtonPress) {
            openCalendar(box);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_F4 || key->key() == Qt::Key_Space
                || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
                openCalendar(box);
                return true;
            }
        }
    }
    return WizardFrame::eventFilter(watched, event);
}

void frmStatsWizard::reject()
{
    // Esc in the open calendar closes the calendar and keeps the box's date.
    if (calDates->isVisible()) {
        // The box is forgotten before hiding, since hiding can move the focus and a box still set
        // would then receive the calendar's date.
        QLineEdit *box = m_activeBox;
        m_activeBox = nullptr;
        calDates->hide();
        if (box)
            box->setFocus();
        return;
    }
    WizardFrame::reject();
}

bool frmStatsWizard::finishWizard()
{
    if (m_reportOption == ChartOption) {
        if (!m_period.complete())
            return false;
        // The chart takes the wizard's place in front of its owner.
        hide();
        // Owned by the wizard's parent, as the wizard itself is hidden by now. exec() returns when
        // the chart is closed, so a local object lives long enough.
        frmSalesChart chart(m_session, m_period, parentWidget());
        NormalCursor normal;
        chart.exec();
        return true;
    }
    const QString name = wizardtext::periodReportName(m_reportOption);
    // An option without a report name, or a period lacking a date, ends here before anything is
    // run.
    if (name.isEmpty() || !m_period.complete())
        return false;
    WaitCursor wait;
    RunReport(m_session, ReportRequest::period(name, m_period.start, m_period.end), this,
              chkPreview->isChecked() ? ReportOutput::Preview : ReportOutput::Printer);
    return true;
}

} // namespace mercanta
