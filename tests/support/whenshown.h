#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace mercanta::test {

// Runs an action on a window of class W once it is the active modal
// widget, from inside its modal loop. A window the action leaves open is
// rejected afterwards, so a failed check inside the action cannot hang the test.
template <class W>
void whenShown(std::function<void(W *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        QPointer<W> w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(w);
        if (w && w->isVisible())
            w->QDialog::reject();
    });
    timer->start();
}

} // namespace mercanta::test
