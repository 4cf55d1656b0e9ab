#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace mercanta::test {

// Answers the modal message boxes and input dialogs that code under test
// opens, in order, and records what each one said. Create it before the call
// that opens them; it polls the active modal widget.
class ModalResponder : public QObject
{
    Q_OBJECT
public:
    struct Answer {
        QMessageBox::StandardButton button = QMessageBox::Ok; // for message boxes
        QString text;                                         // for input dialogs
        bool accept = true;                                   // for input dialogs
    };

    explicit ModalResponder(QObject *parent = nullptr);
    // Queue the answers; boxes beyond the queue get the default (OK / accept).
    void queue(const Answer &answer) { m_answers.append(answer); }
    void queueButton(QMessageBox::StandardButton b) { queue({b, {}, true}); }
    void queueText(const QString &text, bool accept = true) { queue({QMessageBox::Ok, text, accept}); }
    // A custom handler for any other modal widget (e.g. a window under test).
    void setOtherHandler(std::function<void(QWidget *)> handler) { m_other = std::move(handler); }

    const QStringList &texts() const { return m_texts; }
    QList<QMessageBox::Icon> icons() const { return m_icons; }
    int count() const { return int(m_texts.size()); }

private:
    void poll();

    QTimer m_timer;
    QList<Answer> m_answers;
    QStringList m_texts;
    QList<QMessageBox::Icon> m_icons;
    std::function<void(QWidget *)> m_other;
    QPointer<QWidget> m_last; // a guard, since a later box may reuse the address of one gone
};

} // namespace mercanta::test
