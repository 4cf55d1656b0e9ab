#pragma once

#include <QApplication>
#include <QPoint>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace mercanta::test {

// The widget that has the keyboard focus (the window must be active).
inline QString focusedName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// A key as the keyboard gives it: through the window to whichever widget has the focus.
inline void pressKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

inline bool activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Successive widgets of a Tab walk stand lower down, or on the same row further right.
inline bool inVisualOrder(QWidget *window, const QStringList &names)
{
    QPoint last(-1, -1);
    for (const QString &name : names) {
        const QPoint at = window->findChild<QWidget *>(name)->mapTo(window, QPoint(0, 0));
        if (at.y() < last.y() || (at.y() == last.y() && at.x() <= last.x()))
            return false;
        last = at;
    }
    return true;
}

} // namespace mercanta::test
