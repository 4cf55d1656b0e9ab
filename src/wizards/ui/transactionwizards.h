#pragma once

class QWidget;

namespace mercanta {

struct Session;
class frmInventory;
class frmTransactions;

// Lets the window's "Wizard" and "Search" buttons run the transaction and
// search wizards, whose results then show in that window; a cancelled wizard
// leaves the window showing its own document as stored.
void connectWizards(Session &session, frmTransactions &window);

// Lets the inventory window's "Order..." open its new purchase order in the
// transaction window (modal, owned by owner, with the wizards connected).
void connectOrdering(Session &session, frmInventory &inventory, QWidget *owner);

} // namespace mercanta
