// The explorer's item commands: the context menu, the menu bar, the toolbar
// and the keys the window takes before its controls.

#include "explorer/ui/frmexplorer.h"

#include "common/ui/backupwindows.h"

#include "common/programinfo.h"
#include "common/session.h"
#include "editors/ui/frmclients.h"
#include "editors/ui/frmproducts.h"
#include "reports/ui/frminventory.h"
#include "reports/ui/runreport.h"
#include "explorer/categorynodes.h"
#include "explorer/itemcommands.h"
#include "explorer/menustate.h"
#include "explorer/ui/categorytree.h"
#include "explorer/ui/commandactions.h"
#include "explorer/ui/explorermenus.h"
#include "transactions/trxtypes.h"
#include "transactions/ui/frmtransactions.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/infopane.h"
#include "explorer/ui/itemlistview.h"
#include "explorer/ui/nodelisting.h"
#include "explorer/ui/locationbox.h"
#include "wizards/ui/frmsearchwizard.h"
#include "wizards/ui/frmstatswizard.h"
#include "wizards/ui/frmtrxwizard.h"
#include "wizards/ui/transactionwizards.h"
#include "common/ui/waitcursor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QTreeView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <memory>

namespace mercanta {

using namespace ItemCommands;

namespace {

// In this file these are only compared with what listKind() and CurrentKind() return, so their
// spelling and case have to match those values exactly.
const QString Products = QStringLiteral("Products");
const QString Recipients = QStringLiteral("Recipients");
const QString Reports = QStringLiteral("Reports");

} // namespace

// Callers compare the result with the one answer that goes ahead, so any other way of closing the
// box counts as a refusal. The default button is the one Enter presses, which is why the callers
// choose it by how much harm a hasty Enter could do.
QMessageBox::StandardButton frmExplorer::ask(const QString &text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton)
{
    // Many callers run under a wait pointer, so the normal one is put back for as long as the box
    // is open.
    NormalCursor normal;
    QMessageBox box(icon, QString::fromLatin1(ProgramInfo::title), text, buttons, this);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

void frmExplorer::inform(const QString &text)
{
    ask(text, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok);
}

QString frmExplorer::listKind() const
{
    // The table of the items the list shows. It equals CurrentKind except
    // while a press in the tree has selected a node not yet shown; statements
    // on the listed items' codes use this one.
    return CategoryNodes::kindOfKey(m_listing->shownKey());
}

bool frmExplorer::hasFocusWithin(const QWidget *control) const
{
    // The window's own focus control, which it keeps while a message box or
    // another window is active for a moment.
    const QWidget *f = focusWidget();
    // The equality test is needed because isAncestorOf() does not count a widget as its own
    // ancestor. The control may hold the focus itself or through an inner widget, such as one of
    // the list's views.
    return f && (f == control || control->isAncestorOf(f));
}

bool frmExplorer::listHasFocus() const
{
    return hasFocusWithin(lsvExplorer);
}

// ---- Dispatch

void frmExplorer::runCommand(Command command)
{
    // Menus, toolbar and keys meet here, so a command behaves the same however it was chosen.
    // There is no default label, which lets a compiler that checks enum switches point out a
    // Command without a case.
    switch (command) {
    // Item commands: the wait pointer while they run.
    case Command::New:
    case Command::SelectAll:
    case Command::InvertSelection:
    case Command::MoveHere:
    case Command::Delete:
    case Command::Cut:
    case Command::Paste:
    case Command::Properties:
    case Command::Refresh: {
        // One guard serves the whole group, and the inner switch picks the work. A command added
        // to the outer labels needs its own line in the inner switch as well, or it falls to the
        // default and does nothing.
        WaitCursor wait;
        switch (command) {
        case Command::New: NewItem(); break;
        case Command::SelectAll: ListSelectAll(); break;
        case Command::InvertSelection: ListInvertSelection(); break;
        case Command::MoveHere:
            // The target is the node highlighted for the drop, not the selected one. Without a
            // highlight there is nowhere to move to and the command does nothing.
            if (QTreeWidgetItem *target = trvExplorer->dropHighlight())
                MoveSelectedItems(CategoryTree::key(target));
            break;
        case Command::Delete: DeleteSelection(); break;
        case Command::Cut: cutCommand(); break;
        case Command::Paste: pasteCommand(); break;
        case Command::Properties: OpenSelectedItems(); break;
        case Command::Refresh: refreshCommand(); break;
        default: break;
        }
        break;
    }
    case Command::Copy: copySelectedItems(); break;
    // The list places its items itself; items are never copied to another category.
    case Command::ArrangeIcons:
    case Command::LineUpIcons:
    case Command::CopyHere:
    case Command::PasteSpecial: break;
    // The selection handed to the transaction wizard.
    case Command::Invoice: DropWizard(TrxType::Invoice, CurrentKind()); break;
    case Command::Credit: DropWizard(TrxType::CreditNote, CurrentKind()); break;
    case Command::Order: DropWizard(TrxType::PurchaseOrder, CurrentKind()); break;

    case Command::UpLevel: upLevel(); break;
    case Command::Back:
        // This test covers two cases: row 0 has nothing before it, and -1 means no row is
        // selected.
        if (selectedRow() > 0)
            MoveListFocus(QStringLiteral("Back"));
        break;
    case Command::Forward: {
        const int row = selectedRow();
        // With 5 rows the last index is 4, so row 3 can still move on and row 4 cannot. An empty
        // list gives -1 for the selected row and stops at the first test.
        if (row >= 0 && row < m_model->rowCount() - 1)
            MoveListFocus(QStringLiteral("Forward"));
        break;
    }
    case Command::Info:
        if (m_paneOpen) {
            HideInfoView();
        } else {
            // The pane is filled before it is shown, so it does not open with the details of an
            // earlier selection.
            FillInfoView(m_info->selectedCaption());
            ShowInfoView();
        }
        break;

    case Command::ViewLarge:
    case Command::ViewSmall:
    case Command::ViewList:
    case Command::ViewDetails: {
        WaitCursor wait;
        // The result of viewModeOf() is dereferenced without a test, which holds as long as it
        // knows a mode for each of the four labels above. A label added here needs a mode there
        // first.
        SetViewMode(*viewModeOf(command));
        break;
    }
    case Command::ToggleToolbar: toggleToolbar(); break;
    case Command::ToggleStatusBar: toggleStatusBar(); break;
    case Command::ToggleTreeView: toggleTreeView(); break;
    case Command::ToggleActiveSideBar: toggleActiveSideBar(); break;
    case Command::Options: emit optionsRequested(); break;

    case Command::NewClient:
    case Command::NewDistributor: { // the category is chosen in the sheet
        WaitCursor wait;
        // The later guard overrides the earlier one while the sheet is open. They are destroyed in
        // reverse order at the end of the block, so the pointers unwind as they were set.
        NormalCursor normal; // the sheet waits for the user
        NewClient(m_session, this, QString(), QString());
        break;
    }
    case Command::NewProduct: {
        WaitCursor wait;
        NormalCursor normal;
        NewProduct(m_session, this, QString());
        break;
    }
    case Command::NewInvoice: OpenTransaction(TrxType::Invoice, 0); break;
    case Command::NewCreditNote: OpenTransaction(TrxType::CreditNote, 0); break;
    case Command::NewPurchaseOrder: OpenTransaction(TrxType::PurchaseOrder, 0); break;
    case Command::FindTransaction: {
        NormalCursor normal; // the wizard waits for the user
        frmSearchWizard::SearchWizard(m_session, this);
        break;
    }
    case Command::TransactionWizard: {
        NormalCursor normal;
        frmTRXWizard::TransactionWizard(m_session, this);
        break;
    }
    case Command::Inventory: ShowInventory(); break;
    case Command::Statistics: {
        NormalCursor normal; // the wizard waits for the user
        // The wizard is a local object: exec() returns once the user has finished, and the wizard
        // is destroyed at the end of the block.
        frmStatsWizard wizard(m_session, this);
        wizard.exec();
        break;
    }

    case Command::HelpContents: HelpContents(); break;
    case Command::HelpSearch: HelpSearch(); break;
    case Command::About: emit aboutRequested(); break;
    case Command::Close: {
        WaitCursor wait;
        close();
        break;
    }
    case Command::BackUp: BackupWindows::backUp(m_session, this); break;
    case Command::Restore: BackupWindows::restore(m_session, this); break;
    case Command::Count: break;
    }
}

// The window lives on the stack and is gone when this returns, so nothing connected to it may keep
// a pointer to it. Its wizards are connected before the transaction is opened, so that they are in
// place while the user works in it.
void frmExplorer::OpenTransaction(int type, int number)
{
    WaitCursor wait;
    frmTransactions window(m_session, this);
    connectWizards(m_session, window);
    window.OpenTransaction(type, number);
}

void frmExplorer::DropWizard(int type, const QString &kind)
{
    // What the wizard takes from the list: each selected item's code and
    // description, in list order.
    DroppedItems dropped;
    const int code = FindColumn(QStringLiteral("Code"));
    const int description = FindColumn(QStringLiteral("Description"));
    // A missing code column is passed on as a flag, because an empty item list alone could also
    // mean that nothing is selected. The wizard is opened in both cases.
    dropped.hasCodeColumn = code >= 0;
    if (dropped.hasCodeColumn) {
        // Only the code is essential. With rows 2 and 5 selected and no description column, two
        // items are handed over, each with its code and an empty description.
        for (int row : selectedRows())
            dropped.items.append({m_model->text(row, code), description >= 0 ? m_model->text(row, description) : QString()});
    }
    NormalCursor normal; // the wizard waits for the user
    frmTRXWizard::DropWizard(m_session, this, type, kind, dropped);
}

// This and the two methods below only translate their own kind of identifier into a Command. An
// identifier with no command gives an empty optional and is ignored, so the real work stays in
// runCommand().
void frmExplorer::ToolbarButtonClick(const QString &key)
{
    if (const std::optional<Command> command = toolbarCommand(key))
        runCommand(*command);
}

void frmExplorer::DoPopupCommand(int index)
{
    if (const std::optional<Command> command = popupCommand(index))
        runCommand(*command);
}

void frmExplorer::FileNewCommand(int index)
{
    if (const std::optional<Command> command = fileNewCommand(index))
        runCommand(*command);
}

// ---- Menu state

void frmExplorer::SetMenuState(const DragSource &dragSource)
{
    // The state of tree, list and session is first gathered in one plain structure, and
    // computeMenuState() decides from that alone. A new rule that depends on something else needs
    // a field here.
    MenuInputs in;
    in.forDrop = !dragSource.isNone();
    if (QTreeWidgetItem *drop = trvExplorer->dropHighlight()) {
        in.dropNodeKey = CategoryTree::key(drop);
        // A top-level node has no parent, so CategoryTree::key() is handed a null pointer here and
        // has to accept it. The same goes for the selected node below.
        in.dropNodeParentKey = CategoryTree::key(drop->parent());
    }
    if (QTreeWidgetItem *selected = trvExplorer->currentItem()) {
        in.hasSelectedNode = true;
        in.selectedNodeKey = CategoryTree::key(selected);
        in.selectedNodeParentKey = CategoryTree::key(selected->parent());
    }
    in.currentKind = CurrentKind();
    in.deleteEnabled = m_menus->deleteAllowed(); // as the toolbar's "Delete"
    // The pending cut belongs to the session, not to this window, so it has to be read again each
    // time the menu state is worked out.
    in.cutPending = m_session.cut.pending;
    in.cutKind = m_session.cut.kind;
    in.itemCount = m_model->rowCount();
    in.hasSelectedItem = selectedRow() >= 0;
    m_menus->apply(computeMenuState(in));
}

// ---- Properties and new items

void frmExplorer::OpenSelectedItems()
{
    WaitCursor wait;
    // The sheets may store data while the loop below still works with row numbers. The hold keeps
    // such changes from relisting the items in the meantime, since a row number could then point
    // to another item. What was held back is picked up by takePending() at the end.
    RefreshGate::Hold hold(m_refresh);
    // The codes are read from the listed rows, so the kind must be that of the list and not of the
    // node selected in the tree.
    const QString kind = listKind();
    if (kind == Products || kind == Recipients) {
        const int p = FindColumn(QStringLiteral("Code"));
        if (p < 0) {
            inform(codeColumnForProperties());
        } else {
            // The rows are taken now: the sheets may store, the list stays as it is until refreshed.
            const QList<int> rows = selectedRows();
            // One window is created at the first row that needs it and then used again for the
            // other rows. The kind does not change within the loop, so at most one of the two
            // pointers is ever set.
            std::unique_ptr<frmProducts> products;
            std::unique_ptr<frmClients> clients;
            NormalCursor normal;
            for (int row : rows) {
                const QString code = m_model->text(row, p);
                bool cancelled = false;
                if (kind == Products) {
                    if (!products)
                        products = std::make_unique<frmProducts>(m_session, this);
                    cancelled = products->ShowProduct(code);
                } else {
                    if (!clients)
                        clients = std::make_unique<frmClients>(m_session, this);
                    cancelled = clients->ShowClient(code);
                }
                // Cancelling one sheet ends the whole run: with three items selected and the
                // second cancelled, the third is not opened.
                if (cancelled)
                    break;
            }
            // The sheets are destroyed before the focus is set, so their going cannot take it away
            // from the list again.
            products.reset();
            clients.reset();
            lsvExplorer->setFocus();
        }
    }
    // Reports need no code column. The text in column 0 names the report, and just the one row
    // from selectedRow() is run, even if several are selected.
    if (kind == Reports) {
        const int row = selectedRow();
        if (row >= 0)
            RunReport(m_session, ReportRequest::named(m_model->text(row, 0)), this);
    }
    // However many sheets stored something, the list is refreshed once, after the last row has
    // been read.
    if (hold.takePending())
        runCommand(Command::Refresh);
}

void frmExplorer::ShowInventory()
{
    // One window at a time; a new opening reads the figures afresh.
    if (m_inventory) {
        // The open window may be minimised or behind others, so it is restored, raised and
        // activated in turn.
        m_inventory->showNormal();
        m_inventory->raise();
        m_inventory->activateWindow();
        return;
    }
    auto *w = new frmInventory(m_session, this);
    connectOrdering(m_session, *w, this);
    // The window is remembered and shown only after its figures were read. If that fails it is
    // deleted and m_inventory stays unset, so the next call starts again from the beginning.
    if (!w->load()) {
        delete w;
        return;
    }
    m_inventory = w;
    w->show();
}

void frmExplorer::NewItem()
{
    QTreeWidgetItem *n = trvExplorer->currentItem();
    if (!n)
        return;
    WaitCursor wait;
    RefreshGate::Hold hold(m_refresh); // refreshed below in any case
    // Key and kind are taken before the sheet opens, so the new item goes to the category that was
    // selected when the command was given.
    const QString key = CategoryTree::key(n);
    const QString kind = CurrentKind();
    {
        // The inner block ends the normal pointer before RefreshNode(), which therefore runs under
        // the wait pointer again. For a kind other than the two below no sheet opens, but the node
        // is still refreshed.
        NormalCursor normal;
        if (kind == Products)
            NewProduct(m_session, this, key);
        else if (kind == Recipients)
            NewClient(m_session, this, key, QString());
    }
    RefreshNode(n);
}

// ---- Deleting

void frmExplorer::DeleteSelection()
{
    WaitCursor wait;
    RefreshGate::Hold hold(m_refresh); // refreshed by the rule below
    // The refresh is the rule: it also follows a question answered with No, and the case where
    // neither list nor tree has the focus. Only a refused item can switch it off.
    bool refresh = true;
    // The focus decides what is deleted, items in the list or the category in the tree. The two
    // are never deleted in the same call.
    if (listHasFocus()) {
        const QList<int> rows = selectedRows();
        if (!rows.isEmpty()
            && ask(rows.size() == 1 ? deleteOneQuestion() : deleteManyQuestion(), QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::NoIcon, QMessageBox::Yes)
                   == QMessageBox::Yes) {
            const int p = FindColumn(QStringLiteral("Code"));
            if (p < 0) {
                inform(codeColumnForDelete());
            } else {
                const QString kind = listKind();
                bool deleted = false;
                for (int row : rows) {
                    const QString text = m_model->text(row, p);
                    // Text that is not an item code costs only its own row: the user is told and
                    // the loop goes on with the next one.
                    const auto code = itemCode(text);
                    if (!code) {
                        inform(QStringLiteral("\"%1\" is not an item code.").arg(text));
                        continue;
                    }
                    const Outcome out = deleteItem(m_session.db(), &m_session.events, kind, *code);
                    if (out.change == Change::Done) {
                        deleted = true;
                    } else if (out.change == Change::Refused) {
                        // The items before it stay deleted, the rest are not tried. The
                        // list is shown afresh only when it no longer tells the truth.
                        inform(itemInUse(m_listing->shownKey(), text));
                        // If the first of three items is refused, nothing has changed and the list
                        // keeps its selection. If the first was deleted and the second refused,
                        // the list still shows a row that is gone and must be refreshed.
                        refresh = deleted;
                        break;
                    } else {
                        // A failure, unlike a refusal, does not stop the loop, so the remaining
                        // items are still tried.
                        inform(out.error);
                    }
                }
                lsvExplorer->setFocus();
            }
        }
    } else if (hasFocusWithin(trvExplorer)) {
        QTreeWidgetItem *n = trvExplorer->currentItem();
        if (n) {
            // The key alone tells what sort of node this is. Three of the four answers only
            // explain the refusal, and no question is asked for them.
            switch (nodeDelete(CategoryTree::key(n))) {
            case NodeDelete::SystemRoot: inform(systemRootRefused()); break;
            case NodeDelete::Master: inform(masterRefused()); break;
            case NodeDelete::Setup: inform(setupRefused()); break;
            case NodeDelete::Category:
                // A category takes its items with it, so two questions must be confirmed, and both
                // default to the harmless button. The second is asked only after a Yes to the
                // first.
                if (ask(deleteCategoryWarning(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                        QMessageBox::No)
                        == QMessageBox::Yes
                    && ask(deleteCategoryConfirm(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical,
                           QMessageBox::Cancel)
                           == QMessageBox::Ok)
                    DeleteCategory(n);
                break;
            }
        }
        trvExplorer->setFocus();
    }
    // DeleteCategory() relies on this call: it selects the master in the tree but leaves the
    // listing of it to the refresh.
    if (refresh)
        runCommand(Command::Refresh);
}

// The database comes first and the tree follows only when the deletion is done. After a refusal or
// a failure the method returns before anything in the window has changed.
void frmExplorer::DeleteCategory(QTreeWidgetItem *n)
{
    if (!n)
        return;
    const QString id = CategoryTree::key(n);
    const Outcome out = deleteCategory(m_session.db(), &m_session.events, id);
    if (out.change == Change::Refused) {
        inform(categoryInUse(id));
        return;
    }
    if (out.change == Change::Failed) {
        // The category is still there: its node stays.
        inform(out.error);
        return;
    }
    // Its items are gone with it; nothing of it is to be stored.
    if (id == m_listing->shownKey())
        m_listing->forget();
    // Its master takes its place as the selected node before the node goes,
    // and the refresh that follows lists the master.
    QTreeWidgetItem *master = n->parent();
    if (trvExplorer->currentItem() == n && master)
        trvExplorer->setCurrentItem(master);
    // Deleting a QTreeWidgetItem also takes it out of its tree and deletes its children, so n must
    // not be used from here on. The id was copied at the start for this reason.
    delete n;
    InitializeCombo();
    // The box only follows; the refresh lists the node.
    if (QTreeWidgetItem *selected = trvExplorer->currentItem())
        m_location->follow(selected->text(0));
}

// ---- Keys

void frmExplorer::watchKeys(QWidget *widget)
{
    // Only the children that exist now are covered. A widget created later inside this one needs
    // its own call, or its keys bypass the window.
    widget->installEventFilter(this);
    for (QWidget *w : widget->findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Returning true swallows the event, and returning false lets the control have it. The window thus
// gets first choice of each key press.
bool frmExplorer::keyEvent(QObject *watched, QKeyEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // Popups (the location list) keep their keys; so do other windows.
    if (!w || w->window() != this)
        return false;
    // Both views count as the list, since either may be the one in use. m_listKeyDown marks that a
    // key went to the list, which is how listCurrentChanged() tells a move by keyboard from one by
    // mouse or by code.
    const bool fromList = watched == lsvExplorer->iconView() || watched == lsvExplorer->detailsView();
    if (event->type() == QEvent::KeyRelease) {
        if (fromList)
            m_listKeyDown = false;
        return false;
    }
    // Qt sends this event ahead of the key press for the same key. Acting on both would run a
    // command twice, so it is passed on untouched.
    if (event->type() == QEvent::ShortcutOverride)
        return false;
    if (ExplorerKeyDown(event->key(), event->modifiers()))
        return true;
    // The mark is set after the window's own keys were sorted out, so a key such as F5 or Delete
    // does not count as a move in the list.
    if (fromList)
        m_listKeyDown = true;
    return false;
}

// The result says whether the key is used up, not whether something happened: F2 and F3 return
// true and do nothing. The modifiers matter only for Enter, so Ctrl+F5 refreshes just as F5 does.
bool frmExplorer::ExplorerKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_F1: HelpContents(); return true;
    case Qt::Key_F2: return true; // renaming in place is always refused
    case Qt::Key_F3: return true; // File "&Find" does nothing
    case Qt::Key_F4: m_location->toggleList(); return true;
    case Qt::Key_F5: runCommand(Command::Refresh); return true;
    case Qt::Key_F6: {
        // None stands for a focus outside the three stops. The next stop also depends on whether
        // the tree is shown, since a hidden tree cannot take the focus.
        FocusStop from = FocusStop::None;
        if (listHasFocus())
            from = FocusStop::List;
        else if (hasFocusWithin(cmbExplorer))
            from = FocusStop::LocationBox;
        else if (hasFocusWithin(trvExplorer))
            from = FocusStop::Tree;
        switch (nextFocusStop(from, m_treeShown)) {
        case FocusStop::List: lsvExplorer->setFocus(Qt::ShortcutFocusReason); break;
        case FocusStop::LocationBox: cmbExplorer->setFocus(Qt::ShortcutFocusReason); break;
        case FocusStop::Tree: trvExplorer->setFocus(Qt::ShortcutFocusReason); break;
        case FocusStop::None: break;
        }
        return true;
    }
    case Qt::Key_Delete: DeleteSelection(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only Alt+Enter opens the properties. Plain Enter is used up without effect.
        if (modifiers & Qt::AltModifier)
            OpenSelectedItems();
        return true; // never passed on
    case Qt::Key_Escape:
        // Escape belongs to the window only while a drag is under way. Otherwise it goes on to the
        // control.
        if (!m_drag->source().isNone() && m_drag->active()) {
            m_drag->cancel();
            return true;
        }
        return false;
    default: return false;
    }
}

} // namespace mercanta
