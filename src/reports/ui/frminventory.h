#pragma once

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

#include "common/stockfigures.h"

class QLabel;
class QTableView;
class QToolBar;

namespace mercanta {

class InventoryModel;
struct Session;

// The stock figures of every product with stock activity, read-only, with
// the products to re-order marked on request; prints the inventory report.
class frmInventory : public QWidget
{
    Q_OBJECT
public:
    explicit frmInventory(const Session &session, QWidget *owner = nullptr);
    ~frmInventory() override;

    // Opens the private connection and reads the rows; false, after telling
    // the user why, when that fails.
    bool load();

    InventoryModel *model() const { return m_model; }
    QAction *toolbarButton(const QString &key) const;

    void ToolbarButtonClick(const QString &key);

    // Opens a new purchase order for that supplier with these items; the
    // transaction window lies above this one, so its owner hands it in.
    // "Order..." stays disabled until then.
    using OrderHandler = std::function<void(int supplier, const QList<OrderItem> &items)>;
    void setOrderHandler(OrderHandler handler);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reread();
    // "Order...": the products at or below their re-order level, for the
    // supplier the user picks, into a new purchase order.
    void orderShortProducts();

    const Session &m_session;
    QSqlDatabase m_db;
    InventoryModel *m_model;
    QToolBar *tlbInventory;
    QLabel *lblCaption;
    QTableView *dbgInventory;
    OrderHandler m_orderHandler;
};

} // namespace mercanta
