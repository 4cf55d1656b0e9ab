#pragma once

#include <QHash>
#include <QSet>
#include <QSize>
#include <QStackedWidget>

class QAbstractItemModel;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QTreeView;

namespace mercanta {

// The item list: one model shown as large icons, small icons or a list
// (one QListView in three modes) or as details with column headers (a
// QTreeView); both views share one selection.
class ItemListView : public QStackedWidget
{
    Q_OBJECT
public:
    enum Mode { LargeIcons = 0, SmallIcons = 1, List = 2, Details = 3 };

    explicit ItemListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model); // once
    QAbstractItemModel *model() const { return m_model; }
    QItemSelectionModel *selectionModel() const;
    QListView *iconView() const { return m_icons; }
    QTreeView *detailsView() const { return m_details; }
    QAbstractItemView *activeView() const;

    int viewMode() const { return m_mode; }
    void setViewMode(int mode);
    void setIconSizes(const QSize &large, const QSize &small);

    // Flat, not clickable column headers (the alternative explorer look).
    void setFlatHeader(bool flat);
    bool isFlatHeader() const { return m_flat; }

    // Whether the user moved a column header since the list was last filled.
    bool columnsReordered() const { return m_reordered; }
    void columnOrderStored()
    {
        m_reordered = false;
        m_resizePending = false;
    }
    // Whether the user dragged a column's width since the list was last filled.
    bool columnsResized() const { return m_resizePending; }
    // The headers' keys, left to right as shown.
    QStringList columnKeysInViewOrder() const;
    // The widths in twips of the columns whose width is the user's (dragged
    // now or kept from before), by key.
    QHash<QString, int> userColumnWidths() const;
    // The item text under a point of the active view's viewport, in
    // details mode only.
    QString toolTipAt(const QPoint &viewportPos) const;

signals:
    void itemClicked(const QModelIndex &index);
    void itemDoubleClicked(const QModelIndex &index);
    void rightButtonReleased(const QModelIndex &index, const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumnWidths();
    int valueWidth(int column, const QString &value) const;
    void selectForContextMenu(QAbstractItemView *view, const QModelIndex &index);

    QListView *m_icons = nullptr;
    QTreeView *m_details = nullptr;
    QAbstractItemModel *m_model = nullptr;
    QSize m_large{32, 32};
    QSize m_small{16, 16};
    int m_mode = LargeIcons;
    bool m_flat = false;
    bool m_reordered = false;
    bool m_applyingWidths = false;
    bool m_resizePending = false;
    QSet<int> m_resized; // logical columns the user resized since the list was filled
};

} // namespace mercanta
