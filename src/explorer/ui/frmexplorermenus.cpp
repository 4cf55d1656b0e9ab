// The explorer's toolbar, menu bar and context menu.

#include "explorer/ui/frmexplorer.h"

#include "common/ui/pictures.h"
#include "explorer/menustate.h"
#include "explorer/ui/categorytree.h"
#include "explorer/ui/panelbar.h"
#include "common/ui/waitcursor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace mercanta {

namespace {

struct ToolbarButton {
    const char *key;
    const char *toolTip;
    const char *image;
};

QAction *separator(QObject *parent)
{
    auto *a = new QAction(parent);
    a->setSeparator(true);
    return a;
}

} // namespace

void frmExplorer::createToolbar()
{
    auto button = [this](const ToolbarButton &b, bool enabled) {
        QAction *a = tlbExplorer->addAction(picture(QString::fromLatin1(b.image)), QString::fromLatin1(b.toolTip));
        a->setObjectName(QString::fromLatin1(b.key));
        a->setToolTip(QString::fromLatin1(b.toolTip));
        a->setProperty("pictureKey", QString::fromLatin1(b.image));
        a->setEnabled(enabled);
        if (auto *tb = qobject_cast<QToolButton *>(tlbExplorer->widgetForAction(a)))
            tb->setAutoRaise(false); // raised buttons; "Enable New Explorer" flattens them
        m_toolbarEntries.append(a);
        return a;
    };
    auto placeholder = [this](int widthTwips) {
        auto *w = new QWidget(tlbExplorer);
        w->setFixedSize(twipsToPixels(widthTwips), twipsToPixels(420));
        m_toolbarEntries.append(tlbExplorer->addWidget(w));
        return w;
    };
    auto gap = [this] { m_toolbarEntries.append(tlbExplorer->addSeparator()); };

    // 1: the location box.
    QWidget *holder = placeholder(2790);
    cmbExplorer = new QComboBox(holder);
    cmbExplorer->setObjectName(QStringLiteral("cmbExplorer"));
    cmbExplorer->setEditable(false);
    cmbExplorer->setToolTip(QStringLiteral("Go to a different location"));
    cmbExplorer->setGeometry(0, twipsToPixels(30), twipsToPixels(2700), twipsToPixels(315));
    cmbExplorer->setMaxVisibleItems(20);
    connect(cmbExplorer, &QComboBox::activated, this, [this] { comboChanged(); });

    // Buttons whose state follows the selection start disabled; "Copy" is never offered.
    button({"UpLevel", "Up one level in the Tree", "UpLevel"}, false); // 2
    placeholder(0);                                                    // 3
    button({"Back", "Previous Item", "Back"}, false);                  // 4
    button({"Forward", "Next Item", "Forward"}, false);                // 5
    placeholder(0);                                                    // 6
    button({"Cut", "Cut", "Cut"}, false);                              // 7
    button({"Copy", "Copy", "Copy"}, false);                           // 8
    button({"Paste", "Paste", "Paste"}, false);                        // 9
    gap();                                                             // 10
    button({"Refresh", "Refresh", "Refresh"}, true);                   // 11
    gap();                                                             // 12
    button({"Delete", "Delete", "Delete"}, false);                     // 13
    gap();                                                             // 14
    button({"Properties", "Properties", "Properties"}, false);        // 15
    QAction *info = button({"Info", "Item Information", "Info"}, false); // 16
    info->setCheckable(true);
    gap(); // 17
    m_viewButtons = new QActionGroup(this);
    m_viewButtons->setExclusive(true);
    const ToolbarButton views[] = {{"ViewLarge", "Large Icon View", "LargeIcon"},
                                   {"ViewSmall", "Small Icon View", "SmallIcon"},
                                   {"ViewList", "List View", "List"},
                                   {"ViewDetails", "Details View", "Report"}};
    for (int mode = 0; mode < 4; ++mode) { // 18..21
        QAction *a = button(views[mode], true);
        a->setCheckable(true);
        m_viewButtons->addAction(a);
    }
    gap();                                                 // 22
    button({"About", "About...", "Ledgrove"}, true);       // 23
    for (QAction *a : std::as_const(m_toolbarEntries)) {
        if (!a->objectName().isEmpty())
            connect(a, &QAction::triggered, this, [this, a] { ToolbarButtonClick(a->objectName()); });
    }
    toolbarEntry(18)->setChecked(true);
}

QAction *frmExplorer::toolbarEntry(int index) const
{
    return index >= 1 && index <= m_toolbarEntries.size() ? m_toolbarEntries.at(index - 1) : nullptr;
}

QAction *frmExplorer::toolbarButton(const QString &key) const
{
    for (QAction *a : m_toolbarEntries) {
        if (!key.isEmpty() && a->objectName() == key)
            return a;
    }
    return nullptr;
}

void frmExplorer::setPropertiesPicture(const QString &key)
{
    if (QAction *a = toolbarButton(QStringLiteral("Properties"))) {
        a->setIcon(picture(key));
        a->setProperty("pictureKey", key);
    }
}

void frmExplorer::createMenus()
{
    auto entry = [this](QMenu *menu, const char *name, const QString &caption, bool enabled = true,
                        const QKeySequence &shortcut = QKeySequence()) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        return a;
    };
    auto sep = [](QMenu *menu, const char *name) {
        QAction *a = menu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileOpen = entry(mnuFile, "mnuFileOpen", QStringLiteral("&Open"));
    mnuFileFind = entry(mnuFile, "mnuFileFind", QStringLiteral("&Find"));
    mnuFileSep1 = sep(mnuFile, "mnuFileSep1");
    mnuFileSendTo = entry(mnuFile, "mnuFileSendTo", QStringLiteral("Sen&d to"));
    mnuFileSep2 = sep(mnuFile, "mnuFileSep2");
    mnuFileNew = entry(mnuFile, "mnuFileNew", QStringLiteral("&New"));
    mnuFileSep3 = sep(mnuFile, "mnuFileSep3");
    // The first of the File menu's "New ..." entries; SetUpMenus names it and adds the others.
    QAction *dummy = entry(mnuFile, "mnuDummy", QString(), false);
    dummy->setProperty("index", 0);
    dummy->setVisible(false);
    mnuDummy.append(dummy);
    mnuFileDelete = entry(mnuFile, "mnuFileDelete", QStringLiteral("&Delete"));
    mnuFileRename = entry(mnuFile, "mnuFileRename", QStringLiteral("Rena&me"));
    mnuFileProperties = entry(mnuFile, "mnuFileProperties", QStringLiteral("Propert&ies"));
    sep(mnuFile, "mnuFileSep4");
    // Import, export and the recent files are never shown.
    for (QAction *a : {entry(mnuFile, "mnuFileImport", QStringLiteral("Import")),
                       entry(mnuFile, "mnuFileExport", QStringLiteral("Export")), sep(mnuFile, "mnuFileSep5"),
                       entry(mnuFile, "mnuFileMRU1", QString()), entry(mnuFile, "mnuFileMRU2", QString()),
                       entry(mnuFile, "mnuFileMRU3", QString()), entry(mnuFile, "mnuFileMRU4", QString()),
                       sep(mnuFile, "mnuFileSep6")})
        a->setVisible(false);
    connect(mnuFileNew, &QAction::triggered, this, [this] { DoPopupCommand(PopupEntry::New); });
    connect(mnuFileDelete, &QAction::triggered, this, &frmExplorer::DeleteSelection);
    connect(mnuFileProperties, &QAction::triggered, this, &frmExplorer::OpenSelectedItems);
    mnuFileClose = entry(mnuFile, "mnuFileClose", QStringLiteral("&Close"));
    connect(mnuFileClose, &QAction::triggered, this, [this] {
        WaitCursor wait;
        close();
    });

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditUndo = entry(edit, "mnuEditUndo", QStringLiteral("&Undo"), false, QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuEditSep1 = sep(edit, "mnuEditSep1");
    mnuEditCut = entry(edit, "mnuEditCut", QStringLiteral("Cu&t"), false, QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuEditCopy = entry(edit, "mnuEditCopy", QStringLiteral("&Copy"), false, QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEditPaste = entry(edit, "mnuEditPaste", QStringLiteral("&Paste"), false, QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuEditPasteSpecial = entry(edit, "mnuEditPasteSpecial", QStringLiteral("Paste &Special..."), false);
    sep(edit, "mnuEditSep2");
    mnuEditSelectAll =
        entry(edit, "mnuEditSelectAll", QStringLiteral("Select &All"), false, QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuEditInvertSelection = entry(edit, "mnuEditInvertSelection", QStringLiteral("&Invert Selection"), false);
    connect(mnuEditCut, &QAction::triggered, this, [this] { DoPopupCommand(PopupEntry::Cut); });
    connect(mnuEditCopy, &QAction::triggered, this, [this] { DoPopupCommand(PopupEntry::Copy); });
    connect(mnuEditPaste, &QAction::triggered, this, [this] { DoPopupCommand(PopupEntry::Paste); });
    connect(mnuEditPasteSpecial, &QAction::triggered, this, [this] { DoPopupCommand(PopupEntry::PasteSpecial); });
    connect(mnuEditSelectAll, &QAction::triggered, this, &frmExplorer::ListSelectAll);
    connect(mnuEditInvertSelection, &QAction::triggered, this, &frmExplorer::ListInvertSelection);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    mnuViewToolbar = entry(view, "mnuViewToolbar", QStringLiteral("&Toolbar"));
    mnuViewStatusBar = entry(view, "mnuViewStatusBar", QStringLiteral("Status &Bar"));
    sep(view, "mnuViewSep1");
    mnuViewTreeView = entry(view, "mnuViewTreeView", QStringLiteral("Tree &View"));
    mnuViewActiveSideBar = entry(view, "mnuViewActiveSideBar", QStringLiteral("&Active SideBar"));
    for (QAction *a : {mnuViewToolbar, mnuViewStatusBar, mnuViewTreeView, mnuViewActiveSideBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    connect(mnuViewToolbar, &QAction::triggered, this, &frmExplorer::toggleToolbar);
    connect(mnuViewStatusBar, &QAction::triggered, this, &frmExplorer::toggleStatusBar);
    connect(mnuViewTreeView, &QAction::triggered, this, &frmExplorer::toggleTreeView);
    connect(mnuViewActiveSideBar, &QAction::triggered, this, &frmExplorer::toggleActiveSideBar);
    sep(view, "mnuViewSep2");
    m_viewModeEntries = new QActionGroup(this);
    m_viewModeEntries->setExclusive(true);
    const QString modes[] = {QStringLiteral("Lar&ge Icons"), QStringLiteral("S&mall Icons"), QStringLiteral("&List"),
                             QStringLiteral("&Details")};
    for (int mode = 0; mode < 4; ++mode) {
        QAction *a = entry(view, "mnuListViewMode", modes[mode]);
        a->setProperty("index", mode);
        a->setCheckable(true);
        m_viewModeEntries->addAction(a);
        mnuListViewMode.append(a);
        connect(a, &QAction::triggered, this, [this, mode] {
            WaitCursor wait;
            SetViewMode(mode);
        });
    }
    mnuListViewMode.first()->setChecked(true);
    sep(view, "mnuViewSep3");
    mnuViewArrangeIcons = entry(view, "mnuViewArrangeIcons", QStringLiteral("Arrange &Icons"), false);
    mnuViewLineUpIcons = entry(view, "mnuViewLineUpIcons", QStringLiteral("Li&ne Up Icons"));
    sep(view, "mnuViewSep4");
    mnuViewRefresh = entry(view, "mnuViewRefresh", QStringLiteral("&Refresh"));
    mnuViewOptions = entry(view, "mnuViewOptions", QStringLiteral("&Options..."));
    // "Arrange Icons" and "Line Up Icons" do nothing: the list places its items itself.
    connect(mnuViewRefresh, &QAction::triggered, this, &frmExplorer::refreshCommand);
    connect(mnuViewOptions, &QAction::triggered, this, &frmExplorer::optionsRequested);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpContents = entry(help, "mnuHelpContents", QStringLiteral("&Contents"));
    mnuHelpSearch = entry(help, "mnuHelpSearch", QStringLiteral("&Search For Help On..."));
    connect(mnuHelpContents, &QAction::triggered, this, &frmExplorer::HelpContents);
    connect(mnuHelpSearch, &QAction::triggered, this, &frmExplorer::HelpSearch);
    sep(help, "mnuHelpSep1");
    mnuHelpAbout = entry(help, "mnuHelpAbout", QStringLiteral("&About"));
    connect(mnuHelpAbout, &QAction::triggered, this, &frmExplorer::aboutRequested);
}

void frmExplorer::createContextMenu()
{
    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    const char *captions[] = {"&New",   "-",        "Select &All", "&Invert Selection", "-",      "Arrange &Icons",
                              "Li&ne Up Icons", "-", "Move Here",   "Copy Here",         "-",      "&Delete",
                              "Cu&t",   "&Copy",    "&Paste",      "Paste &Special...", "-",      "In&voice",
                              "Credi&t", "&Order",  "-",           "P&roperties",       "Refresh"};
    for (int i = 0; i < 23; ++i) {
        const QString caption = QString::fromLatin1(captions[i]);
        QAction *a = caption == QLatin1String("-") ? separator(mnuPopup) : new QAction(caption, mnuPopup);
        a->setObjectName(QStringLiteral("mnuPopupSub"));
        a->setProperty("index", i);
        // SetMenuState sets the entries before the menu is shown.
        if (!a->isSeparator())
            a->setEnabled(i == PopupEntry::Refresh);
        mnuPopup->addAction(a);
        mnuPopupSub.append(a);
        if (!a->isSeparator())
            connect(a, &QAction::triggered, this, [this, i] { DoPopupCommand(i); });
    }
}

void frmExplorer::SetUpMenus()
{
    // 1: the report engine comes with the report runner.
    stbLabels->setPanelText(QStringLiteral("TreeView"), QStringLiteral("Orvel Sales Aid"));
    if (QTreeWidgetItem *first = trvExplorer->topLevelItem(0))
        UpDateCombo(first->text(0));

    mnuFileNew->setEnabled(false);
    mnuFileDelete->setEnabled(false);
    mnuFileProperties->setEnabled(false);

    for (QAction *a : {mnuFileOpen, mnuFileFind, mnuFileSep1, mnuFileSendTo, mnuFileSep2, mnuFileRename, mnuEditUndo,
                       mnuEditSep1, mnuEditCopy, mnuEditPasteSpecial})
        a->setVisible(false);

    mnuPopupSub.at(7)->setVisible(false);
    for (int i : {9, 13, 15}) {
        mnuPopupSub.at(i)->setEnabled(false);
        mnuPopupSub.at(i)->setVisible(false);
    }

    if (mnuDummy.size() == 1) {
        // The new transactions and the transaction search open windows that
        // are not part of the program yet: shown, but disabled.
        mnuDummy.first()->setText(QStringLiteral("New Invoice"));
        mnuDummy.first()->setVisible(true);
        connect(mnuDummy.first(), &QAction::triggered, this, [this] { FileNewCommand(0); });
        const QString captions[] = {QStringLiteral("New Credit Note"), QStringLiteral("New Purchase Order"),
                                    QStringLiteral("New Client"),      QStringLiteral("New Product"),
                                    QStringLiteral("New Distributor"), QStringLiteral("Find Transaction"),
                                    QStringLiteral("-")};
        for (int i = 1; i <= 7; ++i) {
            const QString &caption = captions[i - 1];
            QAction *a = caption == QLatin1String("-") ? separator(mnuFile) : new QAction(caption, mnuFile);
            a->setObjectName(QStringLiteral("mnuDummy"));
            a->setProperty("index", i);
            a->setEnabled(i >= 3 && i <= 5); // "New Client", "New Product", "New Distributor"
            if (!a->isSeparator())
                connect(a, &QAction::triggered, this, [this, i] { FileNewCommand(i); });
            mnuFile->insertAction(mnuFileDelete, a);
            mnuDummy.append(a);
        }
    }
}

void frmExplorer::refreshCommand()
{
    if (QTreeWidgetItem *n = trvExplorer->currentItem())
        RefreshNode(n);
}

QString frmExplorer::statusPanelText(const QString &key) const
{
    return stbExplorer->panelText(key);
}

QString frmExplorer::headerPanelText(const QString &key) const
{
    return stbLabels->panelText(key);
}

} // namespace mercanta
