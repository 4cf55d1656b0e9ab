#pragma once

#include <QObject>
#include <QPointer>

class QTabBar;
class QTabWidget;
class QWidget;

namespace mercanta {

// Applies Ctrl+Tab / Ctrl+Shift+Tab to a tab strip. Selecting a tab this way
// is the same as clicking it (currentChanged is emitted). Returns true when
// the key was a switching key, whether or not the tab changed.
bool switchTab(QTabBar *bar, int key, Qt::KeyboardModifiers modifiers);
bool switchTab(QTabWidget *tabs, int key, Qt::KeyboardModifiers modifiers);

// Gives a window the tab switching keys before any of its controls sees them.
class TabKeySwitch : public QObject
{
    Q_OBJECT
public:
    // Lives as long as the window.
    TabKeySwitch(QWidget *window, QTabWidget *tabs);
    TabKeySwitch(QWidget *window, QTabBar *bar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QPointer<QTabWidget> m_tabs;
    QPointer<QTabBar> m_bar;
};

} // namespace mercanta
