#pragma once

namespace mercanta {

// What a key-down does to the recipient box of the transaction window, and
// whether the text change that follows may be completed from the list.
struct RecipientKeyOutcome {
    enum Effect {
        None,           // leave the box alone
        ClearSelection, // no list entry selected; the typed text stays
        Refocus         // put the focus on the box again
    };
    Effect effect = None;
    bool mayComplete = true;
};

RecipientKeyOutcome recipientBoxKey(int key);

} // namespace mercanta
