// The explorer's category tree, and the location box (LocationBox) following it.

#include "explorer/ui/frmexplorer.h"

#include "explorer/ui/commandactions.h"

#include "common/programinfo.h"
#include "common/session.h"
#include "common/ui/pictures.h"
#include "explorer/categorynodes.h"
#include "explorer/categoryrows.h"
#include "explorer/ui/categorytree.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/explorermenus.h"
#include "explorer/ui/itemlistview.h"
#include "explorer/ui/nodelisting.h"
#include "explorer/ui/locationbox.h"
#include "explorer/ui/panelbar.h"
#include "common/ui/waitcursor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>

namespace mercanta {

void frmExplorer::AttachImageLists()
{
    // The image lists' keys; a key outside them still gets its picture, or
    // the "Unknown" one.
    const QStringList tree = {"Root", "Setup", "CA", "CAO", "CB", "CBO", "CC", "CCO", "CD", "CDO", "DA",
                              "DAO",  "DB",    "DBO", "SA", "SAO", "AA", "AAO", "AB", "ABO", "AC", "ACO",
                              "AD",   "ADO",   "BA", "BAO", "BB", "BBO", "BC", "BCO", "BD", "BDO", "BE",
                              "BEO",  "BF",    "BFO", "BG", "BGO", "Closed", "Open", "Printer", "Reports"};
    const QStringList list = {"AA", "AB", "AC", "AD", "BA", "BB", "BC", "BD", "BE",
                              "BF", "BG", "CA", "CB", "CC", "SA", "Reports", "DA", "DB"};
    m_listImages.clear();
    for (const QString &key : list)
        m_listImages.insert(key, picture(key));
    trvExplorer->setIconSize(QSize(16, 16));
    lsvExplorer->setIconSizes(QSize(32, 32), QSize(16, 16));
    m_model->setPictureSource([this](const QString &key) { return listPicture(key); });
    trvExplorer->attachPictures(tree);
}

QIcon frmExplorer::listPicture(const QString &key)
{
    auto it = m_listImages.find(key);
    if (it == m_listImages.end())
        it = m_listImages.insert(key, picture(key));
    return *it;
}

QTreeWidgetItem *frmExplorer::node(const QString &key) const
{
    return trvExplorer->nodeByKey(key);
}

void frmExplorer::BuildCategoryTree()
{
    trvExplorer->clear();
    const MasterNode r = CategoryNodes::root();
    QTreeWidgetItem *root = trvExplorer->addNode(nullptr, r.key, r.text, r.picture, r.selectedPicture);
    root->setExpanded(true);
    trvExplorer->setCurrentItem(root);
    for (const MasterNode &m : CategoryNodes::masters())
        trvExplorer->addNode(root, m.key, m.text, m.picture, m.selectedPicture);
    // One message for a database that cannot be read, not one per master.
    QString error;
    for (const QString &letter : CategoryNodes::categoryMasters()) {
        if (!addCategoryNodes(letter, &error))
            break;
    }
    if (!error.isEmpty())
        QMessageBox::warning(this, QString::fromLatin1(ProgramInfo::title),
                             QStringLiteral("The categories could not be read.\n\n%1").arg(error));
}

void frmExplorer::AddCategoryNodes(const QString &masterKey)
{
    QString error;
    if (!addCategoryNodes(masterKey, &error))
        QMessageBox::warning(this, QString::fromLatin1(ProgramInfo::title),
                             QStringLiteral("The categories of \"%1\" could not be read.\n\n%2")
                                 .arg(node(masterKey)->text(0), error));
}

bool frmExplorer::addCategoryNodes(const QString &masterKey, QString *error)
{
    QTreeWidgetItem *master = node(masterKey);
    if (!master || !CategoryNodes::isCategoryMaster(masterKey))
        return true;
    const std::optional<QList<CategoryRow>> rows = readCategories(m_session.db(), masterKey, error);
    if (!rows)
        return false;
    for (const CategoryRow &c : *rows)
        trvExplorer->addNode(master, c.id, c.text, CategoryNodes::categoryPicture(c.id),
                             CategoryNodes::categorySelectedPicture(c.id));
    return true;
}

void frmExplorer::RemoveChildren(QTreeWidgetItem *n)
{
    if (n)
        qDeleteAll(n->takeChildren());
}

QString frmExplorer::shownNodeKey() const
{
    return m_listing->shownKey();
}

QString frmExplorer::CurrentKind() const
{
    return CategoryNodes::kindOfKey(CategoryTree::key(trvExplorer->currentItem()));
}

void frmExplorer::NodeClick(QTreeWidgetItem *n)
{
    if (!n)
        return;
    WaitCursor wait;
    m_inNodeClick = true;
    trvExplorer->setCurrentItem(n);
    ShowCategory(n);
    stbLabels->setPanelText(QStringLiteral("ListView"), QStringLiteral("Contents of ") + n->text(0));
    m_location->follow(n->text(0)); // unless the box chose it
    m_inNodeClick = false;
}

void frmExplorer::ShowCategory(QTreeWidgetItem *n)
{
    // The shown node is kept by key: rebuilding the tree renumbers nodes,
    // and another node must never pass for the one shown.
    const QString key = CategoryTree::key(n);
    if (!n || key == m_listing->shownKey())
        return;
    ClearItemList();
    showNodeButtons(key);
    listNode(key);
    m_listing->setShownKey(key);
}

void frmExplorer::showNodeButtons(const QString &key)
{
    // "Delete" only while a category's items are listed; the printer picture
    // only while the reports are.
    m_menus->showNode(key);
}

void frmExplorer::listNode(const QString &key)
{
    if (key == CategoryNodes::RootKey || key == CategoryNodes::SetupKey)
        SelectListItem();
    else if (CategoryNodes::isCategoryMaster(key))
        ListMasterCategory(key);
    else if (key == CategoryNodes::ReportsKey)
        ListReports();
    else
        ListCategory(key);
}

void frmExplorer::RefreshNode(QTreeWidgetItem *n)
{
    if (!n)
        return;
    WaitCursor wait;
    const QString key = CategoryTree::key(n);
    const QString text = n->text(0);
    ClearItemList();
    RemoveChildren(n);
    if (key == CategoryNodes::RootKey)
        BuildCategoryTree(); // n is gone from here on
    else if (CategoryNodes::isCategoryMaster(key))
        AddCategoryNodes(key);
    // The list now shows this node, whatever was shown before: its column
    // order must be stored under its own key when the list is emptied next,
    // and the buttons follow it.
    m_listing->setShownKey(key);
    showNodeButtons(key);
    listNode(key);
    stbLabels->setPanelText(QStringLiteral("ListView"), QStringLiteral("Contents of ") + text);
}

void frmExplorer::reloadShownNode()
{
    const QString key = m_listing->shownKey();
    if (key.isEmpty() || !node(key))
        return;
    WaitCursor wait;
    ClearItemList();
    listNode(key);
}

void frmExplorer::treeMousePressed(QTreeWidgetItem *n, Qt::MouseButton button)
{
    // The context menu acts on the node under the mouse.
    if (n && button == Qt::RightButton)
        NodeClick(n);
}

void frmExplorer::treeMouseReleased(QTreeWidgetItem *n, Qt::MouseButton button, const QPoint &globalPos)
{
    // A selection made with the keyboard, or by this very click when the
    // tree did not get the focus (the window was inactive), is shown now.
    QTreeWidgetItem *selected = trvExplorer->currentItem();
    if (selected && CategoryTree::key(selected) != m_listing->shownKey()
        && (trvExplorer->hasFocus() || n == selected))
        NodeClick(selected);
    if (n && !n->isSelected())
        NodeClick(n);
    if (n && button == Qt::RightButton) {
        SetMenuState();
        popupMenu()->popup(globalPos);
    }
}

void frmExplorer::treeDoubleClicked()
{
    QTreeWidgetItem *selected = trvExplorer->currentItem();
    if (selected && selected->text(0) == QLatin1String("Setup"))
        emit optionsRequested();
}

// ---- Location box

void frmExplorer::InitializeCombo()
{
    m_location->fill();
}

void frmExplorer::ComboChildren(QTreeWidgetItem *n, const QString &indent)
{
    m_location->addChildren(n, indent);
}

void frmExplorer::UpDateCombo(const QString &nodeText)
{
    // While a node is being shown the box only follows.
    if (m_inNodeClick)
        m_location->follow(nodeText);
    else
        m_location->go(nodeText);
}

} // namespace mercanta
