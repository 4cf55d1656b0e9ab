/*
 * A timer looks every 10 ms for the active modal widget, so dialogs are answered from inside the
 * event loop that blocks the calling test. poll() records what a message box or input dialog shows
 * before answering it, and hands other widgets to the handler if one is set. m_last stops one
 * showing from being answered twice; eventFilter() clears it on hide.
 */
#include "support/modalresponder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QInputDialog>
#include <QPushButton>

namespace mercanta::test {

int overrideDepth()
{
    // Lifted one by one and put back, so the count leaves the stack as it was.
    int depth = 0;
    QList<QCursor> lifted;
    while (const QCursor *c = QGuiApplication::overrideCursor()) {
        // Copied before the restore drops it; prepending keeps the outermost cursor first, so the
        // top one is set last again.
        lifted.prepend(*c);
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    for (const QCursor &c : std::as_const(lifted))
        QGuiApplication::setOverrideCursor(c);
    return depth;
}

ModalResponder::ModalResponder(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &ModalResponder::poll);
    m_timer.start(10);
}

void ModalResponder::poll()
{
    QWidget *w = QApplication::activeModalWidget();
    if (!w || w == m_last || !w->isVisible())
        return;
    // Only message boxes and input dialogs take answers from the queue.
    const bool answered = qobject_cast<QMessageBox *>(w) || qobject_cast<QInputDialog *>(w);
    const Answer a = !answered || m_answers.isEmpty() ? Answer{} : m_answers.takeFirst();
    w->installEventFilter(this);
    if (auto *box = qobject_cast<QMessageBox *>(w)) {
        // Set before the click, since closing hides the box and the filter must find it here to
        // clear it.
        m_last = w;
        m_texts.append(box->text());
        m_icons.append(box->icon());
        m_titles.append(box->windowTitle());
        m_buttons.append(box->standardButtons());
        m_defaults.append(box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton);
        m_waitPointers.append(overrideDepth());
        QAbstractButton *b = box->button(a.button);
        // OK queued for a Yes/No box finds no such button and presses the default, or else the
        // first.
        if (!b)
            b = box->defaultButton() ? static_cast<QAbstractButton *>(box->defaultButton()) : box->buttons().value(0);
        if (b)
            b->click();
        else
            box->reject();
    } else if (auto *input = qobject_cast<QInputDialog *>(w)) {
        m_last = w;
        m_texts.append(input->labelText());
        // Placeholders keep these lists at the same index as m_texts; m_waitPointers gets no entry
        // here.
        m_icons.append(QMessageBox::NoIcon);
        m_titles.append(input->windowTitle());
        m_buttons.append(QMessageBox::NoButton);
        m_defaults.append(QMessageBox::NoButton);
        m_offered.append(input->textValue());
        input->setTextValue(a.text);
        if (a.accept)
            input->accept();
        else
            input->reject();
    } else if (m_other) {
        m_last = w;
        m_other(w);
    }
}

bool ModalResponder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched == m_last)
        m_last = nullptr;
    return QObject::eventFilter(watched, event);
}

} // namespace mercanta::test
