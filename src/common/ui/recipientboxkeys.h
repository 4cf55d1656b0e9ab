#pragma once

#include <QObject>
#include <optional>

class QComboBox;

namespace mercanta {

// Selects no entry of the box but leaves its text as typed, with its
// selection (a highlighted completion stays highlighted).
void clearSelectionKeepingText(QComboBox *box);

// Applies a key-down to a recipient box: Backspace, Delete and Clear leave
// the typed text but select no entry; Enter puts the focus back on the box.
// Returns whether the text change that follows may be completed from the list.
bool applyRecipientBoxKey(QComboBox *box, int key);

// The typing rules of an editable recipient box: watches its key-downs,
// keeps whether the next text change may be completed and where the typed
// part ends, and completes the typed text from the box's list. The key
// itself still reaches the box (Delete still deletes), Enter too unless the
// owner takes it.
class RecipientBoxKeys : public QObject
{
    Q_OBJECT
public:
    enum class Enter { PassedOn, Taken };

    // Lives as long as the box.
    explicit RecipientBoxKeys(QComboBox *box, Enter enter = Enter::PassedOn);

    bool mayComplete() const { return m_mayComplete; }
    // Where the typed part of the text ends, the completed part beginning.
    int caret() const { return m_caret; }

    // For a text the user changed: the list entry it completes to, now
    // selected in the box with the completed part highlighted, or -1 when no
    // entry begins with it. Nothing when completion does not apply (after
    // deleting or Enter, or an empty text).
    std::optional<int> complete(const QString &text);

signals:
    // Backspace, Delete or Clear left no entry selected.
    void selectionCleared();
    void enterPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_box;
    Enter m_enter;
    bool m_mayComplete = true;
    int m_caret = 0;
};

} // namespace mercanta
