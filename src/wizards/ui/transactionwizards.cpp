#include "wizards/ui/transactionwizards.h"

#include "transactions/ui/frmtransactions.h"
#include "wizards/ui/frmsearchwizard.h"
#include "wizards/ui/frmtrxwizard.h"

namespace mercanta {

void connectWizards(Session &session, frmTransactions &window)
{
    frmTransactions *w = &window;
    QObject::connect(w, &frmTransactions::wizardRequested, w,
                     [&session, w](int) { frmTRXWizard::TransactionWizard(session, w, w); });
    QObject::connect(w, &frmTransactions::searchRequested, w,
                     [&session, w](int) { frmSearchWizard::SearchWizard(session, w, w); });
}

} // namespace mercanta
