#pragma once

#include "explorer/explorercommand.h"

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace mercanta {

class CommandActions;
struct MenuState;
struct NavState;

// The explorer's menu bar and context menu, and the state of every command
// that follows what the tree and list show: the menu state (normal use or a
// drop), the navigation buttons, the node listed. The state reaches the
// commands' actions, and so the toolbar and side bar too.
class ExplorerMenus : public QObject
{
    Q_OBJECT
public:
    // The menu bar's menus onto bar, the context menu for window; the
    // actions stay the commands'.
    ExplorerMenus(CommandActions &commands, QMenuBar *bar, QWidget *window);

    // The File menu's "New ..." entries once; the context menu's unused entries hidden.
    void setUp();

    QMenu *popup() const { return m_popup; }
    // The File menu, and the entry before which its import and export go.
    QMenu *fileMenu() const { return m_file; }
    QAction *dataEntriesPlace() const { return m_dataEntriesPlace; }
    // The context menu's entry at that index (PopupEntry).
    QAction *popupEntry(int index) const { return m_popupEntries.at(index); }

    void apply(const MenuState &state);
    // True when the information pane is to close ("Info" went off while it was open).
    bool apply(const NavState &state);
    // "Select &All" and "&Invert Selection" while the list has items.
    void setItemCount(int count);
    // "Delete" only while a category's items are listed; the printer picture
    // on "Properties" only while the reports are.
    void showNode(const QString &key);
    bool deleteAllowed() const { return m_deleteAllowed; }

signals:
    // A context menu entry that is not the command's own action was chosen.
    void triggered(mercanta::Command command);

private:
    void buildMenuBar(QMenuBar *bar);
    void buildPopup(QWidget *window);

    CommandActions &m_commands;
    QMenu *m_file = nullptr;
    QAction *m_dataEntriesPlace = nullptr;
    QList<QAction *> m_inertEntries; // never shown, no command
    bool m_fileNewShown = false;     // the File menu's "New ..." entries are in place
    QMenu *m_popup = nullptr;
    QList<QAction *> m_popupEntries;
    bool m_deleteAllowed = false;
};

} // namespace mercanta
