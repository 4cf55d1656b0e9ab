/*
 * Provides the frame shared by the wizards: a picture at the left, a stack of pages and a row of
 * navigation buttons. A derived class adds its pages in its constructor and then calls open(),
 * which goes to the first page through ShowStep. Every page change passes through ShowStep, which
 * resets the buttons, calls enterStep and then sets pictures and default button from what that
 * left behind. mayGoOn can refuse "&Next >", and finishWizard can refuse "&Finish".
 */
#include "wizards/ui/wizardframe.h"

#include "common/programinfo.h"
#include "common/session.h"
#include "common/twips.h"
#include "common/ui/pictures.h"
#include "common/ui/waitcursor.h"
#include "help/ui/frmhelp.h"
#include "wizards/introduction.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace mercanta {

namespace {

constexpr int px(int twips)
{
    return twipsToPixels(twips);
}

} // namespace

WizardFrame::WizardFrame(Session &session, const QString &objectName, const Setting<bool> &introduction,
                         const QString &captionPrefix, const QString &helpTopic, QWidget *owner)
    : QDialog(owner), m_session(session), m_introduction(introduction), m_captionPrefix(captionPrefix),
      m_helpTopic(helpTopic)
{
    setObjectName(objectName);
    setModal(true);
    // CustomizeWindowHint drops the default title bar buttons, so there is no close button; the
    // user leaves with "Cancel", Escape or "&Finish".
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFixedSize(px(7380), px(5010));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);

    fraPicture = new QFrame(this);
    fraPicture->setObjectName(QStringLiteral("fraPicture"));
    fraPicture->setFixedWidth(px(2000));
    auto *pictures = new QVBoxLayout(fraPicture);
    pictures->setContentsMargins(px(30), px(45), 0, 0);
    imgLedgrove = new QLabel(fraPicture);
    imgLedgrove->setObjectName(QStringLiteral("imgLedgrove"));
    imgLedgrove->setFrameShape(QFrame::Box);
    const QSize productSize(px(1965), px(1965));
    imgLedgrove->setFixedSize(productSize);
    // Two pixels less each way leave room for the one-pixel box frame around the picture.
    imgLedgrove->setPixmap(artwork(QStringLiteral("WizardProduct"), productSize - QSize(2, 2), devicePixelRatioF()));
    imgLedgrove->setAlignment(Qt::AlignCenter);
    pictures->addWidget(imgLedgrove, 0, Qt::AlignLeft | Qt::AlignTop);
    imgFinish = new QLabel(fraPicture);
    imgFinish->setObjectName(QStringLiteral("imgFinish"));
    const QSize finishSize(px(1940), px(3015));
    imgFinish->setFixedSize(finishSize);
    imgFinish->setPixmap(artwork(QStringLiteral("WizardFinish"), finishSize, devicePixelRatioF()));
    imgFinish->setVisible(false);
    pictures->addWidget(imgFinish, 0, Qt::AlignLeft | Qt::AlignTop);
    pictures->addStretch(1);
    body->addWidget(fraPicture);

    stkSteps = new QStackedWidget(this);
    stkSteps->setObjectName(QStringLiteral("stkSteps"));
    body->addWidget(stkSteps, 1);

    picNav = new QFrame(this);
    picNav->setObjectName(QStringLiteral("picNav"));
    picNav->setFixedHeight(px(795));
    auto *nav = new QVBoxLayout(picNav);
    nav->setContentsMargins(px(255), px(110), px(255), px(150));
    nav->setSpacing(px(125));
    auto *etched = new QFrame(picNav);
    etched->setObjectName(QStringLiteral("linGray"));
    etched->setFrameShape(QFrame::HLine);
    etched->setFrameShadow(QFrame::Sunken);
    nav->addWidget(etched);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    nav->addLayout(buttons);
    auto button = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, picNav);
        b->setObjectName(name);
        b->setFixedSize(px(1092), px(350) + 4);
        // Which button answers Enter is decided by makeDefault alone; auto-default would hand that
        // role to whichever button has the focus.
        b->setAutoDefault(false);
        return b;
    };
    cmdHelp = button(QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    cmdHelp->setShortcut(QKeySequence(Qt::Key_F1));
    cmdBack = button(QStringLiteral("cmdBack"), QStringLiteral("< &Back"));
    cmdNext = button(QStringLiteral("cmdNext"), QStringLiteral("&Next >"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    cmdFinish = button(QStringLiteral("cmdFinish"), QStringLiteral("&Finish"));
    buttons->addWidget(cmdHelp);
    buttons->addStretch(1);
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdNext);
    buttons->addSpacing(px(80));
    buttons->addWidget(cmdCancel);
    buttons->addSpacing(px(80));
    buttons->addWidget(cmdFinish);
    outer->addWidget(picNav);

    cmdNext->setDefault(true);
    cmdFinish->setEnabled(false);
    connect(cmdBack, &QPushButton::clicked, this, &WizardFrame::cmdBack_Click);
    connect(cmdNext, &QPushButton::clicked, this, &WizardFrame::cmdNext_Click);
    // reject is virtual, so "Cancel" runs the override of a derived wizard if it has one.
    connect(cmdCancel, &QPushButton::clicked, this, &WizardFrame::reject);
    connect(cmdFinish, &QPushButton::clicked, this, &WizardFrame::cmdFinish_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &WizardFrame::cmdHelp_Click);
}

QLabel *WizardFrame::explanation(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The page number is the count of pages so far. The caller fills the returned layout below the
// heading. The page stays disabled until ShowStep shows it.
QVBoxLayout *WizardFrame::addPage(const QString &headingText)
{
    const int index = int(m_pages.size());
    auto *pageWidget = new QFrame(stkSteps);
    pageWidget->setObjectName(QStringLiteral("fraStep%1").arg(index));
    auto *layout = new QVBoxLayout(pageWidget);
    layout->setContentsMargins(px(195), px(135), px(195), px(60));
    auto *label = new QLabel(headingText, pageWidget);
    label->setObjectName(QStringLiteral("lblHeading%1").arg(index));
    label->setTextFormat(Qt::PlainText);
    QFont bold = font();
    bold.setBold(true);
    // Scales the heading relative to the dialog font: a base of 11 points gives 11 * 9.75 / 8.25 =
    // 13 points.
    bold.setPointSizeF(bold.pointSizeF() * 9.75 / 8.25);
    label->setFont(bold);
    layout->addWidget(label);
    layout->addSpacing(px(120));
    pageWidget->setEnabled(false);
    stkSteps->addWidget(pageWidget);
    m_pages.append(pageWidget);
    m_headings.append(label);
    return layout;
}

// Must be the first page added, since its widgets are placed on page(0) and open() treats page 0
// as the introduction.
void WizardFrame::addIntroductionPage(const QString &headingText, const QStringList &texts)
{
    QVBoxLayout *layout = addPage(headingText);
    for (const QString &t : texts) {
        layout->addWidget(explanation(t, page(0)));
        layout->addSpacing(px(150));
    }
    layout->addStretch(1);
    layout->addWidget(explanation(QStringLiteral("Click 'Next' to continue."), page(0)));
    layout->addSpacing(px(300));
    chkShowIntro = new QCheckBox(QStringLiteral("Do not show this introduction in future."), page(0));
    chkShowIntro->setObjectName(QStringLiteral("chkShowIntro"));
    layout->addWidget(chkShowIntro);
    connect(chkShowIntro, &QCheckBox::clicked, this, &WizardFrame::chkShowIntro_Click);
}

QString WizardFrame::heading(int index) const
{
    // value() gives a null pointer for an index out of range, so an unknown page has an empty
    // heading.
    const QLabel *label = m_headings.value(index);
    return label ? label->text() : QString();
}

void WizardFrame::setHeading(int index, const QString &text)
{
    if (QLabel *label = m_headings.value(index)) {
        label->setText(text);
        if (index == m_step)
            updateCaption();
    }
}

// Call it after all pages are added. With the introduction switched off the wizard starts on page
// 1. Setting the check box here does not store anything, because only its clicked signal is
// connected.
void WizardFrame::open()
{
    m_finished = false;
    const bool shown = introductionShown(m_introduction);
    if (chkShowIntro)
        chkShowIntro->setChecked(!shown);
    ShowStep(shown ? 0 : 1);
}

// Leaves everything unchanged for a page that does not exist. Otherwise it starts from "&Next >"
// disabled and not finished, so a page must earn both again each time it is entered, also on the
// way back.
void WizardFrame::ShowStep(int step)
{
    if (step < 0 || step >= pageCount())
        return;
    cmdBack->setEnabled(true);
    cmdNext->setEnabled(false);
    m_finished = false;

    // The target becomes current before its entry action, so that what the
    // action enables is judged against the page being entered.
    QWidget *previous = m_pages.value(m_step);
    const int from = m_step;
    m_step = step;
    // The introduction has no entry action: there is nothing to fill in and nothing to go back to.
    if (step == 0) {
        cmdNext->setEnabled(true);
        cmdBack->setEnabled(false);
    } else {
        enterStep(step);
    }
    // Comes after enterStep, so the last page has no way on whatever its entry action enabled.
    if (step == pageCount() - 1)
        cmdNext->setEnabled(false);

    if (cmdNext->isEnabled())
        makeDefault(cmdNext);
    else
        cmdNext->setDefault(false);
    showPictures(step);

    // A page shown again in place is not disabled, which would take the focus from its controls.
    if (previous && from != step)
        previous->setEnabled(false);
    stkSteps->setCurrentWidget(m_pages.at(step));
    m_pages.at(step)->setEnabled(true);
    updateCaption();
}

void WizardFrame::showPictures(int /*step*/)
{
    // Runs after enterStep, so m_finished already tells whether the page called markFinished. A
    // wizard that overrides this decides about the pictures and "&Finish" itself.
    showProductPicture(!m_finished);
    showFinishPicture(m_finished);
    cmdFinish->setEnabled(m_finished);
    if (m_finished)
        makeDefault(cmdFinish);
    else
        cmdFinish->setDefault(false);
}

void WizardFrame::updateCaption()
{
    setWindowTitle(m_captionPrefix + heading(m_step));
}

void WizardFrame::enableNext()
{
    // Keeps a late call, such as one from a control's signal, from offering a step beyond the last
    // page.
    if (m_step == pageCount() - 1)
        return;
    cmdNext->setEnabled(true);
    makeDefault(cmdNext);
}

void WizardFrame::disableNext()
{
    cmdNext->setEnabled(false);
    cmdNext->setDefault(false);
}

// Changes the button but not the pictures; within enterStep these follow from showPictures, while
// a later call has to switch them separately.
void WizardFrame::markFinished()
{
    m_finished = true;
    cmdFinish->setEnabled(true);
    makeDefault(cmdFinish);
}

void WizardFrame::clearFinished()
{
    m_finished = false;
    cmdFinish->setEnabled(false);
    cmdFinish->setDefault(false);
}

void WizardFrame::showProductPicture(bool shown)
{
    imgLedgrove->setVisible(shown);
}

void WizardFrame::showFinishPicture(bool shown)
{
    imgFinish->setVisible(shown);
}

void WizardFrame::makeDefault(QPushButton *button)
{
    // Clears the role on the other buttons as it sets it on one, so two of them never claim Enter
    // together.
    for (QPushButton *b : {cmdHelp, cmdBack, cmdNext, cmdCancel, cmdFinish})
        b->setDefault(b == button);
}

void WizardFrame::cmdBack_Click()
{
    if (cmdBack->isEnabled())
        ShowStep(m_step - 1);
}

void WizardFrame::cmdNext_Click()
{
    if (!cmdNext->isEnabled() || m_step >= pageCount() - 1)
        return;
    // Asked before anything changes, so a refusal leaves the current page as it is.
    if (!mayGoOn(m_step))
        return;
    ShowStep(m_step + 1);
}

void WizardFrame::cmdFinish_Click()
{
    if (!cmdFinish->isEnabled() || !m_finished)
        return;
    // A false result keeps the wizard open on its last page.
    if (finishWizard())
        accept();
}

void WizardFrame::reject()
{
    // Escape also ends here, through QDialog. The mark is set before the base class closes the
    // dialog, so it is already valid when exec() returns.
    m_cancelled = true;
    QDialog::reject();
}

void WizardFrame::cmdHelp_Click()
{
    frmHelp::showTopic(this, m_session.programDir, m_helpTopic);
}

void WizardFrame::chkShowIntro_Click(bool checked)
{
    // The box says "do not show" while the setting says "show", hence the negation. It is stored
    // at the click, so it holds even if the wizard is then cancelled.
    storeIntroductionShown(m_introduction, !checked);
}

void WizardFrame::inform(const QString &text)
{
    NormalCursor normal;
    // A hidden wizard cannot serve as the parent, so before it is shown the message belongs to the
    // owner window. The normal cursor lasts until the box is closed.
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ProgramInfo::title), text, QMessageBox::Ok,
                    isVisible() ? static_cast<QWidget *>(this) : parentWidget());
    box.exec();
}

} // namespace mercanta
