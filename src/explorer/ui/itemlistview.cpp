/*
 * Shows one model in a stack of two views, a QListView for the icon and list modes and a QTreeView
 * for the details, and switches between them by mode. Both use the icon view's selection model, so
 * a selection survives a change of mode. Column widths come from the model's header data: a model
 * reset applies them and forgets earlier drags, and later drags are recorded for
 * userColumnWidths() to report. An event filter on both viewports handles the right button and
 * tooltips in place of the views.
 */
#include "explorer/ui/itemlistview.h"

#include "explorer/explorerlayout.h"
#include "explorer/itemlistmodel.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <cmath>
#include <QHelpEvent>
#include <QListView>
#include <QMouseEvent>
#include <QToolTip>
#include <QTreeView>

namespace mercanta {

namespace {

// In the small-icon and list modes the list lays items out in a grid, but
// sizes each item (all of them, from the first) by its caption: a long caption
// ran over the next item, a short one left every caption cut short. There an
// item is its grid cell, and the caption is elided at the cell's edge.
class GridCellDelegate : public QStyledItemDelegate
{
public:
    GridCellDelegate(QListView *view) : QStyledItemDelegate(view), m_view(view) {}

    // The width is the cell's less the spacing on both sides: a 200-pixel cell with spacing 2
    // gives 200 - 2 * 2 = 196. Icon mode, or a list without a grid, keeps the default size.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize grid = m_view->gridSize();
        if (m_view->viewMode() != QListView::ListMode || !grid.isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        const int inner = grid.width() - 2 * m_view->spacing();
        return QSize(inner, std::max(QStyledItemDelegate::sizeHint(option, index).height(), 1));
    }

private:
    QListView *m_view;
};

} // namespace

ItemListView::ItemListView(QWidget *parent) : QStackedWidget(parent)
{
    m_icons = new QListView(this);
    m_icons->setObjectName(QStringLiteral("lsvExplorerIcons"));
    m_details = new QTreeView(this);
    m_details->setObjectName(QStringLiteral("lsvExplorerDetails"));
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(m_icons), static_cast<QAbstractItemView *>(m_details)}) {
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setContextMenuPolicy(Qt::PreventContextMenu); // the explorer opens its own on mouse up
        // Mouse and help events go to the viewport, not to the view around it, so the filter has
        // to sit there.
        v->viewport()->installEventFilter(this);
        connect(v, &QAbstractItemView::clicked, this, &ItemListView::itemClicked);
        connect(v, &QAbstractItemView::doubleClicked, this, &ItemListView::itemDoubleClicked);
        addWidget(v);
    }
    m_icons->setUniformItemSizes(true);
    // setItemDelegate() takes no ownership; the delegate is freed as a child of the view it is
    // given.
    m_icons->setItemDelegate(new GridCellDelegate(m_icons));
    m_icons->setResizeMode(QListView::Adjust);

    m_details->setRootIsDecorated(false);
    m_details->setItemsExpandable(false);
    m_details->setUniformRowHeights(true);
    m_details->setAllColumnsShowFocus(true);
    m_details->setSortingEnabled(false);
    QHeaderView *h = m_details->header();
    h->setSectionsMovable(true);
    h->setSectionsClickable(true); // looks like buttons; a click sorts nothing
    h->setHighlightSections(false);
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(0);
    connect(h, &QHeaderView::sectionMoved, this, [this] { m_reordered = true; });
    // resizeSection() emits this signal too, so the flag keeps widths set by applyColumnWidths()
    // from counting as the user's.
    connect(h, &QHeaderView::sectionResized, this, [this](int logical) {
        if (!m_applyingWidths) {
            m_resized.insert(logical);
            m_resizePending = true;
        }
    });
    setViewMode(LargeIcons);
}

void ItemListView::setModel(QAbstractItemModel *model)
{
    m_model = model;
    m_icons->setModel(model);
    m_details->setModel(model);
    // The tree gets a selection model of its own in setModel(), so the shared one has to be set
    // after that.
    m_details->setSelectionModel(m_icons->selectionModel());
    // Connected after the views took the model, so they have handled the reset, and the header has
    // its new sections, when the widths are applied. Widths are applied on a reset, not by
    // setModel() itself.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_reordered = false;
        m_resized.clear();
        m_resizePending = false;
        applyColumnWidths();
    });
}

QItemSelectionModel *ItemListView::selectionModel() const
{
    return m_icons->selectionModel();
}

QAbstractItemView *ItemListView::activeView() const
{
    return m_mode == Details ? static_cast<QAbstractItemView *>(m_details) : static_cast<QAbstractItemView *>(m_icons);
}

void ItemListView::setIconSizes(const QSize &large, const QSize &small)
{
    m_large = large;
    m_small = small;
    m_details->setIconSize(small);
    // Both the icon size and the grid are derived from these sizes, so the current mode is set up
    // again.
    setViewMode(m_mode);
}

// A mode outside 0 to 3 falls back to large icons. Details leaves the icon view's settings alone;
// the other modes each set all of theirs.
void ItemListView::setViewMode(int mode)
{
    if (mode < LargeIcons || mode > Details)
        mode = LargeIcons;
    // Read before m_mode changes, because activeView() answers by m_mode, and the view hidden
    // below cannot keep the focus.
    const bool hadFocus = activeView()->hasFocus();
    m_mode = mode;
    switch (mode) {
    case LargeIcons:
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setIconSize(m_large);
        // Large icons of 32 by 32 give cells of 80 by 66.
        m_icons->setGridSize(QSize(m_large.width() + 48, m_large.height() + 34));
        m_icons->setWordWrap(true);
        break;
    case SmallIcons:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setIconSize(m_small);
        m_icons->setGridSize(QSize(160, m_small.height() + 4));
        m_icons->setWordWrap(false);
        break;
    case List:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setIconSize(m_small);
        m_icons->setGridSize(QSize(200, m_small.height() + 4));
        m_icons->setWordWrap(false);
        break;
    default: break;
    }
    // Items stay where the list puts them; moving them is a drag between categories.
    m_icons->setMovement(QListView::Static);
    m_icons->setWrapping(true);
    setCurrentWidget(activeView());
    setFocusProxy(activeView());
    if (hadFocus)
        activeView()->setFocus();
}

void ItemListView::setFlatHeader(bool flat)
{
    m_flat = flat;
    QHeaderView *h = m_details->header();
    h->setSectionsClickable(!flat);
    h->setStyleSheet(flat ? QStringLiteral("QHeaderView::section { border: none; padding: 2px 4px; }") : QString());
}

QStringList ItemListView::columnKeysInViewOrder() const
{
    QStringList keys;
    if (!m_model)
        return keys;
    const QHeaderView *h = m_details->header();
    for (int visual = 0; visual < h->count(); ++visual)
        keys.append(m_model->headerData(h->logicalIndex(visual), Qt::Horizontal, ItemListModel::KeyRole).toString());
    return keys;
}

QString ItemListView::toolTipAt(const QPoint &viewportPos) const
{
    if (m_mode != Details || !m_model)
        return {};
    const QModelIndex index = m_details->indexAt(viewportPos);
    return index.isValid() ? m_model->index(index.row(), 0).data().toString() : QString();
}

// A width dragged since the last reset wins over a stored one, and columns with neither are left
// out. columnOrderStored() does not empty m_resized, so a dragged column is still reported after
// it. Stored widths are passed on in twips, as going through pixels and back could change them by
// rounding.
QHash<QString, int> ItemListView::userColumnWidths() const
{
    QHash<QString, int> widths;
    if (!m_model)
        return widths;
    const QHeaderView *h = m_details->header();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString key = m_model->headerData(c, Qt::Horizontal, ItemListModel::KeyRole).toString();
        if (m_resized.contains(c))
            widths.insert(key, int(std::lround(pixelsToTwips(h->sectionSize(c)))));
        else if (m_model->headerData(c, Qt::Horizontal, ItemListModel::UserWidthRole).toBool())
            widths.insert(key, m_model->headerData(c, Qt::Horizontal, ItemListModel::WidthRole).toInt()); // as stored
    }
    return widths;
}

int ItemListView::valueWidth(int column, const QString &value) const
{
    // What the view's delegate asks for a cell of this column showing the value.
    QStyleOptionViewItem option;
    option.initFrom(m_details);
    option.font = m_details->font();
    option.fontMetrics = m_details->fontMetrics();
    option.text = value;
    option.features |= QStyleOptionViewItem::HasDisplay;
    if (column == 0) { // the item text comes with its picture
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = m_details->iconSize();
    }
    option.displayAlignment = Qt::Alignment(m_model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    return m_details->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), m_details).width();
}

void ItemListView::applyColumnWidths()
{
    if (!m_model)
        return;
    m_applyingWidths = true;
    QHeaderView *h = m_details->header();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int width = twipsToPixels(m_model->headerData(c, Qt::Horizontal, ItemListModel::WidthRole).toInt());
        // The designed widths come from the database's column sizes; in the
        // desktop font they can be too narrow for the header or for an
        // ordinary value. A width the user chose stays as it is.
        if (!m_model->headerData(c, Qt::Horizontal, ItemListModel::UserWidthRole).toBool()) {
            // The largest of the three wins: a designed 60 pixels, a header needing 72 and a
            // sample needing 85 give 85, or 72 without a sample. A user's 60 stays 60.
            width = qMax(width, h->sectionSizeHint(c));
            const QString sample = m_model->headerData(c, Qt::Horizontal, ItemListModel::SampleRole).toString();
            if (!sample.isEmpty())
                width = qMax(width, valueWidth(c, sample));
        }
        h->resizeSection(c, width);
    }
    m_applyingWidths = false;
}

// A click on a selected row keeps the whole selection, so a menu can act on several rows; one on
// an unselected row replaces the selection with that row. Over empty space the selection stays as
// it was.
void ItemListView::selectForContextMenu(QAbstractItemView *view, const QModelIndex &index)
{
    view->setFocus();
    if (index.isValid() && !selectionModel()->isSelected(index))
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool ItemListView::eventFilter(QObject *watched, QEvent *event)
{
    QAbstractItemView *view = watched == m_details->viewport() ? static_cast<QAbstractItemView *>(m_details)
                              : watched == m_icons->viewport()  ? static_cast<QAbstractItemView *>(m_icons)
                                                                : nullptr;
    if (!view)
        return QStackedWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, view->viewport());
        // Handled even when there is no text, so the view does not go on to show a tooltip of its
        // own.
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::RightButton)
            break;
        // The view does not get the right press, so it cannot change the selection in its own way
        // first.
        selectForContextMenu(view, view->indexAt(me->position().toPoint()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::RightButton)
            break;
        const QModelIndex index = view->indexAt(me->position().toPoint());
        // The pointer may have moved since the press: pressed on row 3 and released on an
        // unselected row 5, row 5 becomes the selection and goes out with the signal. Over empty
        // space the signal carries an invalid index.
        selectForContextMenu(view, index);
        emit rightButtonReleased(index, me->globalPosition().toPoint());
        return true;
    }
    default: break;
    }
    return QStackedWidget::eventFilter(watched, event);
}

} // namespace mercanta
