/*
 * Supplies the line grid's cell editors, writes their text back to the line model, toggles the
 * case box and colours the cells. An edit runs from createEditor through setEditorData to
 * setModelData, which records in m_lastCommitTaken whether the model accepted the text. The view
 * reads that flag after the commit to decide whether the current cell may move on, so a commit
 * must come before the close.
 */
#include "transactions/ui/lineitemsdelegate.h"

#include "common/ui/numerickeyfilter.h"
#include "transactions/lineitemsmodel.h"
#include "transactions/ui/productcodeedit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QRegularExpressionValidator>

namespace mercanta {

LineItemsDelegate::LineItemsDelegate(QSqlDatabase db, LineItemsModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_db(db), m_model(model)
{
}

QWidget *LineItemsDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    // Clears a refusal left by an earlier edit, so an editor closed without a commit doesn't hold
    // the view in its cell.
    m_lastCommitTaken = true;
    switch (index.column()) {
    case LineItemsModel::Code: {
        auto *e = new ProductCodeEdit(m_db, parent);
        auto *self = const_cast<LineItemsDelegate *>(this);
        // The commit goes first because the view's closeEditor checks its result; with the
        // SubmitModelCache hint it then moves to the next cell, unless the code was refused.
        connect(e, &ProductCodeEdit::productChosen, self, [self, e] {
            emit self->commitData(e);
            emit self->closeEditor(e, QAbstractItemDelegate::SubmitModelCache);
        });
        return e;
    }
    case LineItemsModel::Qty: {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("txtQty"));
        e->setMaxLength(3);
        // The pattern accepts an empty text and whole numbers up to 999; signs and decimal points
        // can't be typed.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), e));
        return e;
    }
    case LineItemsModel::Disc:
    case LineItemsModel::Price: {
        auto *e = new QLineEdit(parent);
        e->setObjectName(index.column() == LineItemsModel::Disc ? QStringLiteral("txtDisc") : QStringLiteral("txtPrice"));
        e->setAlignment(Qt::AlignRight);
        new NumericKeyFilter(e);
        return e;
    }
    default: return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void LineItemsDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        e->setText(index.data(Qt::EditRole).toString());
        // With everything selected, the first key typed replaces the old value instead of adding
        // to it.
        e->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void LineItemsDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    m_lastCommitTaken = true;
    if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        // Unchanged text is not sent to the model and counts as taken. If the cell holds 5,
        // leaving 5 calls nothing, while a 7 that setData refuses turns the flag false.
        if (e->text() != index.data(Qt::EditRole).toString())
            m_lastCommitTaken = model->setData(index, e->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool LineItemsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (index.column() == LineItemsModel::CaseQty) {
        // The case box changes by the mouse only.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(event);
            // A release outside the cell changes nothing, and caseToggled is emitted only when the
            // model reports the toggle as done.
            if (me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint())
                && m_model->toggleCase(index.row()))
                emit caseToggled(index.row());
            return true;
        }
        // Returning true marks these events as handled, so the view opens no text editor on a
        // double click or a typed key.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick
            || event->type() == QEvent::KeyPress)
            return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void LineItemsDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor grey = option->palette.color(QPalette::Disabled, QPalette::Text);
    const bool processed = m_model->document() && !m_model->document()->isEditable();
    // Grey marks a document that can't be edited, but only in columns the switch leaves alone:
    // points and totals keep their red and blue. Without a document the text is black.
    QColor colour = processed ? grey : QColor(Qt::black);
    switch (index.column()) {
    case LineItemsModel::Description:
    case LineItemsModel::Case: colour = grey; break;
    case LineItemsModel::BusValue:
    case LineItemsModel::Points: colour = Qt::red; break;
    case LineItemsModel::LineTotal:
        colour = Qt::blue;
        option->font.setBold(true);
        break;
    default: break;
    }
    option->palette.setColor(QPalette::Text, colour);
}

} // namespace mercanta
