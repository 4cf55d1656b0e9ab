#include "transactions/ui/lineitemsview.h"

#include "transactions/lineitemsmodel.h"
#include "transactions/ui/lineitemsdelegate.h"

namespace mercanta {

namespace {

// No edit on a click into the current cell: it would start only after the
// double-click time, and keys typed meanwhile would be lost. A key typed
// into the current cell edits it at once.
constexpr QAbstractItemView::EditTriggers TypingTriggers =
    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;

} // namespace

LineItemsView::LineItemsView(QSqlDatabase db, LineItemsModel *model, QWidget *parent)
    : QTableView(parent), m_model(model), m_delegate(new LineItemsDelegate(db, model, this))
{
    setModel(model);
    setItemDelegate(m_delegate);
    setEditTriggers(TypingTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
}

void LineItemsView::setEditable(bool editable)
{
    setEditTriggers(editable ? TypingTriggers : QAbstractItemView::NoEditTriggers);
}

bool LineItemsView::commitOpenEditor()
{
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    commitData(editor);
    const bool taken = m_delegate->lastCommitTaken();
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return taken;
}

void LineItemsView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter (or a product picked from the list) ends the edit with this hint;
    // a cell closed twice (the list and the editor both hand Enter on) moves once.
    const QModelIndex edited = currentIndex();
    const bool open = edited.isValid() && indexWidget(edited) == editor;
    QTableView::closeEditor(editor, hint);
    if (!open || hint != QAbstractItemDelegate::SubmitModelCache || !m_delegate->lastCommitTaken())
        return;
    const QModelIndex next = m_model->cellAfterEnter(edited);
    if (next.isValid())
        setCurrentIndex(next);
}

} // namespace mercanta
