#include "common/ui/recipientboxkeys.h"

#include "common/recipientcompletion.h"
#include "common/recipientkeys.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace mercanta {

void clearSelectionKeepingText(QComboBox *box)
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

bool applyRecipientBoxKey(QComboBox *box, int key)
{
    const RecipientKeyOutcome outcome = recipientBoxKey(key);
    switch (outcome.effect) {
    case RecipientKeyOutcome::ClearSelection:
        clearSelectionKeepingText(box);
        break;
    case RecipientKeyOutcome::Refocus:
        box->setFocus();
        break;
    case RecipientKeyOutcome::None:
        break;
    }
    return outcome.mayComplete;
}

RecipientBoxKeys::RecipientBoxKeys(QComboBox *box, Enter enter) : QObject(box), m_box(box), m_enter(enter)
{
    box->installEventFilter(this);
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(this);
}

std::optional<int> RecipientBoxKeys::complete(const QString &text)
{
    QLineEdit *edit = m_box->lineEdit();
    if (!m_mayComplete || text.isEmpty() || !edit)
        return std::nullopt;
    m_caret = std::min(m_caret, int(text.size()));
    QStringList entries;
    for (int i = 0; i < m_box->count(); ++i)
        entries.append(m_box->itemText(i));
    const int row = recipientCompletion(entries, text);
    if (row < 0)
        return -1;
    m_box->setCurrentIndex(row);
    // The completed part selected, the cursor where the typing stopped, so
    // that the next key replaces it.
    const int length = int(edit->text().size());
    edit->setSelection(length, m_caret - length);
    return row;
}

bool RecipientBoxKeys::eventFilter(QObject *watched, QEvent *event)
{
    // With the focus on the box, the box hands its keys to the edit past the
    // edit's filter; a key sent to the edit reaches the box only when the
    // edit leaves it. Either way, taking a key twice does no harm.
    if (event->type() != QEvent::KeyPress || (watched != m_box && watched != m_box->lineEdit()))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const RecipientKeyOutcome outcome = recipientBoxKey(key->key());
    m_mayComplete = applyRecipientBoxKey(m_box, key->key());
    if (m_mayComplete && !key->text().isEmpty() && m_box->lineEdit())
        m_caret = int(m_box->lineEdit()->text().size()) + 1;
    switch (outcome.effect) {
    case RecipientKeyOutcome::ClearSelection: emit selectionCleared(); break;
    case RecipientKeyOutcome::Refocus:
        emit enterPressed();
        return m_enter == Enter::Taken;
    case RecipientKeyOutcome::None: break;
    }
    return false;
}

} // namespace mercanta
