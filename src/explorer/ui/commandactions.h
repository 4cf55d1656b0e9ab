#pragma once

#include "explorer/explorercommand.h"

#include <QObject>
#include <array>

class QAction;
class QActionGroup;

namespace mercanta {

// One QAction per explorer command, made once and shown wherever the
// command is offered: the menu bar and the context menu add it, the toolbar
// and the side bar make buttons from it. Its enabled and checked state is the
// command's state everywhere; triggering it emits triggered() with the command.
class CommandActions : public QObject
{
    Q_OBJECT
public:
    explicit CommandActions(QObject *parent);

    QAction *action(Command command) const { return m_actions[std::size_t(command)]; }
    QAction *operator[](Command command) const { return action(command); }

    void setEnabled(Command command, bool enabled);

    // The File menu's separator after its "New ..." entries (named with them).
    QAction *fileNewSeparator() const { return m_fileNewSeparator; }

signals:
    void triggered(Command command);

private:
    std::array<QAction *, CommandCount> m_actions{};
    QActionGroup *m_viewModes = nullptr;
    QAction *m_fileNewSeparator = nullptr;
};

} // namespace mercanta
