#pragma once

namespace mercanta {

struct Session;
class frmTransactions;

// Lets the window's "Wizard" and "Search" buttons run the transaction and
// search wizards, whose results then show in that window; a cancelled wizard
// leaves the window showing its own document as stored.
void connectWizards(Session &session, frmTransactions &window);

} // namespace mercanta
