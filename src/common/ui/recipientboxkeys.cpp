#include "common/ui/recipientboxkeys.h"

#include "common/recipientkeys.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace mercanta {

namespace {

void clearSelectionKeepText(QComboBox *box)
{
    QLineEdit *edit = box->lineEdit();
    if (!edit) {
        box->setCurrentIndex(-1);
        return;
    }
    // Choosing no entry empties the edit; put back what was typed, with the
    // selected completion tail, so that the key still acts on it.
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    const int selStart = edit->selectionStart();
    const int selLength = edit->selectionLength();
    box->setCurrentIndex(-1);
    edit->setText(text);
    if (selStart < 0)
        edit->setCursorPosition(cursor);
    else if (cursor == selStart)
        edit->setSelection(selStart + selLength, -selLength);
    else
        edit->setSelection(selStart, selLength);
}

} // namespace

bool applyRecipientBoxKey(QComboBox *box, int key)
{
    const RecipientKeyOutcome outcome = recipientBoxKey(key);
    switch (outcome.effect) {
    case RecipientKeyOutcome::ClearSelection:
        clearSelectionKeepText(box);
        break;
    case RecipientKeyOutcome::Refocus:
        box->setFocus();
        break;
    case RecipientKeyOutcome::None:
        break;
    }
    return outcome.mayComplete;
}

RecipientBoxKeys::RecipientBoxKeys(QComboBox *box) : QObject(box), m_box(box)
{
    box->installEventFilter(this);
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(this);
}

bool RecipientBoxKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Whichever of box and edit has the key; applying a key twice does no harm.
    if (event->type() == QEvent::KeyPress && (watched == m_box || watched == m_box->lineEdit()))
        m_mayComplete = applyRecipientBoxKey(m_box, static_cast<QKeyEvent *>(event)->key());
    return false;
}

} // namespace mercanta
