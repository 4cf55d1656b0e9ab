#pragma once

#include "common/settings.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace mercanta {

struct Session;

// The frame the three wizards share: a picture panel on the left, a stack
// of pages of which one is shown, a bar of navigation buttons, and an
// introduction page (page 0) that the user can switch off. ShowStep moves
// between pages and sets the buttons; each wizard gives its pages' entry
// actions and its finishing action.
class WizardFrame : public QDialog
{
    Q_OBJECT
public:
    int currentStep() const { return m_step; }
    int pageCount() const { return int(m_pages.size()); }
    bool finishedFlag() const { return m_finished; }
    bool cancelled() const { return m_cancelled; }
    QString heading(int page) const;

    // Moves to the page: sets the buttons, runs the page's entry action,
    // shows the page and the caption. Steps outside the pages are ignored.
    void ShowStep(int step);

    void reject() override; // "Cancel" and Esc

protected:
    WizardFrame(Session &session, const QString &objectName, const Setting<bool> &introduction,
                const QString &captionPrefix, const QString &helpTopic, QWidget *owner);

    // Adds the next page with its heading; the returned layout holds the page's
    // controls below the heading.
    QVBoxLayout *addPage(const QString &heading);
    // Page 0: the welcome texts, "Click 'Next' to continue." and the switch.
    void addIntroductionPage(const QString &heading, const QStringList &texts);
    void setHeading(int page, const QString &text);
    QWidget *page(int index) const { return m_pages.value(index); }
    // A word-wrapped explanatory text.
    static QLabel *explanation(const QString &text, QWidget *parent = nullptr);
    // A notice with only OK, over the wizard (or its owner while hidden).
    void inform(const QString &text);

    // The opening: reads the introduction switch and shows the first page.
    // Called by each wizard once its pages exist.
    void open();

    // The entry action of a page other than 0.
    virtual void enterStep(int step) = 0;
    // Whether leaving the current page for the next is allowed; a refusal
    // tells the user why and keeps the page.
    virtual bool mayGoOn(int /*fromStep*/) { return true; }
    // The finishing action; true when the wizard may close.
    virtual bool finishWizard() = 0;
    // Pictures and "&Finish" after a page change (step 4 of ShowStep); by
    // default the finish picture and "&Finish" follow the finished flag.
    virtual void showPictures(int step);

    // For the pages' own controls.
    void enableNext();
    void disableNext();
    // Sets the finished flag and enables "&Finish" as the default button
    // (without changing the pictures).
    void markFinished();
    void clearFinished();
    void showProductPicture(bool shown);
    void showFinishPicture(bool shown);
    void makeDefault(QPushButton *button);

    Session &m_session;

public:
    QFrame *fraPicture = nullptr;
    QLabel *imgLedgrove = nullptr;
    QLabel *imgFinish = nullptr;
    QStackedWidget *stkSteps = nullptr;
    QFrame *picNav = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdFinish = nullptr;
    QCheckBox *chkShowIntro = nullptr;

private:
    void cmdBack_Click();
    void cmdNext_Click();
    void cmdFinish_Click();
    void cmdHelp_Click();
    void chkShowIntro_Click(bool checked);
    void updateCaption();

    const Setting<bool> &m_introduction;
    QString m_captionPrefix;
    QString m_helpTopic;
    QList<QWidget *> m_pages;
    QList<QLabel *> m_headings;
    int m_step = -1;
    bool m_finished = false;
    bool m_cancelled = false;
};

} // namespace mercanta
