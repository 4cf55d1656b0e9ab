#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace mercanta::test {

// How many override pointers (wait pointers) stand now.
int overrideDepth();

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
    // Per message box: its title, its buttons and its default button.
    const QStringList &titles() const { return m_titles; }
    QList<QMessageBox::StandardButtons> buttons() const { return m_buttons; }
    QList<QMessageBox::StandardButton> defaultButtons() const { return m_defaults; }
    // The text each input dialog offered before it was answered.
    QStringList offeredTexts() const { return m_offered; }
    // Per message box: how many wait pointers stood while it waited for the user.
    QList<int> waitPointers() const { return m_waitPointers; }
    int count() const { return int(m_texts.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void poll();

    QTimer m_timer;
    QList<Answer> m_answers;
    QStringList m_texts;
    QList<QMessageBox::Icon> m_icons;
    QStringList m_titles;
    QList<QMessageBox::StandardButtons> m_buttons;
    QList<QMessageBox::StandardButton> m_defaults;
    QStringList m_offered;
    QList<int> m_waitPointers;
    std::function<void(QWidget *)> m_other;
    // The widget answered last, until it hides: a guard, since a later box may
    // reuse the address of one gone, while a window shown again (one sheet
    // over several items) is answered each time.
    QPointer<QWidget> m_last;
};

} // namespace mercanta::test
