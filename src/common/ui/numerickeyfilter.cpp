#include "common/ui/numerickeyfilter.h"

#include "common/numerickeys.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace mercanta {

NumericKeyFilter::NumericKeyFilter(QLineEdit *edit) : QObject(edit), m_edit(edit)
{
    edit->installEventFilter(this);
}

bool NumericKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        return false;
    default:
        break;
    }
    const QString text = key->text();
    if (text.isEmpty())
        return false; // not a character: cursor keys, modifiers
    // A key may bring several characters (an input method); all must pass.
    QString current = m_edit->text();
    for (QChar c : text) {
        if (numericKeyFilter(c, current).isNull())
            return true;
        current.append(c);
    }
    return false;
}

} // namespace mercanta
