#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <memory>

#include "data/dataevents.h"
#include "explorer/explorercommand.h"
#include "explorer/explorerlayout.h"
#include "explorer/itemmover.h"
#include "explorer/ui/itemdrag.h"
#include "explorer/ui/splitterdrag.h"
#include "explorer/refreshgate.h"

class QAction;
class QComboBox;
class QKeyEvent;
class QMenu;
class QTabBar;
class QTextEdit;
class QTreeWidgetItem;

namespace mercanta {

struct Session;
class CategoryTree;
class CommandActions;
class ExplorerMenus;
class ExplorerToolbar;
class ExplorerListModel;
class InfoPane;
class ItemListView;
class LocationBox;
class NodeListing;
class ListSelection;
class PanelBar;
class SideBar;
class SplitterArea;

// The main window: category tree, item list, information pane, side bar,
// toolbar with the location box, header strip and status bar.
//
// It composes objects that each own a part of its state: the commands'
// actions (CommandActions), the menus and the commands' state
// (ExplorerMenus), the toolbar (ExplorerToolbar), the side bar (SideBar),
// the location box (LocationBox), the listed node (NodeListing), the list's
// selection (ListSelection), moves (ItemMover), drags (ItemDrag,
// SplitterDrag) and the refresh rule for stored changes (RefreshGate). The
// window runs the commands and keeps them in step.
class frmExplorer : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmExplorer(Session &session, QWidget *parent = nullptr);
    ~frmExplorer() override;

    // Completion after construction, in this order, before show().
    void LoadSideBarButtons();
    void CreateSideBarButtons() { LoadSideBarButtons(); }
    void AttachImageLists();
    void BuildCategoryTree();
    void InitializeCombo();
    void SetUpMenus();

    // Placement in twips into the settings; nothing while minimised.
    void storePlacement() const;
    // Lists the shown node's items afresh (after the options dialog).
    void reloadShownNode();
    // The caption and the status bar's "Info" panel from the company name in use.
    void showCompanyName();
    // Stores the shown category's column order if the user moved its columns.
    void storeColumnOrder();

    // Layout and view.
    void SizeControls(double &x, double &y);
    void SetSideBarMode();
    void SetViewMode(int mode);
    void FlatToolbar();
    void FlatListView();
    void ShowSideBar();
    void HideSideBar();

    // Category tree.
    void AddCategoryNodes(const QString &masterKey);
    void NodeClick(QTreeWidgetItem *node);
    void ShowCategory(QTreeWidgetItem *node);
    void RefreshNode(QTreeWidgetItem *node);
    void RemoveChildren(QTreeWidgetItem *node);
    QString CurrentKind() const;
    bool CanEditLabel() const { return false; }
    QTreeWidgetItem *node(const QString &key) const;

    // Item list.
    void ClearItemList();
    void ListMasterCategory(const QString &letter);
    void ListCategory(const QString &id);
    void ListReports();
    void SelectListItem();
    int FindColumn(const QString &headerText) const;
    void MenuCheck();
    void ListSelectAll();
    void ListInvertSelection();
    void ItemClick(const QModelIndex &item);

    // Location box.
    void UpDateCombo(const QString &nodeText);
    void ComboChildren(QTreeWidgetItem *node, const QString &indent);

    // Commands. Every command of the menus, toolbar, side bar and keys runs here.
    void runCommand(Command command);
    // The command's action, shared by every place that offers it.
    QAction *action(Command command) const;

    // Item commands.
    void DoPopupCommand(int index);
    void SetMenuState(const DragSource &dragSource = DragSource());
    void OpenSelectedItems();
    // The side bar's first button: the inventory window, modeless.
    void ShowInventory();
    void DeleteSelection();
    void DeleteCategory(QTreeWidgetItem *node);
    void NewItem();
    void FileNewCommand(int index);
    // The transaction wizard prepared from the list's selection (a drop's
    // "In&voice", "Credi&t", "&Order"); kind is the listed items' kind.
    void DropWizard(int type, const QString &kind);
    // The toolbar's button-click handling, by button key ("Refresh" refreshes the explorer).
    void ToolbarButtonClick(const QString &key);
    // The window's own keys, seen before its controls; true when taken.
    bool ExplorerKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Moves between categories.
    void MoveSelectedItems(const QString &category);
    void CutSelectedItems();
    void PasteCutItems(const QString &category);

    // Navigation, information pane, side bar, help.
    void NavButtons();
    void MoveListFocus(const QString &direction); // "Back" or "Forward"
    void FillInfoView(QString tabCaption);
    void ShowInfoView();
    void HideInfoView();
    void SideBarCommand(int index);
    void HelpContents();
    void HelpSearch();

    // The transaction window on that type's document with that number (0: a
    // new one), modal; what it stores reaches the list through the data events.
    void OpenTransaction(int type, int number);

    // State.
    int viewMode() const { return m_viewMode; }
    bool treeShown() const { return m_treeShown; }
    bool activeSideBar() const;
    bool sideBarOut() const;
    bool paneOpen() const { return m_paneOpen; }
    bool newExplorer() const { return m_newExplorer; }
    // Whether the node shown allows deleting (a category's items are listed);
    // the Delete command uses it.
    bool deleteAllowed() const;
    QString shownNodeKey() const;
    const ExplorerLayout &currentLayout() const { return m_layout; }
    ExplorerListModel *itemModel() const { return m_model; }
    // A toolbar entry by its 1-based position, or a button by its key.
    QAction *toolbarEntry(int index) const;
    QAction *toolbarButton(const QString &key) const;
    QString statusPanelText(const QString &key) const;
    QString headerPanelText(const QString &key) const;
    QMenu *popupMenu() const;
    InfoPane *infoPane() const { return m_info; }
    // The list's selected item (the current one when it is selected, else
    // the first selected) and every selected row in list order.
    int selectedRow() const;
    QList<int> selectedRows() const;
    // The drag in progress, if any.
    const DragSource &dragSource() const;
    // An item, a node or a splitter is being dragged.
    bool dragging() const;
    QTreeWidgetItem *dropHighlightedNode() const;
    // "NoDrop" while the drag is over no place to drop, else empty.
    QString dragPictureKey() const;

signals:
    void optionsRequested();
    void aboutRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Construction.
    void createControls();
    void loadWindow();
    void placeWindow(const QRect &outerPx);
    void applyPendingOuterSize();

    // Layout.
    ExplorerLayoutInput layoutInput(double x, double y) const;
    void applyLayout();
    void relayout();
    QSize outerSizePx() const;

    // Splitters.
    bool isVertical(const SplitterDrag &drag) const;
    void splitterPressed(SplitterDrag &drag);
    void splitterMoved(SplitterDrag &drag, const QPoint &pos);
    void splitterReleased(SplitterDrag &drag);

    // View.
    void applyStoredViewMode();
    void showViewMode(int mode);
    void toggleToolbar();
    void toggleStatusBar();
    void toggleTreeView();
    void toggleActiveSideBar();

    // Tree and location box.
    QIcon listPicture(const QString &key);
    bool addCategoryNodes(const QString &masterKey, QString *error);
    void treeMousePressed(QTreeWidgetItem *node, Qt::MouseButton button);
    void treeMouseReleased(QTreeWidgetItem *node, Qt::MouseButton button, const QPoint &globalPos);
    void treeDoubleClicked();
    void showNodeButtons(const QString &key);

    // List.
    void listNode(const QString &key);
    void listRightButtonReleased(const QModelIndex &index, const QPoint &globalPos);
    ListSelection selection() const;

    // Commands.
    void refreshCommand();
    QMessageBox::StandardButton ask(const QString &text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton);
    void inform(const QString &text);
    QString listKind() const;
    bool listHasFocus() const;
    bool hasFocusWithin(const QWidget *control) const;
    void watchKeys(QWidget *widget);
    bool keyEvent(QObject *watched, QKeyEvent *event);
    void cutCommand();
    // The code column's text of every listed row.
    QStringList listedCodes(int column) const;
    // The selected items as tab-separated text, headed by the shown columns.
    void copySelectedItems();
    void pasteCommand();
    void upLevel();
    void listCurrentChanged(const QModelIndex &current);
    // All rows or the others selected instead, and what follows the selection.
    void replaceSelection(void (ListSelection::*replace)());

    // Dragging items and nodes.
    void dragStarted(const DragSource &source);
    void showDropMenu(const QPoint &globalPos);

    // Stored changes reach the list through the gate: at once, or after the
    // explorer's own command that runs meanwhile.
    void dataStored(const DataChanges &changes);
    void showItemCount(); // in the status bar
    RefreshGate m_refresh;

    Session &m_session;
    // Cut, paste and "Move Here"; the cut list is the session's.
    ItemMover m_mover;
    QPointer<QWidget> m_inventory; // the inventory window while it is open

    // Controls, named as the window's design names them.
    QWidget *m_client = nullptr; // the central widget that the layout fills
    ExplorerToolbar *tlbExplorer = nullptr;
    QComboBox *cmbExplorer = nullptr;
    LocationBox *m_location = nullptr;
    PanelBar *stbLabels = nullptr;
    SideBar *picSideBar = nullptr;
    CategoryTree *trvExplorer = nullptr;
    ItemListView *lsvExplorer = nullptr;
    SplitterArea *imgVSplitter = nullptr;
    SplitterArea *imgHSplitter = nullptr;
    QWidget *picVSplitter = nullptr;
    QWidget *picHSplitter = nullptr;
    QWidget *picInfoView = nullptr;
    QTabBar *tbsInfo = nullptr;
    QTextEdit *rtfInfo = nullptr;
    PanelBar *stbExplorer = nullptr;
    ExplorerListModel *m_model = nullptr;
    std::unique_ptr<NodeListing> m_listing; // the node the list shows, and its listing
    InfoPane *m_info = nullptr;
    ItemDrag *m_drag = nullptr;

    // The commands' actions.
    CommandActions *m_commands = nullptr;

    // The menus and the state of the commands that follow the tree and list.
    ExplorerMenus *m_menus = nullptr;

    // The list's pictures by key, as its image list holds them.
    QHash<QString, QIcon> m_listImages;

    // The window's own state.
    ExplorerLayout m_layout;
    bool m_treeShown = true;
    bool m_paneOpen = false;
    int m_viewMode = 0;
    bool m_inNodeClick = false;
    bool m_newExplorer = false;
    SplitterDrag m_vSplitterDrag{Qt::Vertical, nullptr};
    SplitterDrag m_hSplitterDrag{Qt::Horizontal, nullptr};
    QSize m_pendingOuterPx; // outer size to reach once the frame is known
    bool m_viewModeWatched = false; // changes of the stored view mode are followed

    bool m_listKeyDown = false; // a key is being handled by the list
};

} // namespace mercanta
