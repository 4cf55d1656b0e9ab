/*
 * Switches tabs by keyboard, wherever the focus is inside a window. TabKeySwitch watches the
 * application's events, keeps those for its window and passes the switching keys to switchTab(),
 * which works out the new index from the count and the current tab.
 */
#include "common/ui/tabkeyswitch.h"

#include "common/tabswitch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>

namespace mercanta {

bool switchTab(QTabBar *bar, int key, Qt::KeyboardModifiers modifiers)
{
    if (!isTabSwitchKey(key, modifiers))
        return false;
    bar->setCurrentIndex(tabSwitchIndex(bar->count(), bar->currentIndex(), key, modifiers));
    return true;
}

bool switchTab(QTabWidget *tabs, int key, Qt::KeyboardModifiers modifiers)
{
    if (!isTabSwitchKey(key, modifiers))
        return false;
    tabs->setCurrentIndex(tabSwitchIndex(tabs->count(), tabs->currentIndex(), key, modifiers));
    return true;
}

TabKeySwitch::TabKeySwitch(QWidget *window, QTabWidget *tabs) : QObject(window), m_window(window), m_tabs(tabs)
{
    // Key events go to the focused control; only the application sees them first.
    qApp->installEventFilter(this);
}

TabKeySwitch::TabKeySwitch(QWidget *window, QTabBar *bar) : QObject(window), m_window(window), m_bar(bar)
{
    qApp->installEventFilter(this);
}

bool TabKeySwitch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    // A key event may also pass here for a window handle, which is no widget. isAncestorOf() is
    // false across window borders, so a dialog owned by m_window keeps its own keys.
    if (!target || (target != m_window && !m_window->isAncestorOf(target)))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!isTabSwitchKey(key->key(), key->modifiers()))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the key so that no shortcut takes it; it comes back as a key press.
        event->accept();
        return true;
    }
    if (m_tabs)
        switchTab(m_tabs, key->key(), key->modifiers());
    else if (m_bar)
        switchTab(m_bar, key->key(), key->modifiers());
    // The key is swallowed even when the strip has been deleted and both pointers are null.
    return true;
}

} // namespace mercanta
