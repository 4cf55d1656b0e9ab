#pragma once

#include <QSqlDatabase>
#include <QStyledItemDelegate>

namespace mercanta {

class LineItemsModel;

// Editors and looks of the line grid: the product code with its drop-down
// list, the case box (mouse only), and the numeric cells.
class LineItemsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    LineItemsDelegate(QSqlDatabase db, LineItemsModel *model, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Whether the line took the text of the last editor handed to it (true
    // until one was refused).
    bool lastCommitTaken() const { return m_lastCommitTaken; }

signals:
    void caseToggled(int row);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QSqlDatabase m_db;
    LineItemsModel *m_model;
    mutable bool m_lastCommitTaken = true;
};

} // namespace mercanta
