/*
 * Connects windows to the wizards and to each other from outside, so that the windows only emit a
 * signal or call a handler. The connections capture the session by reference, so it must outlive
 * the windows.
 */
#include "wizards/ui/transactionwizards.h"

#include "common/ui/waitcursor.h"
#include "reports/ui/frminventory.h"
#include "transactions/ui/frmtransactions.h"
#include "wizards/ui/frmsearchwizard.h"
#include "wizards/ui/frmtrxwizard.h"

namespace mercanta {

namespace {

// A cancelled wizard leaves the window's own document: shown afresh from the
// database, so that changes the user chose not to save are gone.
void reopenIfCancelled(frmTransactions *w, int type, bool cancelled, bool wasNew, int number)
{
    // Number 0 stands for a new document, which has no stored number to reopen.
    if (cancelled)
        w->OpenTransaction(type, wasNew ? 0 : number);
}

} // namespace

void connectWizards(Session &session, frmTransactions &window)
{
    frmTransactions *w = &window;
    QObject::connect(w, &frmTransactions::wizardRequested, w, [&session, w](int type) {
        // Read before the wizard runs, since a finished one replaces the document in this window.
        const bool wasNew = w->document().isNew();
        const int number = w->document().header().number;
        reopenIfCancelled(w, type, frmTRXWizard::TransactionWizard(session, w, w), wasNew, number);
    });
    QObject::connect(w, &frmTransactions::searchRequested, w, [&session, w](int type) {
        const bool wasNew = w->document().isNew();
        const int number = w->document().header().number;
        reopenIfCancelled(w, type, frmSearchWizard::SearchWizard(session, w, w), wasNew, number);
    });
}

void connectOrdering(Session &session, frmInventory &inventory, QWidget *owner)
{
    inventory.setOrderHandler([&session, owner](int supplier, const QList<OrderItem> &items) {
        WaitCursor wait;
        // Lives only for this call; the wizards must be connected before OrderTransaction shows
        // it.
        frmTransactions window(session, owner);
        connectWizards(session, window);
        window.OrderTransaction(supplier, items);
    });
}

} // namespace mercanta
