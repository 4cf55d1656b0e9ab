// The explorer's side bar.

#include "explorer/ui/frmexplorer.h"

#include "common/ui/pictures.h"
#include "editors/ui/frmclients.h"
#include "editors/ui/frmproducts.h"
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
    struct Button {
        const char *toolTip;
        const char *picture;
    };
    const Button buttons[] = {{"Inventory", "Inventory"},           {"Transaction", "Transaction"},
                              {"Statistics", "Statistics"},         {"New Distributor", "NewDistributor"},
                              {"New Product", "NewProduct"},        {"New Client", "NewClient"}};
    for (int i = 0; i < 6; ++i) {
        auto *b = new QToolButton(picSideBar);
        b->setObjectName(QStringLiteral("sftButton"));
        b->setProperty("index", i);
        b->setToolTip(QString::fromLatin1(buttons[i].toolTip));
        b->setProperty("pictureKey", QString::fromLatin1(buttons[i].picture));
        b->setIcon(picture(QString::fromLatin1(buttons[i].picture)));
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(true);
        b->setBackgroundRole(QPalette::Button);
        b->setGeometry(twipsToPixels(90), twipsToPixels(90 + 680 * i), twipsToPixels(600), twipsToPixels(600));
        // The inventory window and the transaction and statistics wizards
        // are not part of the program yet: their buttons stay disabled.
        b->setEnabled(i >= 3);
        b->show();
        connect(b, &QToolButton::clicked, this, [this, i] {
            WaitCursor wait;
            SideBarCommand(i);
        });
        sftButton.append(b);
        watchKeys(b);
    }
}

void frmExplorer::SideBarCommand(int index)
{
    switch (index) {
    case 3: // "New Distributor": the category is chosen in the sheet
    case 5: // "New Client"
    {
        NormalCursor normal;
        NewClient(m_session, this, QString(), QString());
        break;
    }
    case 4: {
        NormalCursor normal;
        NewProduct(m_session, this, QString());
        break;
    }
    default: break; // the inventory window and the wizards come later
    }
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
