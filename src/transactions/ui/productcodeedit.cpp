#include "transactions/ui/productcodeedit.h"

#include "transactions/productsearchmodel.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeView>

namespace mercanta {

ProductCodeEdit::ProductCodeEdit(QSqlDatabase db, QWidget *parent)
    : QLineEdit(parent), m_model(new ProductSearchModel(db, this)), m_completer(new QCompleter(m_model, this))
{
    setObjectName(QStringLiteral("txtProductCode"));
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCompletionColumn(ProductSearchModel::Code);
    auto *list = new QTreeView;
    list->setObjectName(QStringLiteral("dbdProducts"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setStretchLastSection(false);
    m_completer->setPopup(list);
    list->setColumnWidth(ProductSearchModel::Code, 47);
    list->setColumnWidth(ProductSearchModel::Description, 147);
    list->setColumnWidth(ProductSearchModel::Case, 36);
    list->setMinimumWidth(262);
    m_completer->setMaxVisibleItems(12);
    setCompleter(m_completer);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model->setPrefix(text);
        if (m_model->rowCount() > 0)
            m_completer->complete();
        else
            m_completer->popup()->hide();
    });
}

void ProductCodeEdit::dropDown()
{
    m_model->setPrefix(text());
    m_completer->complete();
}

void ProductCodeEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        dropDown();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace mercanta
