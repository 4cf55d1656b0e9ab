// The explorer's side bar (SideBar) as the window offers it.

#include "explorer/ui/frmexplorer.h"

#include "explorer/ui/sidebar.h"

#include <QToolButton>

namespace mercanta {

// loadButtons() hands back the buttons it made for the commands, and each is passed to watchKeys()
// here.
void frmExplorer::LoadSideBarButtons()
{
    for (QToolButton *b : picSideBar->loadButtons(*m_commands))
        watchKeys(b);
}

// An index that sideBarCommand() maps to no command is ignored; the others run through
// runCommand().
void frmExplorer::SideBarCommand(int index)
{
    if (const std::optional<Command> command = sideBarCommand(index))
        runCommand(*command);
}

void frmExplorer::ShowSideBar()
{
    picSideBar->slideOut();
}

void frmExplorer::HideSideBar()
{
    picSideBar->slideIn();
}

bool frmExplorer::activeSideBar() const
{
    return picSideBar->isActive();
}

bool frmExplorer::sideBarOut() const
{
    return picSideBar->isOut();
}

} // namespace mercanta
