/*
 * Builds the explorer's main window, lays it out and runs its splitters, view modes and show or
 * hide commands. Positions are kept in twips in m_layout and turned into pixels when applyLayout
 * places the widgets. A resize of the central widget, a released splitter or a toggled bar leads
 * to SizeControls, which computes a new layout from the previous one and applies it. The checkable
 * actions hold whether toolbar and status bar show, so they must be up to date before a layout
 * runs. Placement, tree, side bar and view mode are read from the settings at load.
 */
#include "explorer/ui/frmexplorer.h"

#include "common/programinfo.h"
#include "common/session.h"
#include "common/settingsstore.h"
#include "csv/ui/csvmenu.h"
#include "explorer/explorersettings.h"
#include "explorer/ui/categorytree.h"
#include "explorer/ui/commandactions.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/explorermenus.h"
#include "explorer/ui/explorertoolbar.h"
#include "explorer/ui/infopane.h"
#include "explorer/ui/itemlistview.h"
#include "explorer/ui/nodelisting.h"
#include "explorer/ui/locationbox.h"
#include "explorer/ui/panelbar.h"
#include "explorer/ui/sidebar.h"
#include "explorer/ui/splitterarea.h"
#include "explorer/ui/splitterdrag.h"
#include "common/ui/waitcursor.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QListView>
#include <QTreeView>
#include <QScreen>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace mercanta {

namespace {

constexpr double ToolbarHeight = 420;
constexpr double StatusBarHeight = 270;

} // namespace

// The order matters: createControls hands *m_commands to the toolbar, the CSV entries need the
// File menu that ExplorerMenus supplies, and loadWindow works on the finished controls and
// actions.
frmExplorer::frmExplorer(Session &session, QWidget *parent) : QMainWindow(parent), m_session(session), m_mover(session)
{
    setObjectName(QStringLiteral("frmExplorer"));
    m_commands = new CommandActions(this);
    connect(m_commands, &CommandActions::triggered, this, &frmExplorer::runCommand);
    createControls();
    m_menus = new ExplorerMenus(*m_commands, menuBar(), this);
    connect(m_menus, &ExplorerMenus::triggered, this, &frmExplorer::runCommand);
    csvui::addFileEntries(m_menus->fileMenu(), m_menus->dataEntriesPlace(), this, m_session,
                          [this] { return lsvExplorer->model(); });
    loadWindow();
    watchKeys(this);
    connect(&m_session.events, &DataEvents::changed, this, &frmExplorer::dataStored);
}

// Defined here because m_listing is a unique_ptr to NodeListing, which the header only declares;
// deleting it needs the complete type.
frmExplorer::~frmExplorer() = default;

void frmExplorer::createControls()
{
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    // eventFilter lays the window out when this widget is resized; without the filter the panes
    // would keep their old geometry.
    m_client->installEventFilter(this);

    // The splitters' hit areas lie under the panes; only the gaps between
    // the panes reach them.
    imgVSplitter = new SplitterArea(Qt::Vertical, m_client);
    imgVSplitter->setObjectName(QStringLiteral("imgVSplitter"));
    imgHSplitter = new SplitterArea(Qt::Horizontal, m_client);
    imgHSplitter->setObjectName(QStringLiteral("imgHSplitter"));
    // The handlers keep pointers to the two drag members, so these must stay at their addresses as
    // long as the window lives.
    for (auto [area, drag] : {std::pair{imgVSplitter, &m_vSplitterDrag}, std::pair{imgHSplitter, &m_hSplitterDrag}}) {
        connect(area, &SplitterArea::pressed, this, [this, drag] { splitterPressed(*drag); });
        connect(area, &SplitterArea::moved, this, [this, drag](const QPoint &pos) { splitterMoved(*drag, pos); });
        connect(area, &SplitterArea::released, this, [this, drag] { splitterReleased(*drag); });
    }

    tlbExplorer = new ExplorerToolbar(*m_commands, m_client);
    cmbExplorer = tlbExplorer->locationBox();

    stbLabels = new PanelBar(m_client);
    stbLabels->setObjectName(QStringLiteral("stbLabels"));
    stbLabels->addPanel(QStringLiteral("TreeView"), 0);
    stbLabels->addPanel(QStringLiteral("ListView"), 0);

    trvExplorer = new CategoryTree(m_client);
    trvExplorer->setObjectName(QStringLiteral("trvExplorer"));
    m_location = new LocationBox(cmbExplorer, trvExplorer);
    connect(m_location, &LocationBox::nodeChosen, this, &frmExplorer::NodeClick);
    connect(trvExplorer, &CategoryTree::nodePressed, this, &frmExplorer::treeMousePressed);
    connect(trvExplorer, &CategoryTree::nodeReleased, this, &frmExplorer::treeMouseReleased);
    connect(trvExplorer, &CategoryTree::treeDoubleClicked, this, &frmExplorer::treeDoubleClicked);
    // Moving by keyboard onto the node already listed does not list it again. m_listing is created
    // further down and is read when the signal arrives.
    connect(trvExplorer, &CategoryTree::keyboardSelection, this, [this](QTreeWidgetItem *n) {
        if (n && CategoryTree::key(n) != m_listing->shownKey())
            NodeClick(n);
    });

    m_model = new ExplorerListModel(this);
    lsvExplorer = new ItemListView(m_client);
    lsvExplorer->setObjectName(QStringLiteral("lsvExplorer"));
    lsvExplorer->setModel(m_model);
    m_listing = std::make_unique<NodeListing>(m_session, m_model, lsvExplorer, this);
    connect(lsvExplorer, &ItemListView::itemClicked, this, &frmExplorer::ItemClick);
    connect(lsvExplorer, &ItemListView::itemDoubleClicked, this, [this] { OpenSelectedItems(); });
    connect(lsvExplorer, &ItemListView::rightButtonReleased, this, &frmExplorer::listRightButtonReleased);
    // Qt's item views get a new selection model with setModel, so this connection has to follow
    // it; setting another model later would leave it on the old one.
    connect(lsvExplorer->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmExplorer::listCurrentChanged);

    picSideBar = new SideBar(m_client);

    auto dragBar = [this](const char *name) {
        auto *bar = new QWidget(m_client);
        bar->setObjectName(QString::fromLatin1(name));
        // A plain child widget does not paint its palette's window colour by itself; without this
        // the bar would not show as grey.
        bar->setAutoFillBackground(true);
        QPalette p = bar->palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        bar->setPalette(p);
        bar->hide();
        return bar;
    };
    picVSplitter = dragBar("picVSplitter");
    picHSplitter = dragBar("picHSplitter");
    // Assigns into the existing members now that the bars exist. The pointers captured above stay
    // valid, and isVertical can go on telling the two apart by address.
    m_vSplitterDrag = SplitterDrag(Qt::Vertical, picVSplitter);
    m_hSplitterDrag = SplitterDrag(Qt::Horizontal, picHSplitter);

    picInfoView = new QWidget(m_client);
    picInfoView->setObjectName(QStringLiteral("picInfoView"));
    // Tabs and text are children of picInfoView, so they show and hide with it and their geometry
    // is relative to it.
    tbsInfo = new QTabBar(picInfoView);
    tbsInfo->setObjectName(QStringLiteral("tbsInfo"));
    rtfInfo = new QTextEdit(picInfoView);
    rtfInfo->setObjectName(QStringLiteral("rtfInfo"));
    rtfInfo->setReadOnly(true);
    picInfoView->hide();
    m_info = new InfoPane(tbsInfo, rtfInfo, m_session.db(), this);
    connect(m_info, &InfoPane::tabSelected, this, [this](const QString &caption) { FillInfoView(caption); });

    // Drags start from list items and tree nodes.
    m_drag = new ItemDrag(trvExplorer, lsvExplorer, m_model, m_client, picSideBar);
    connect(m_drag, &ItemDrag::started, this, &frmExplorer::dragStarted);
    connect(m_drag, &ItemDrag::overSideBar, picSideBar, &SideBar::mouseOver);
    connect(m_drag, &ItemDrag::dropMenuRequested, this, &frmExplorer::showDropMenu);
    connect(m_drag, &ItemDrag::ended, this, [this] { SetMenuState(); });

    stbExplorer = new PanelBar(m_client);
    stbExplorer->setObjectName(QStringLiteral("stbExplorer"));
    stbExplorer->addPanel(QStringLiteral("Info"));
    stbExplorer->addPanel(QStringLiteral("UserName"), 120);
    stbExplorer->addPanel(QStringLiteral("Progress"), 120);
}

// Restores the stored window state. The tree flag, the actions and the splitter position are set
// here for the layout that follows when the central widget gets its size.
void frmExplorer::loadWindow()
{
    WaitCursor wait;
    const ExplorerPlacement placement = ExplorerSettings::readPlacement();
    placeWindow(QRect(twipsToPixels(placement.left), twipsToPixels(placement.top), twipsToPixels(placement.width),
                      twipsToPixels(placement.height)));

    m_treeShown = ExplorerSettings::readActiveTree();
    const bool activeSideBar = ExplorerSettings::readActiveSideBar();
    action(Command::ToggleTreeView)->setChecked(m_treeShown);
    action(Command::ToggleActiveSideBar)->setChecked(activeSideBar);

    m_layout = ExplorerLayout::designed(placement.splitterLeft);

    picSideBar->move(0, picSideBar->y());
    picSideBar->setActive(activeSideBar);
    // Comes after setActive, so that the tree starts at the width the side bar has in its stored
    // mode.
    trvExplorer->move(picSideBar->width(), trvExplorer->y());

    stbLabels->setPanelText(QStringLiteral("TreeView"), QStringLiteral("Welcome"));
    stbLabels->setPanelText(QStringLiteral("ListView"), QStringLiteral("Contents"));

    // Full-row selection and movable column headers are the list's own
    // settings (ItemListView).

    showCompanyName();
    stbExplorer->setPanelText(QStringLiteral("UserName"), QString());

    m_newExplorer = ExplorerSettings::readEnableNewExplorer();
    // FlatToolbar inverts the buttons, so it must run once from their raised state. FlatListView
    // tests m_newExplorer, which is therefore set first.
    if (m_newExplorer) {
        FlatToolbar();
        FlatListView();
    }
    applyStoredViewMode();
}

void frmExplorer::showCompanyName()
{
    QString caption = ProgramInfo::mainCaption(m_session.companyName);
    // "[*]" would be taken for the modified mark and vanish from the title.
    caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(caption);
    // The panel takes the plain name; the doubled mark is meant for window titles alone.
    stbExplorer->setPanelText(QStringLiteral("Info"), m_session.companyName);
}

void frmExplorer::placeWindow(const QRect &outerPx)
{
    QRect r = outerPx;
    // A placement left from a screen that is gone would open the window
    // where nobody sees it; it then goes back to the default corner.
    bool visible = false;
    // Only the top strip counts, at most 32 pixels high, since that is where the window can be
    // grabbed. One screen must show 48 x 16 pixels of it: on a screen 1920 wide, a window with its
    // left edge at 1880 shows 40 and is moved.
    const QRect titleArea(r.topLeft(), QSize(r.width(), qMin(r.height(), 32)));
    for (const QScreen *s : QGuiApplication::screens()) {
        const QRect seen = s->availableGeometry().intersected(titleArea);
        if (seen.width() >= 48 && seen.height() >= 16)
            visible = true;
    }
    if (!visible && QGuiApplication::primaryScreen()) {
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        // A default-constructed placement supplies the default corner, taken relative to the
        // primary screen. The window's size is kept, and if that corner is outside the available
        // area, the area's own corner is used.
        const ExplorerPlacement d;
        r.moveTopLeft(avail.topLeft() + QPoint(twipsToPixels(d.left), twipsToPixels(d.top)));
        if (!avail.contains(r.topLeft()))
            r.moveTopLeft(avail.topLeft());
    }
    move(r.topLeft());
    resize(r.size());
    // resize sets the size without the frame, so the window is too large by the frame until
    // applyPendingOuterSize takes it off.
    m_pendingOuterPx = r.size();
}

// Called on each resize and show until the pending size is dealt with. With 800 x 600 pending and
// a frame of 16 x 39, the inner size becomes 784 x 561.
void frmExplorer::applyPendingOuterSize()
{
    // The stored size is the outer one; the frame's size is only known once
    // the window is on the screen.
    if (!m_pendingOuterPx.isValid() || !isVisible())
        return;
    if (size() != m_pendingOuterPx) { // resized by someone else meanwhile: theirs stands
        m_pendingOuterPx = QSize();
        return;
    }
    const QSize frame = frameGeometry().size() - size();
    // No usable frame size has been reported yet; the pending size stays for the next call.
    if (frame.isNull() || frame.width() < 0 || frame.height() < 0)
        return;
    // Cleared before resizing, because resize brings another resizeEvent and with it another call,
    // which would take the frame off again.
    m_pendingOuterPx = QSize();
    if (!isMaximized() && !isMinimized())
        resize(size() - frame);
}

void frmExplorer::storePlacement() const
{
    if (isMinimized())
        return;
    // The outer geometry is stored, matching what placeWindow expects back. The splitter comes
    // straight from the layout in twips, so it goes through no pixel rounding.
    const QRect f = frameGeometry();
    ExplorerPlacement p;
    p.left = pixelsToTwips(f.x());
    p.top = pixelsToTwips(f.y());
    p.width = pixelsToTwips(f.width());
    p.height = pixelsToTwips(f.height());
    p.splitterLeft = m_layout.vSplitter.left;
    ExplorerSettings::writePlacement(p);
}

QSize frmExplorer::outerSizePx() const
{
    return frameGeometry().size();
}

// ---- Layout

ExplorerLayoutInput frmExplorer::layoutInput(double x, double y) const
{
    // Collects what the layout depends on, in twips; x and y are the wanted splitter positions.
    // Toolbar and status bar are judged by their actions, because the widgets' own visibility is
    // updated later, in applyLayout.
    ExplorerLayoutInput in;
    in.x = x;
    in.y = y;
    const QSize outer = outerSizePx();
    in.outerWidth = pixelsToTwips(outer.width());
    in.outerHeight = pixelsToTwips(outer.height());
    in.innerWidth = pixelsToTwips(m_client->width());
    in.innerHeight = pixelsToTwips(m_client->height());
    in.sideBarWidth = picSideBar->layoutWidth();
    in.toolbarVisible = action(Command::ToggleToolbar)->isChecked();
    in.toolbarHeight = ToolbarHeight;
    in.statusBarVisible = action(Command::ToggleStatusBar)->isChecked();
    in.statusBarHeight = StatusBarHeight;
    in.treeShown = m_treeShown;
    in.paneOpen = m_paneOpen;
    return in;
}

// x and y go in as the wanted splitter positions and come back as the ones the layout settled on.
void frmExplorer::SizeControls(double &x, double &y)
{
    // The namespace is needed: inside the class the plain name means this method, not the free
    // function.
    m_layout = mercanta::SizeControls(layoutInput(x, y), m_layout);
    x = m_layout.x;
    y = m_layout.y;
    applyLayout();
}

// Lays out again with the splitters where they are, after a change of size or of what is shown.
void frmExplorer::relayout()
{
    double x = m_layout.vSplitter.left, y = m_layout.hSplitter.top;
    SizeControls(x, y);
}

void frmExplorer::applyLayout()
{
    const ExplorerLayout &l = m_layout;
    tlbExplorer->setGeometry(toPixels(l.toolbar));
    tlbExplorer->setVisible(action(Command::ToggleToolbar)->isChecked());
    stbExplorer->setGeometry(toPixels(l.statusBar));
    stbExplorer->setVisible(action(Command::ToggleStatusBar)->isChecked());

    stbLabels->setGeometry(toPixels(l.headerStrip));
    stbLabels->setVisible(l.headerStrip.height > 0);
    stbLabels->setPanelWidth(QStringLiteral("TreeView"), twipsToPixels(l.treePanelWidth));
    stbLabels->setPanelWidth(QStringLiteral("ListView"), twipsToPixels(l.listPanelWidth));

    trvExplorer->setGeometry(toPixels(l.tree));
    trvExplorer->setVisible(l.treeVisible);
    lsvExplorer->setGeometry(toPixels(l.list));

    QRect side = toPixels(l.sideBar);
    // A bar that has slid out gets its full width here, while the layout's other rectangles stay
    // as computed; it covers part of the tree instead of pushing it aside.
    if (picSideBar->isOut())
        side.setWidth(twipsToPixels(SideBar::FullWidth));
    picSideBar->setGeometry(side);
    const int lineTop = twipsToPixels(l.sideBarLineTop);
    // Both ends are converted before subtracting, so the lower end falls on its own rounded pixel.
    // A bottom above the top gives a length of 0.
    picSideBar->placeLines(lineTop, qMax(0, twipsToPixels(l.sideBarLineBottom) - lineTop));

    imgVSplitter->setGeometry(toPixels(l.vSplitter));
    imgVSplitter->setVisible(l.treeVisible);
    imgHSplitter->setGeometry(toPixels(l.hSplitter));
    imgHSplitter->setVisible(m_paneOpen);
    // During a drag the bars follow the mouse; a layout that runs meanwhile must not put them
    // back.
    if (!dragging()) {
        picVSplitter->setGeometry(toPixels(l.vDragBar));
        picHSplitter->setGeometry(toPixels(l.hDragBar));
    }

    picInfoView->setGeometry(toPixels(l.infoPane));
    picInfoView->setVisible(m_paneOpen);
    tbsInfo->setGeometry(toPixels(l.infoTabs));
    rtfInfo->setGeometry(toPixels(l.infoText));

    // The side bar lies over the tree when it slides out; the drag bars over all.
    imgVSplitter->lower();
    imgHSplitter->lower();
    picSideBar->raise();
    picVSplitter->raise();
    picHSplitter->raise();
}

void frmExplorer::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyPendingOuterSize();
    if (isMinimized())
        return;
    // Below 5000 x 6200 twips the window snaps back.
    const QSize outer = outerSizePx();
    const OuterSize snapped = snapToMinimumSize({pixelsToTwips(outer.width()), pixelsToTwips(outer.height())});
    const int minW = twipsToPixelsAtLeast(snapped.width);
    const int minH = twipsToPixelsAtLeast(snapped.height);
    // Adds just the missing pixels to the inner size, as the frame does not change. With a minimum
    // of 334, an outer width of 300 and an inner one of 284, the inner width becomes 318. The
    // resizeEvent this causes finds nothing missing and ends the chain.
    if (outer.width() < minW || outer.height() < minH)
        resize(size() + QSize(qMax(0, minW - outer.width()), qMax(0, minH - outer.height())));
}

// A second chance to take off the frame, whose size may not have been known at the earlier
// resizeEvent.
void frmExplorer::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    applyPendingOuterSize();
}

bool frmExplorer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        // These three event types all carry a QKeyEvent, which makes the cast valid. Returning
        // true keeps the key from the watched control.
        if (keyEvent(watched, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    default: break;
    }
    // Follows the central widget, not the window, so a change in the menu bar's height also leads
    // to a new layout. The event then goes on to the widget as usual.
    if (watched == m_client && event->type() == QEvent::Resize) {
        if (!isMinimized())
            relayout();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Splitters

bool frmExplorer::isVertical(const SplitterDrag &drag) const
{
    // Compares addresses, so callers must pass the member itself; a copy would count as
    // horizontal.
    return &drag == &m_vSplitterDrag;
}

void frmExplorer::splitterPressed(SplitterDrag &drag)
{
    drag.begin(isVertical(drag) ? m_layout.vSplitter : m_layout.hSplitter);
}

void frmExplorer::splitterMoved(SplitterDrag &drag, const QPoint &pos)
{
    // The drag gets the splitter's position in the layout and the window's outer size along its
    // axis. m_layout is left alone, so the panes move on release.
    const QSize outer = outerSizePx();
    if (isVertical(drag))
        drag.moveTo(pos, m_layout.vSplitter.left, pixelsToTwips(outer.width()));
    else
        drag.moveTo(pos, m_layout.hSplitter.top, pixelsToTwips(outer.height()));
}

void frmExplorer::splitterReleased(SplitterDrag &drag)
{
    // A release without a drag under way changes nothing.
    if (!drag.active())
        return;
    // Both positions start from the current layout and the dragged one is replaced. With the
    // splitters at 3000 and 4000, a vertical drag ending at 3600 calls SizeControls with 3600 and
    // 4000.
    double x = m_layout.vSplitter.left, y = m_layout.hSplitter.top;
    (isVertical(drag) ? x : y) = drag.end();
    SizeControls(x, y);
}

// ---- View

void frmExplorer::applyStoredViewMode()
{
    // Read once at load; afterwards the window's own mode is the truth, and
    // only a change of the stored value (written by anyone) is followed.
    showViewMode(ExplorerSettings::readViewMode());
    // Guards against a second connection, which would handle each change twice.
    if (!m_viewModeWatched) {
        m_viewModeWatched = true;
        connect(SettingsStore::notifier(), &SettingsNotifier::changed, this,
                [this](const QString &section, const QString &name) {
                    if (!ExplorerSettings::isViewModeSetting(section, name))
                        return;
                    const int mode = ExplorerSettings::readViewMode();
                    // SetViewMode's own write is reported here too; the mode already matches then,
                    // and nothing is shown again.
                    if (mode != m_viewMode)
                        showViewMode(mode);
                });
    }
}

// Shows a mode without storing it, so following a changed setting does not write it back. A mode
// without a command leaves the checked action as it was.
void frmExplorer::showViewMode(int mode)
{
    lsvExplorer->setViewMode(mode);
    m_viewMode = mode;
    if (const std::optional<Command> c = viewModeCommand(mode))
        action(*c)->setChecked(true);
}

void frmExplorer::SetViewMode(int mode)
{
    if (mode < 0 || mode > 3 || mode == m_viewMode)
        return;
    // Showing comes before writing: m_viewMode must hold the new mode when the settings report the
    // change.
    showViewMode(mode);
    ExplorerSettings::writeViewMode(mode);
}

// The action must have switched already; relayout reads its checked state for both the space and
// the visibility. The choice is not written to the settings here.
void frmExplorer::toggleToolbar()
{
    WaitCursor wait;
    relayout();
}

void frmExplorer::toggleStatusBar()
{
    WaitCursor wait;
    relayout();
}

void frmExplorer::toggleTreeView()
{
    WaitCursor wait;
    // The layout reads m_treeShown, not the action, so the flag must be copied before relayout.
    m_treeShown = action(Command::ToggleTreeView)->isChecked();
    ExplorerSettings::writeActiveTree(m_treeShown);
    relayout();
}

void frmExplorer::toggleActiveSideBar()
{
    WaitCursor wait;
    const bool active = action(Command::ToggleActiveSideBar)->isChecked();
    ExplorerSettings::writeActiveSideBar(active);
    // The bar changes mode before relayout, because the layout asks it for the width to reserve.
    picSideBar->setActive(active);
    SetSideBarMode();
    relayout();
}

void frmExplorer::SetSideBarMode()
{
    picSideBar->setActive(picSideBar->isActive()); // its width and lines for the mode again
    trvExplorer->move(picSideBar->width(), trvExplorer->y());
}

void frmExplorer::FlatToolbar()
{
    tlbExplorer->toggleFlat();
}

// Without the new explorer this does nothing; the method has no way back to the raised header.
void frmExplorer::FlatListView()
{
    if (!m_newExplorer)
        return;
    lsvExplorer->setFlatHeader(true);
}

} // namespace mercanta
