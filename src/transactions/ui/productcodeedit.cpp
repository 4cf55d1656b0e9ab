#include "transactions/ui/productcodeedit.h"

#include "transactions/productsearchmodel.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeView>

#include <algorithm>

namespace mercanta {

namespace {

// The completer sizes its list as rows times the first row's height, which
// leaves the column headings covering one of them: each row's share of the
// headings is added to the height it reports.
class ProductList : public QTreeView
{
public:
    explicit ProductList(const QCompleter *completer) : m_completer(completer) {}

    int sizeHintForRow(int row) const override
    {
        const int rows = std::min(model() ? model()->rowCount() : 0, m_completer->maxVisibleItems());
        const int own = QTreeView::sizeHintForRow(row);
        if (rows <= 0 || isHeaderHidden())
            return own;
        return own + (header()->sizeHint().height() + rows - 1) / rows;
    }

private:
    const QCompleter *m_completer;
};

} // namespace

ProductCodeEdit::ProductCodeEdit(QSqlDatabase db, QWidget *parent)
    : QLineEdit(parent), m_model(new ProductSearchModel(db, this)), m_completer(new QCompleter(m_model, this))
{
    setObjectName(QStringLiteral("txtProductCode"));
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCompletionColumn(ProductSearchModel::Code);
    auto *list = new ProductList(m_completer);
    list->setObjectName(QStringLiteral("dbdProducts"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setStretchLastSection(false);
    m_completer->setPopup(list);
    list->setColumnWidth(ProductSearchModel::Code, 47);
    list->setColumnWidth(ProductSearchModel::Description, 147);
    list->setColumnWidth(ProductSearchModel::Case, 36);
    list->setColumnWidth(ProductSearchModel::Available, 58);
    list->setMinimumWidth(322);
    m_completer->setMaxVisibleItems(12);
    setCompleter(m_completer);
    // While the list is open it has the keyboard, and the completer hands
    // Enter on to the editor past the grid's own key handling: a product
    // picked there (Enter or a click) is announced instead. Queued, so that
    // the editor holds the picked code first.
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            &ProductCodeEdit::productChosen, Qt::QueuedConnection);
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
