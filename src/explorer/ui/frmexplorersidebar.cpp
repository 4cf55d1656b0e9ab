// The explorer's side bar.

#include "explorer/ui/frmexplorer.h"

#include "explorer/ui/commandactions.h"

#include "common/ui/waitcursor.h"

#include <QCursor>
#include <QFrame>
#include <QTimer>
#include <QToolButton>

namespace mercanta {

void frmExplorer::LoadSideBarButtons()
{
    if (!sftButton.isEmpty())
        return;
    // Each button shows its command's action: its picture, its tooltip and
    // whether it is available.
    for (int i = 0;; ++i) {
        const std::optional<Command> command = sideBarCommand(i);
        if (!command)
            break;
        QAction *a = action(*command);
        auto *b = new QToolButton(picSideBar);
        b->setDefaultAction(a);
        b->setObjectName(QStringLiteral("sftButton"));
        b->setProperty("index", i);
        b->setProperty("pictureKey", a->property("pictureKey"));
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(true);
        b->setBackgroundRole(QPalette::Button);
        b->setGeometry(twipsToPixels(90), twipsToPixels(90 + 680 * i), twipsToPixels(600), twipsToPixels(600));
        b->show();
        sftButton.append(b);
        watchKeys(b);
    }
}

void frmExplorer::SideBarCommand(int index)
{
    if (const std::optional<Command> command = sideBarCommand(index))
        runCommand(*command);
}

void frmExplorer::sideBarMouseOver()
{
    if (!m_activeSideBar)
        return;
    if (m_sideBarOut)
        tmrSideBar->start(100);
    else
        ShowSideBar();
}

void frmExplorer::ShowSideBar()
{
    if (!m_activeSideBar)
        return;
    picSideBar->resize(twipsToPixels(830), picSideBar->height());
    picSideBar->raise();
    m_sideBarOut = true;
    tmrSideBar->start(100);
}

void frmExplorer::HideSideBar()
{
    if (!m_activeSideBar)
        return;
    picSideBar->resize(twipsToPixels(90), picSideBar->height());
    m_sideBarOut = false;
    tmrSideBar->stop();
}

void frmExplorer::sideBarTimerTick()
{
    // The edges count as inside.
    const QRect onScreen(picSideBar->mapToGlobal(QPoint(0, 0)), picSideBar->size() + QSize(1, 1));
    if (!onScreen.contains(QCursor::pos()))
        HideSideBar();
}

} // namespace mercanta
