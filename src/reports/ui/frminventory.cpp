/*
 * Builds a window with a toolbar above a read-only grid of stock figures, and carries out what its
 * buttons ask for. load() has to succeed first: it opens the database connection that re-reading
 * and ordering use later, and the destructor gives that connection up. The toolbar actions go
 * through ToolbarButtonClick(), which tells them apart by a text key that is also the action's
 * object name. Ordering further needs a handler from setOrderHandler(), because the purchase order
 * itself is made outside this class. After an order the grid is read again.
 */
#include "reports/ui/frminventory.h"

#include "common/programinfo.h"
#include "common/session.h"
#include "common/twips.h"
#include "common/ui/pictures.h"
#include "common/ui/waitcursor.h"
#include "data/datasource.h"
#include "help/helpbook.h"
#include "help/ui/frmhelp.h"
#include "reports/inventorymodel.h"
#include "reports/reorderlist.h"
#include "reports/reportcatalogue.h"
#include "reports/ui/dlgsupplier.h"
#include "reports/ui/runreport.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace mercanta {

// The session is kept by reference, so it must outlive the window. Qt::Window makes this a window
// of its own although it has an owner, which still deletes it.
frmInventory::frmInventory(const Session &session, QWidget *owner)
    : QWidget(owner, Qt::Window), m_session(session), m_model(new InventoryModel(this))
{
    setObjectName(QStringLiteral("frmInventory"));
    setWindowTitle(QStringLiteral("Inventory"));
    // Closing also deletes the object, so it has to be created with new, and a pointer to it is
    // stale after Save or Cancel.
    setAttribute(Qt::WA_DeleteOnClose);
    // A twip is 1/1440 inch: 8430 by 5940 twips are about 5.85 by 4.13 inches, or 562 by 396
    // pixels at 96 dots per inch.
    resize(twipsToPixels(8430), twipsToPixels(5940));

    tlbInventory = new QToolBar(this);
    tlbInventory->setObjectName(QStringLiteral("tlbInventory"));
    tlbInventory->setIconSize(QSize(16, 16));
    // The buttons without an action in this read-only window are left out.
    struct Button {
        const char *key;
        const char *tip;
    };
    for (const Button &b : {Button{"Save", "Save"}, Button{"Cancel", "Cancel"}, Button{"Print", "Print"},
                            Button{"Refresh", "Refresh"}, Button{"Info", "Information"}}) {
        const QString key = QLatin1String(b.key);
        QAction *a = tlbInventory->addAction(picture(key), QLatin1String(b.tip));
        // toolbarButton() finds the action by this name, so it must equal the key exactly.
        a->setObjectName(key);
        a->setToolTip(QLatin1String(b.tip));
        if (key == QLatin1String("Info"))
            a->setCheckable(true);
        // The key is captured by value, since the loop's own copy is gone by the time the button
        // is clicked.
        connect(a, &QAction::triggered, this, [this, key] { ToolbarButtonClick(key); });
        if (key == QLatin1String("Cancel"))
            tlbInventory->addSeparator();
    }
    tlbInventory->addSeparator();
    QAction *order = tlbInventory->addAction(QStringLiteral("Order..."));
    order->setObjectName(QStringLiteral("Order"));
    order->setIconText(order->text()); // a tool button drops a trailing "..." otherwise
    order->setToolTip(QStringLiteral("Order the products at or below their re-order level"));
    order->setEnabled(false);
    connect(order, &QAction::triggered, this, [this] { ToolbarButtonClick(QStringLiteral("Order")); });

    lblCaption = new QLabel(QStringLiteral("Inventory Items"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignCenter);
    lblCaption->setFrameShape(QFrame::StyledPanel);

    dbgInventory = new QTableView(this);
    dbgInventory->setObjectName(QStringLiteral("dbgInventory"));
    // Has to come before the selectionModel() connection below: setting a model gives the view a
    // new selection model, and a connection to the earlier one would hear nothing.
    dbgInventory->setModel(m_model);
    dbgInventory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgInventory->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgInventory->verticalHeader()->setDefaultSectionSize(dbgInventory->fontMetrics().height() + 6);
    // The first widths were made for a narrower font: a caption ("ReOrderLvl",
    // "Reserved") is not to be cut, in the bold it takes while its row is
    // selected either.
    QHeaderView *header = dbgInventory->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    QStyleOptionHeader option;
    option.initFrom(header);
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
    for (int c = 0; c < InventoryModel::ColumnCount; ++c) {
        const QString caption = m_model->headerData(c, Qt::Horizontal).toString();
        // With a bold caption of 70 pixels, margins of 8 and a size hint of 74, the column needs
        // 78. A set width of 60 is then raised to 78, while one of 100 stays.
        const int need = std::max(boldMetrics.horizontalAdvance(caption) + margins, header->sectionSizeHint(c));
        dbgInventory->setColumnWidth(c, std::max(twipsToPixels(InventoryModel::widthTwips(c)), need));
    }
    // A change of selection gives the focus back to the grid.
    connect(dbgInventory->selectionModel(), &QItemSelectionModel::selectionChanged, dbgInventory,
            [this] { dbgInventory->setFocus(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tlbInventory);
    layout->addWidget(lblCaption);
    layout->addWidget(dbgInventory, 1);

    if (owner)
        move(owner->geometry().center() - rect().center());
}

frmInventory::~frmInventory()
{
    // Not valid when load() was never called; there is no connection to remove then.
    if (m_db.isValid()) {
        const QString name = m_db.connectionName();
        m_db.close();
        // Qt wants no handle left on a connection when it is removed, so the member is emptied
        // first. The name was read before that, as an empty handle no longer knows it.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
}

bool frmInventory::load()
{
    WaitCursor wait;
    QSqlError error;
    m_db = DataSource::openPrivateConnection(m_session.programDir, &error);
    QString message;
    // The model is read only on an open connection. Either failure leaves its text in the message,
    // which decides the result below.
    if (!m_db.isOpen())
        message = error.text();
    else if (!m_model->load(m_db, &message))
        message = QStringLiteral("The stock figures could not be read: ") + message;
    if (!message.isEmpty()) {
        NormalCursor normal;
        QMessageBox::warning(parentWidget(), QLatin1String(ProgramInfo::title), message);
        return false;
    }
    // setChecked() does not emit triggered(), so this does not run the Info branch of
    // ToolbarButtonClick().
    toolbarButton(QStringLiteral("Info"))->setChecked(false);
    return true;
}

QAction *frmInventory::toolbarButton(const QString &key) const
{
    // Gives null for an unknown key. The callers in this class use the result unchecked, so a
    // renamed button needs its new key there too.
    return tlbInventory->findChild<QAction *>(key);
}

void frmInventory::ToolbarButtonClick(const QString &key)
{
    WaitCursor wait;
    // Nothing here changes data: Save and Cancel both just close.
    if (key == QLatin1String("Save") || key == QLatin1String("Cancel")) {
        close();
    } else if (key == QLatin1String("Print")) {
        RunReport(m_session, ReportRequest::named(ReportCatalogue::InventoryReport), this);
    } else if (key == QLatin1String("Refresh")) {
        reread();
    } else if (key == QLatin1String("Order")) {
        orderShortProducts();
    } else if (key == QLatin1String("Info")) {
        // The model's flag decides and the button follows it, so the two agree even when this is
        // called without a click, which would have toggled the button itself.
        m_model->setHighlight(!m_model->highlight());
        toolbarButton(QStringLiteral("Info"))->setChecked(m_model->highlight());
        reread();
    }
}

void frmInventory::setOrderHandler(OrderHandler handler)
{
    m_orderHandler = std::move(handler);
    // An empty handler counts as false, so passing one disables the button again.
    toolbarButton(QStringLiteral("Order"))->setEnabled(bool(m_orderHandler));
}

void frmInventory::orderShortProducts()
{
    // ToolbarButtonClick() is public and can get here while the button is disabled.
    if (!m_orderHandler)
        return;
    const QString title = QLatin1String(ProgramInfo::title);
    const ReorderList list = readReorderList(m_db);
    if (!list.ok()) {
        NormalCursor normal;
        QMessageBox::warning(this, title, QStringLiteral("The stock figures could not be read: ") + list.error);
        return;
    }
    // Not a reason to stop: the readable products are still ordered.
    if (!list.unreadable.isEmpty()) {
        NormalCursor normal;
        QMessageBox::information(this, title,
                                 QStringLiteral("These products are left out of the order because a stock figure is "
                                                "not a whole number: %1.")
                                     .arg(list.unreadable.join(QStringLiteral(", "))));
    }
    if (list.lines.isEmpty()) {
        NormalCursor normal;
        QMessageBox::information(this, title,
                                 QStringLiteral("No product is at or below its re-order level: there is nothing to "
                                                "order."));
        return;
    }
    QList<SupplierEntry> suppliers;
    QString error;
    if (!readSuppliers(m_db, &suppliers, &error)) {
        NormalCursor normal;
        QMessageBox::warning(this, title, QStringLiteral("The suppliers could not be read: ") + error);
        return;
    }
    if (suppliers.isEmpty()) {
        NormalCursor normal;
        QMessageBox::information(this, title,
                                 QStringLiteral("There is no supplier to order from. Please add one first."));
        return;
    }
    // Empty when no supplier was chosen. The test below asks for presence, not value, so a
    // supplier numbered 0 would still count.
    std::optional<int> supplier;
    {
        NormalCursor normal;
        supplier = dlgSupplier::choose(suppliers, this, m_session.programDir);
    }
    if (!supplier)
        return;
    QList<OrderItem> items;
    // The quantities are those read before the supplier was picked; they are not read again in
    // between.
    for (const ReorderLine &l : list.lines)
        items.append({l.code, l.quantity});
    {
        NormalCursor normal;
        m_orderHandler(*supplier, items);
    }
    // A saved order moved the figures on order.
    reread();
}

void frmInventory::reread()
{
    // The figures as stored now (documents processed meanwhile), on the
    // same product as before where it is still listed.
    const QModelIndex current = dbgInventory->currentIndex();
    // Remembered by code because a row number may mean another product after the reload: one in
    // row 4 moves to row 5 if a new one is listed above it.
    const QString code = current.isValid() ? m_model->index(current.row(), InventoryModel::Code).data().toString() : QString();
    QString message;
    if (!m_model->reload(m_db, &message)) {
        NormalCursor normal;
        QMessageBox::warning(this, QLatin1String(ProgramInfo::title),
                             QStringLiteral("The stock figures could not be read again: ") + message);
        return;
    }
    if (const int row = m_model->rowOfCode(code); row >= 0)
        dbgInventory->setCurrentIndex(m_model->index(row, current.column()));
}

void frmInventory::keyPressEvent(QKeyEvent *event)
{
    // The grid usually has the focus, and F1 arrives here because it passes on keys it does not
    // use. Shift+F1 and other combinations go to the base class.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        frmHelp::showTopic(this, m_session.programDir, QString::fromLatin1(HelpTopic::Inventory));
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace mercanta
