/*
 * Maps a key code to an effect on the box; the deleting keys and Return or Enter also rule out
 * completion.
 */
#include "common/recipientkeys.h"

#include <Qt>

namespace mercanta {

RecipientKeyOutcome recipientBoxKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Clear:
        return {RecipientKeyOutcome::ClearSelection, false};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {RecipientKeyOutcome::Refocus, false};
    default:
        return {RecipientKeyOutcome::None, true};
    }
}

} // namespace mercanta
