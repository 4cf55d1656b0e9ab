/*
 * Draws a strip of command buttons that widens under the mouse and narrows again when the mouse is
 * gone. Enter and move events go through mouseOver, which slides the bar out or restarts the
 * timer; the timer calls checkMouse, which slides it in. While the bar is not active none of this
 * runs and it stays at full width. The flags m_active and m_out decide which of these steps apply.
 */
#include "explorer/ui/sidebar.h"

#include "common/twips.h"
#include "explorer/explorercommand.h"
#include "explorer/ui/commandactions.h"

#include <QAction>
#include <QCursor>
#include <QTimer>
#include <QToolButton>

namespace mercanta {

SideBar::SideBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("picSideBar"));
    setAutoFillBackground(true);
    // Without tracking, move events would arrive only while a button is held, and mouseOver would
    // miss plain movement.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrSideBar"));
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &SideBar::checkMouse);
    m_line1 = new QFrame(this);
    m_line1->setObjectName(QStringLiteral("linSideBar1"));
    m_line1->setAutoFillBackground(true);
    m_line1->setBackgroundRole(QPalette::Dark);
    m_line2 = new QFrame(this);
    m_line2->setObjectName(QStringLiteral("linSideBar2"));
    m_line2->setAutoFillBackground(true);
    m_line2->setBackgroundRole(QPalette::Light);
}

QList<QToolButton *> SideBar::loadButtons(const CommandActions &commands)
{
    // A second call makes nothing and returns an empty list, so a caller that wires up the
    // returned buttons cannot wire them twice.
    if (!m_buttons.isEmpty())
        return {};
    // Each button shows its command's action: its picture, its tooltip and
    // whether it is available.
    for (int i = 0;; ++i) {
        // The first index without a command ends the bar, so the command numbers must run from 0
        // without a gap.
        const std::optional<Command> command = sideBarCommand(i);
        if (!command)
            break;
        QAction *a = commands.action(*command);
        auto *b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setObjectName(QStringLiteral("sftButton%1").arg(i));
        b->setProperty("index", i);
        b->setProperty("pictureKey", a->property("pictureKey"));
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(true);
        b->setBackgroundRole(QPalette::Button);
        // Tops are 680 twips apart and buttons 600 high, which leaves 80 between them: button 1
        // starts at 770. The left edge equals CollapsedWidth, so the collapsed strip cuts the
        // buttons off entirely.
        b->setGeometry(twipsToPixels(90), twipsToPixels(90 + 680 * i), twipsToPixels(600), twipsToPixels(600));
        b->show();
        m_buttons.append(b);
    }
    return m_buttons;
}

void SideBar::setActive(bool active)
{
    m_active = active;
    if (m_active) {
        resize(twipsToPixels(CollapsedWidth), height());
        m_line1->show();
        m_line2->show();
    } else {
        // The timer must stop here, as a pending check would otherwise go on firing for a bar that
        // no longer slides.
        m_timer->stop();
        m_out = false;
        resize(twipsToPixels(FullWidth), height());
        m_line1->hide();
        m_line2->hide();
    }
}

void SideBar::placeLines(int top, int height)
{
    const int x = twipsToPixels(LineX);
    m_line1->setGeometry(x, top, 1, height);
    m_line2->setGeometry(x + 1, top, 2, height);
}

void SideBar::mouseOver()
{
    if (!m_active)
        return;
    // Starting a running timer begins its interval again, so each movement puts the next check off
    // by 100 ms.
    if (m_out)
        m_timer->start(100);
    else
        slideOut();
}

void SideBar::slideOut()
{
    if (!m_active)
        return;
    resize(twipsToPixels(FullWidth), height());
    // The layout leaves only the collapsed width for an active bar, so the widened bar overlaps
    // its neighbours and has to be on top of them.
    raise();
    m_out = true;
    m_timer->start(100);
}

void SideBar::slideIn()
{
    if (!m_active)
        return;
    resize(twipsToPixels(CollapsedWidth), height());
    m_out = false;
    m_timer->stop();
}

void SideBar::checkMouse()
{
    // The extra pixel takes in the right and bottom edges: a bar 50 pixels wide counts x from 0 to
    // 50 as inside.
    const QRect onScreen(mapToGlobal(QPoint(0, 0)), size() + QSize(1, 1));
    if (!onScreen.contains(QCursor::pos()))
        slideIn();
}

void SideBar::enterEvent(QEnterEvent *event)
{
    QFrame::enterEvent(event);
    mouseOver();
}

void SideBar::mouseMoveEvent(QMouseEvent *event)
{
    QFrame::mouseMoveEvent(event);
    mouseOver();
}

} // namespace mercanta
