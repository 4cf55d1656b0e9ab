// The explorer's item commands: the context menu, the menu bar, the toolbar
// and the keys the window takes before its controls.

#include "explorer/ui/frmexplorer.h"

#include "common/programinfo.h"
#include "common/session.h"
#include "editors/ui/frmclients.h"
#include "editors/ui/frmproducts.h"
#include "explorer/categorynodes.h"
#include "explorer/itemcommands.h"
#include "explorer/menustate.h"
#include "explorer/ui/categorytree.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/frmexplorerrefresh.h"
#include "explorer/ui/infopane.h"
#include "explorer/ui/itemlistview.h"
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

const QString Products = QStringLiteral("Products");
const QString Recipients = QStringLiteral("Recipients");
const QString Reports = QStringLiteral("Reports");

} // namespace

QMessageBox::StandardButton frmExplorer::ask(const QString &text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton)
{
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
    return CategoryNodes::kindOfKey(m_shownKey);
}

bool frmExplorer::hasFocusWithin(const QWidget *control) const
{
    // The window's own focus control, which it keeps while a message box or
    // another window is active for a moment.
    const QWidget *f = focusWidget();
    return f && (f == control || control->isAncestorOf(f));
}

bool frmExplorer::listHasFocus() const
{
    return hasFocusWithin(lsvExplorer);
}

// ---- Dispatch

void frmExplorer::ToolbarButtonClick(const QString &key)
{
    if (key == QLatin1String("UpLevel")) {
        upLevel();
    } else if (key == QLatin1String("Back")) {
        const int row = selectedRow();
        if (row > 0)
            MoveListFocus(QStringLiteral("Back"));
    } else if (key == QLatin1String("Forward")) {
        const int row = selectedRow();
        if (row >= 0 && row < m_model->rowCount() - 1)
            MoveListFocus(QStringLiteral("Forward"));
    } else if (key == QLatin1String("Cut")) {
        DoPopupCommand(PopupEntry::Cut);
    } else if (key == QLatin1String("Paste")) {
        DoPopupCommand(PopupEntry::Paste);
    } else if (key == QLatin1String("Delete")) {
        DeleteSelection();
    } else if (key == QLatin1String("Refresh")) {
        refreshCommand();
    } else if (key == QLatin1String("Properties")) {
        OpenSelectedItems();
    } else if (key == QLatin1String("Info")) {
        if (m_paneOpen) {
            HideInfoView();
        } else {
            FillInfoView(m_info->selectedCaption());
            ShowInfoView();
        }
    } else if (key == QLatin1String("ViewLarge")) {
        SetViewMode(0);
    } else if (key == QLatin1String("ViewSmall")) {
        SetViewMode(1);
    } else if (key == QLatin1String("ViewList")) {
        SetViewMode(2);
    } else if (key == QLatin1String("ViewDetails")) {
        SetViewMode(3);
    } else if (key == QLatin1String("About")) {
        emit aboutRequested();
    }
    // "Copy": nothing; items are never copied.
}

void frmExplorer::DoPopupCommand(int index)
{
    WaitCursor wait;
    switch (index) {
    case PopupEntry::New: NewItem(); break;
    case PopupEntry::SelectAll: ListSelectAll(); break;
    case PopupEntry::InvertSelection: ListInvertSelection(); break;
    case PopupEntry::MoveHere:
        if (QTreeWidgetItem *target = trvExplorer->dropHighlight())
            MoveSelectedItems(CategoryTree::key(target));
        break;
    case PopupEntry::Delete: DeleteSelection(); break;
    case PopupEntry::Cut: cutCommand(); break;
    case PopupEntry::Paste: pasteCommand(); break;
    case PopupEntry::Properties: OpenSelectedItems(); break;
    case PopupEntry::Refresh: refreshCommand(); break;
    // "In&voice", "Credi&t" and "&Order" hand the selection to the
    // transaction wizard, which is not part of the program yet; their
    // entries stay disabled. Arranging, lining up and copying do nothing.
    default: break;
    }
}

void frmExplorer::FileNewCommand(int index)
{
    WaitCursor wait;
    NormalCursor normal; // the sheet waits for the user
    switch (index) {
    case 3: // "New Client"
    case 5: // "New Distributor": the category is chosen in the sheet
        NewClient(m_session, this, QString(), QString());
        break;
    case 4: NewProduct(m_session, this, QString()); break;
    // "New Invoice", "New Credit Note", "New Purchase Order" and "Find
    // Transaction" open windows that come later; their entries are disabled.
    default: break;
    }
}

// ---- Menu state

void frmExplorer::SetMenuState(const DragSource &dragSource)
{
    MenuInputs in;
    in.forDrop = !dragSource.isNone();
    if (QTreeWidgetItem *drop = trvExplorer->dropHighlight()) {
        in.dropNodeKey = CategoryTree::key(drop);
        in.dropNodeParentKey = CategoryTree::key(drop->parent());
    }
    if (QTreeWidgetItem *selected = trvExplorer->currentItem()) {
        in.hasSelectedNode = true;
        in.selectedNodeKey = CategoryTree::key(selected);
        in.selectedNodeParentKey = CategoryTree::key(selected->parent());
    }
    in.currentKind = CurrentKind();
    in.deleteEnabled = toolbarButton(QStringLiteral("Delete"))->isEnabled();
    in.cutPending = m_session.cut.pending;
    in.cutKind = m_session.cut.kind;
    in.itemCount = m_model->rowCount();
    in.hasSelectedItem = selectedRow() >= 0;
    MenuState state = computeMenuState(in);

    // Not part of the program yet: the transaction wizard behind the drop
    // entries, and the report runner behind "Properties" on the reports list.
    for (int i : {PopupEntry::Invoice, PopupEntry::Credit, PopupEntry::Order})
        state.entries[i].enabled = false;
    if (in.currentKind == Reports)
        state.entries[PopupEntry::Properties].enabled = false;

    for (int i = 0; i < PopupEntry::Count; ++i) {
        QAction *a = mnuPopupSub.at(i);
        a->setVisible(state.entries[i].visible);
        if (!a->isSeparator())
            a->setEnabled(state.entries[i].enabled);
    }
    mnuFileNew->setEnabled(state.fileNew());
    mnuFileDelete->setEnabled(state.fileDelete());
    mnuFileProperties->setEnabled(state.fileProperties());
    mnuEditCut->setEnabled(state.cut());
    toolbarButton(QStringLiteral("Cut"))->setEnabled(state.cut());
    mnuEditPaste->setEnabled(state.paste());
    toolbarButton(QStringLiteral("Paste"))->setEnabled(state.paste());
}

// ---- Properties and new items

void frmExplorer::OpenSelectedItems()
{
    WaitCursor wait;
    RefreshHold hold(*this);
    const QString kind = listKind();
    if (kind == Products || kind == Recipients) {
        const int p = FindColumn(QStringLiteral("Code"));
        if (p < 0) {
            inform(codeColumnForProperties());
        } else {
            // The rows are taken now: the sheets may store, the list stays as it is until refreshed.
            const QList<int> rows = selectedRows();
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
                if (cancelled)
                    break;
            }
            products.reset();
            clients.reset();
            lsvExplorer->setFocus();
        }
    }
    // Reports are run by the report runner, which comes later: "Properties"
    // is disabled while they are listed.
    if (hold.takePending())
        ToolbarButtonClick(QStringLiteral("Refresh"));
}

void frmExplorer::NewItem()
{
    QTreeWidgetItem *n = trvExplorer->currentItem();
    if (!n)
        return;
    WaitCursor wait;
    RefreshHold hold(*this); // refreshed below in any case
    const QString key = CategoryTree::key(n);
    const QString kind = CurrentKind();
    {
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
    RefreshHold hold(*this); // refreshed by the rule below
    bool refresh = true;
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
                        inform(itemInUse(text));
                        refresh = deleted;
                        break;
                    } else {
                        inform(out.error);
                    }
                }
                lsvExplorer->setFocus();
            }
        }
    } else if (hasFocusWithin(trvExplorer)) {
        QTreeWidgetItem *n = trvExplorer->currentItem();
        if (n) {
            switch (nodeDelete(CategoryTree::key(n))) {
            case NodeDelete::SystemRoot: inform(systemRootRefused()); break;
            case NodeDelete::Master: inform(masterRefused()); break;
            case NodeDelete::Setup: inform(setupRefused()); break;
            case NodeDelete::Category:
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
    if (refresh)
        ToolbarButtonClick(QStringLiteral("Refresh"));
}

void frmExplorer::DeleteCategory(QTreeWidgetItem *n)
{
    if (!n)
        return;
    const QString id = CategoryTree::key(n);
    const Outcome out = deleteCategory(m_session.db(), &m_session.events, id);
    if (out.change == Change::Refused) {
        inform(categoryInUse());
        return;
    }
    if (out.change == Change::Failed) {
        // The category is still there: its node stays.
        inform(out.error);
        return;
    }
    if (id == m_shownKey) {
        // Its items are gone with it; nothing of it is to be stored.
        m_model->clear();
        m_shownKey.clear();
    }
    // Its master takes its place as the selected node before the node goes,
    // and the refresh that follows lists the master.
    QTreeWidgetItem *master = n->parent();
    if (trvExplorer->currentItem() == n && master)
        trvExplorer->setCurrentItem(master);
    delete n;
    InitializeCombo();
    if (QTreeWidgetItem *selected = trvExplorer->currentItem()) {
        m_inNodeClick = true; // the box only follows; the refresh lists the node
        UpDateCombo(selected->text(0));
        m_inNodeClick = false;
    }
}

// ---- Keys

void frmExplorer::watchKeys(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *w : widget->findChildren<QWidget *>())
        w->installEventFilter(this);
}

bool frmExplorer::keyEvent(QObject *watched, QKeyEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // Popups (the location list) keep their keys; so do other windows.
    if (!w || w->window() != this)
        return false;
    const bool fromList = watched == lsvExplorer->iconView() || watched == lsvExplorer->detailsView();
    if (event->type() == QEvent::KeyRelease) {
        if (fromList)
            m_listKeyDown = false;
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride)
        return false;
    if (ExplorerKeyDown(event->key(), event->modifiers()))
        return true;
    if (fromList)
        m_listKeyDown = true;
    return false;
}

bool frmExplorer::ExplorerKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_F1: HelpContents(); return true;
    case Qt::Key_F2: return true; // renaming in place is always refused
    case Qt::Key_F3: return true; // File "&Find" does nothing
    case Qt::Key_F4: toggleComboList(); return true;
    case Qt::Key_F5: ToolbarButtonClick(QStringLiteral("Refresh")); return true;
    case Qt::Key_F6: {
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
        if (modifiers & Qt::AltModifier)
            OpenSelectedItems();
        return true; // never passed on
    case Qt::Key_Escape:
        if (!m_dragSource.isNone() && m_dragging) {
            endDrag();
            return true;
        }
        return false;
    default: return false;
    }
}

} // namespace mercanta
