#pragma once

#include "auxiliary/tips.h"

#include <QDialog>
#include <QRandomGenerator>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace mercanta {

// Tip of the day: one hint drawn at random from the tips file in the program
// directory, another on "&Next Tip"; modeless. Every opening ticks "&Show Tips
// at Startup", and each change of that box is written to the settings.
class frmTip : public QDialog
{
    Q_OBJECT
public:
    frmTip(const QString &programDir, QWidget *owner);

    // Reads the tips file and shows a tip drawn at random; false (no tips)
    // for an empty path or a missing file.
    bool LoadTips(const QString &path);
    // Shows the current tip; nothing without tips.
    void DisplayCurrentTip();

    const QStringList &tips() const { return m_tips; }
    int currentTip() const { return m_draw.current(); }

private:
    void drawTip();
    void cmdNextTip_Click();
    void chkLoadTipsAtStartup_Click(bool checked);

    QLabel *lblHeading;
    QLabel *lblTipText;
    QCheckBox *chkLoadTipsAtStartup;
    QPushButton *cmdOK;
    QPushButton *cmdNextTip;

    QStringList m_tips;
    TipDraw m_draw;
    QRandomGenerator m_random;
};

} // namespace mercanta
