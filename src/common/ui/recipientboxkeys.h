#pragma once

#include <QObject>

class QComboBox;

namespace mercanta {

// Applies a key-down to the recipient box: Backspace, Delete and Clear leave
// the typed text but select no entry; Enter puts the focus back on the box.
// Returns whether the text change that follows may be completed from the list.
bool applyRecipientBoxKey(QComboBox *box, int key);

// Watches the box's key-downs and keeps the completion flag of the last one.
// The key itself still reaches the box (Delete still deletes).
class RecipientBoxKeys : public QObject
{
    Q_OBJECT
public:
    // Lives as long as the box.
    explicit RecipientBoxKeys(QComboBox *box);

    bool mayComplete() const { return m_mayComplete; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_box;
    bool m_mayComplete = true;
};

} // namespace mercanta
