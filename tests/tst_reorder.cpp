#include "common/session.h"
#include "common/stockfigures.h"
#include "data/datasource.h"
#include "help/helpbook.h"
#include "help/ui/frmhelp.h"
#include "reports/inventorymodel.h"
#include "reports/reorderlist.h"
#include "reports/ui/dlgsupplier.h"
#include "reports/ui/frminventory.h"
#include "support/modalresponder.h"
#include "support/programfiles.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "transactions/trxdocument.h"
#include "transactions/trxtypes.h"
#include "transactions/ui/frmtransactions.h"
#include "wizards/ui/transactionwizards.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;

namespace {

QString orderText(const QList<ReorderLine> &lines)
{
    QStringList out;
    for (const ReorderLine &l : lines)
        out << QStringLiteral("%1:%2").arg(l.code).arg(l.quantity);
    return out.join(QLatin1Char(' '));
}

QString itemsText(const QList<OrderItem> &items)
{
    QStringList out;
    for (const OrderItem &i : items)
        out << QStringLiteral("%1:%2").arg(i.code).arg(i.quantity);
    return out.join(QLatin1Char(' '));
}

// Picks the supplier of that company in the open supplier dialog and says OK
// (or Cancel when company is empty).
void answerSupplier(QWidget *w, const QString &company)
{
    auto *dialog = qobject_cast<dlgSupplier *>(w);
    QVERIFY(dialog);
    auto *list = dialog->findChild<QListWidget *>("lstSuppliers");
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(!buttons->button(QDialogButtonBox::Ok)->isEnabled()); // nothing chosen yet
    if (company.isEmpty()) {
        buttons->button(QDialogButtonBox::Cancel)->click();
        return;
    }
    const QList<QListWidgetItem *> found = list->findItems(company, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    found.first()->setSelected(true);
    list->setCurrentItem(found.first());
    buttons->button(QDialogButtonBox::Ok)->click();
}

} // namespace

class tst_Reorder : public QObject
{
    Q_OBJECT

    Session m_session;
    int m_alpha = 0, m_beta = 0;

    void resetProducts()
    {
        QVERIFY(exec("DELETE FROM TRXITEMS"));
        QVERIFY(exec("DELETE FROM TRANSACTIONS"));
        QVERIFY(exec("DELETE FROM PRODUCTS"));
        // Code, category, on hand, reserved, on order, level, quantity, maximum;
        // the comment gives the available stock and what a re-order asks for.
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, SRP, OnHand, Reserved, OnOrder, ReOrderLvl, "
                     "ReOrderQty, Maximum) VALUES "
                     "(10, 'AB', 'Polish', 6, 4, 10, 0, 0, 5, 20, 0),"   // 10: above its level
                     "(11, 'AB', 'Wax', 6, 3, 5, 3, 0, 2, 20, 0),"       // 2: short, 20
                     "(12, 'AB', 'Soap', 6, 2, 5, 3, 4, 5, 20, 0),"      // 6: on order lifts it above
                     "(20, 'AA', 'Shampoo', 6, 7, 2, 0, 3, 5, 20, 12),"  // 5: short, capped at 12 - 5 = 7
                     "(21, 'AA', 'Lotion', 6, 5, 0, 0, 0, 0, 0, 10),"    // 0: short, no quantity: up to 10
                     "(22, 'AA', 'Idle', 6, 1, 0, 0, 0, 0, 0, 0),"       // no stock figures: not looked at
                     "(30, 'BA', 'Leaflet', 6, 1, 0, 4, 0, 0, 0, 0),"    // -4: oversold, nothing set: 0 to fill in
                     "(31, 'BA', 'Poster', 6, 1, 10, 10, 0, 2, 5, 10)"));// 0: short, but at its maximum: 0
    }

private slots:
    void initTestCase()
    {
        m_session.programDir = TestEnv::newProgramDir();
        m_session.companyName = QStringLiteral("Stock & Co");
        QCOMPARE(DataSource::openMain(m_session.programDir).status, DataSource::Status::Ok);
        QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxRate) VALUES (1, ?, 0)", {m_session.companyName}));
        QVERIFY(exec("INSERT INTO RECIPIENTS (Category, Company) VALUES ('SA', 'Beta Supply'), ('SA', 'Alpha Supply'), "
                     "('CA', 'Carol Customer')"));
        m_alpha = scalar("SELECT Code FROM RECIPIENTS WHERE Company = 'Alpha Supply'").toInt();
        m_beta = scalar("SELECT Code FROM RECIPIENTS WHERE Company = 'Beta Supply'").toInt();
    }

    void init() { resetProducts(); }

    // --- The figures -------------------------------------------------------------

    void figures_data()
    {
        QTest::addColumn<QList<qint64>>("stored"); // on hand, reserved, on order, level, quantity, maximum
        QTest::addColumn<qint64>("available");
        QTest::addColumn<bool>("isShort");
        QTest::addColumn<qint64>("quantity");
        using L = QList<qint64>;
        QTest::newRow("above the level") << L{10, 0, 0, 5, 20, 0} << qint64(10) << false << qint64(20);
        QTest::newRow("reserved takes it to the level") << L{7, 2, 0, 5, 20, 0} << qint64(5) << true << qint64(20);
        QTest::newRow("on order lifts it above") << L{5, 3, 4, 5, 20, 0} << qint64(6) << false << qint64(20);
        QTest::newRow("capped by the maximum") << L{2, 0, 3, 5, 20, 12} << qint64(5) << true << qint64(7);
        QTest::newRow("maximum above the quantity") << L{2, 0, 3, 5, 4, 12} << qint64(5) << true << qint64(4);
        QTest::newRow("no quantity: up to the maximum") << L{0, 0, 0, 0, 0, 10} << qint64(0) << true << qint64(10);
        QTest::newRow("nothing set") << L{0, 4, 0, 0, 0, 0} << qint64(-4) << true << qint64(0);
        QTest::newRow("at the maximum") << L{10, 10, 0, 2, 5, 10} << qint64(0) << true << qint64(0);
        QTest::newRow("past the maximum") << L{8, 10, 5, 2, 5, 10} << qint64(3) << false << qint64(0);
        // 16-bit figures never wrap once combined.
        QTest::newRow("largest figures") << L{32767, -32768, 32767, 0, 0, 0} << qint64(98302) << false << qint64(0);
        QTest::newRow("smallest figures") << L{-32768, 32767, -32768, 0, 0, 0} << qint64(-98303) << true << qint64(0);
        QTest::newRow("more than a line holds") << L{0, 0, 0, 0, 0, 32767} << qint64(0) << true << qint64(999);
    }
    void figures()
    {
        QFETCH(QList<qint64>, stored);
        QFETCH(qint64, available);
        QFETCH(bool, isShort);
        QFETCH(qint64, quantity);
        const StockFigures f{stored[0], stored[1], stored[2], stored[3], stored[4], stored[5]};
        QCOMPARE(f.available(), available);
        QCOMPARE(f.isShort(), isShort);
        QCOMPARE(f.reorderQuantity(OrderLineLimit), quantity);
    }

    void storedFigures()
    {
        QCOMPARE(storedFigure(QVariant()), std::optional<std::int64_t>(0));
        QCOMPARE(storedFigure(QString()), std::optional<std::int64_t>(0));
        QCOMPARE(storedFigure(QStringLiteral(" -12 ")), std::optional<std::int64_t>(-12));
        QCOMPARE(storedFigure(5.0), std::optional<std::int64_t>(5));
        QCOMPARE(storedFigure(QStringLiteral("2.5")), std::nullopt);
        QCOMPARE(storedFigure(QStringLiteral("abc")), std::nullopt);
    }

    // The re-order list from the database: the short products in the
    // inventory window's order (category ID, then code), with their quantities.
    void reorderListFromTheDatabase()
    {
        const ReorderList list = readReorderList(m_session.db());
        QVERIFY2(list.ok(), qPrintable(list.error));
        QCOMPARE(orderText(list.lines), QStringLiteral("20:7 21:10 11:20 30:0 31:0"));
        QCOMPARE(list.lines.at(0).description, QStringLiteral("Shampoo"));
        QCOMPARE(list.lines.at(0).figures.available(), 5);
        QVERIFY(list.unreadable.isEmpty());

        // A figure that is no number leaves its product out, named. (A
        // server's number column cannot hold one.)
        if (!TestEnv::isServer()) {
            QVERIFY(exec("UPDATE PRODUCTS SET OnOrder = 'x' WHERE Code = 21"));
            const ReorderList bad = readReorderList(m_session.db());
            QCOMPARE(orderText(bad.lines), QStringLiteral("20:7 11:20 30:0 31:0"));
            QCOMPARE(bad.unreadable, QStringList{"21 (Lotion)"});
        }

        QVERIFY(exec("UPDATE PRODUCTS SET ReOrderLvl = -100"));
        QVERIFY(readReorderList(m_session.db()).lines.isEmpty());
    }

    void suppliersByCompany()
    {
        QList<SupplierEntry> s;
        QString error;
        QVERIFY(readSuppliers(m_session.db(), &s, &error));
        QCOMPARE(s.size(), 2); // the customer is no supplier
        QCOMPARE(s.at(0).company, QStringLiteral("Alpha Supply"));
        QCOMPARE(s.at(0).code, m_alpha);
        QCOMPARE(s.at(1).code, m_beta);
    }

    // The inventory window shows what is available and colours it where a
    // product is at or below its level, whether or not "Info" is on.
    void inventoryShowsAvailable()
    {
        InventoryModel m;
        QString error;
        QVERIFY(m.load(m_session.db(), &error));
        QStringList codes, available, coloured;
        for (int r = 0; r < m.rowCount(); ++r) {
            codes << m.index(r, InventoryModel::Code).data().toString();
            available << m.index(r, InventoryModel::Available).data().toString();
            const QModelIndex a = m.index(r, InventoryModel::Available);
            if (a.data(Qt::BackgroundRole).value<QColor>() == InventoryModel::ShortColour)
                coloured << codes.last();
            // Only the Available cell takes that colour.
            QVERIFY(!m.index(r, InventoryModel::OnHand).data(Qt::BackgroundRole).isValid());
        }
        QCOMPARE(codes, QStringList({"20", "21", "10", "11", "12", "30", "31"}));
        QCOMPARE(available, QStringList({"5", "0", "10", "2", "6", "-4", "0"}));
        QCOMPARE(coloured, QStringList({"20", "21", "11", "30", "31"}));
        // The on-hand highlight stays as it was: level at or above on hand.
        m.setHighlight(true);
        QStringList highlighted;
        for (int r = 0; r < m.rowCount(); ++r) {
            if (m.index(r, InventoryModel::Code).data(Qt::BackgroundRole).value<QColor>() == QColor(Qt::blue))
                highlighted << m.index(r, InventoryModel::Code).data().toString();
        }
        QCOMPARE(highlighted, QStringList({"20", "21", "12", "30"}));
        QCOMPARE(m.index(0, InventoryModel::Available).data(Qt::BackgroundRole).value<QColor>(),
                 InventoryModel::ShortColour);
        // A figure that is no number: nothing worked out, nothing coloured.
        if (TestEnv::isServer())
            QSKIP("a server's number column holds no text");
        QVERIFY(exec("UPDATE PRODUCTS SET Reserved = 'x' WHERE Code = 11"));
        QVERIFY(m.reload(m_session.db(), &error));
        QCOMPARE(m.index(3, InventoryModel::Available).data().toString(), QString());
        QVERIFY(!m.isShort(3));
    }

    // --- "Order..." in the inventory window ---------------------------------------

    void orderNeedsSomethingShortAndASupplier()
    {
        auto *w = new frmInventory(m_session);
        const auto closeIt = qScopeGuard([w] { delete w; });
        QVERIFY(w->load());
        w->show();
        QAction *order = w->toolbarButton("Order");
        QVERIFY(order);
        QCOMPARE(order->text(), QStringLiteral("Order..."));
        QCOMPARE(order->iconText(), QStringLiteral("Order...")); // what the toolbar shows
        QVERIFY(!order->isEnabled()); // nobody to open the order yet
        QList<QList<OrderItem>> opened;
        QList<int> suppliers;
        w->setOrderHandler([&](int supplier, const QList<OrderItem> &items) {
            suppliers << supplier;
            opened << items;
        });
        QVERIFY(order->isEnabled());

        // No supplier chosen: nothing opens.
        {
            ModalResponder responder;
            responder.setOtherHandler([](QWidget *d) { answerSupplier(d, QString()); });
            order->trigger();
            QCOMPARE(responder.count(), 0);
            QVERIFY(opened.isEmpty());
        }
        // Chosen: every short product with its quantity, in the window's order.
        {
            ModalResponder responder;
            responder.setOtherHandler([](QWidget *d) { answerSupplier(d, QStringLiteral("Beta Supply")); });
            order->trigger();
            QCOMPARE(responder.count(), 0);
            QCOMPARE(opened.size(), 1);
            QCOMPARE(suppliers.first(), m_beta);
            QCOMPARE(itemsText(opened.first()), QStringLiteral("20:7 21:10 11:20 30:0 31:0"));
        }
        // Nothing short: said so, no supplier asked, nothing opened.
        QVERIFY(exec("UPDATE PRODUCTS SET ReOrderLvl = -100"));
        {
            ModalResponder responder;
            responder.setOtherHandler([](QWidget *d) { QFAIL(qPrintable(d->objectName())); });
            order->trigger();
            QCOMPARE(responder.texts(),
                     QStringList{"No product is at or below its re-order level: there is nothing to order."});
            QCOMPARE(opened.size(), 1);
        }
        // No supplier at all.
        QVERIFY(exec("UPDATE PRODUCTS SET ReOrderLvl = 5 WHERE Code = 11"));
        QVERIFY(exec("UPDATE RECIPIENTS SET Category = 'CA' WHERE Category = 'SA'"));
        const auto back = qScopeGuard([] { exec("UPDATE RECIPIENTS SET Category = 'SA' WHERE Company LIKE '% Supply'"); });
        {
            ModalResponder responder;
            order->trigger();
            QCOMPARE(responder.texts(), QStringList{"There is no supplier to order from. Please add one first."});
            QCOMPARE(opened.size(), 1);
        }
    }

    void supplierDialogHelp()
    {
        QVERIFY(test::copyHelpBook(m_session.programDir));
        QList<SupplierEntry> suppliers;
        QString error;
        QVERIFY(readSuppliers(m_session.db(), &suppliers, &error));
        dlgSupplier dialog(suppliers, nullptr, m_session.programDir);
        dialog.show();
        QCOMPARE(dialog.findChild<QListWidget *>("lstSuppliers")->count(), 2);
        QVERIFY(!dialog.chosen());
        QTest::keyClick(&dialog, Qt::Key_F1);
        auto *help = dialog.findChild<frmHelp *>();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->currentTopic(), QString::fromLatin1(HelpTopic::Reorder));
        help->close();
    }

    // The whole road: "Order..." opens the transaction window with a new
    // purchase order that holds the lines; nothing is stored until "Save",
    // which then puts the quantities on order.
    void orderOpensAPurchaseOrderStoredOnlyBySave()
    {
        auto *w = new frmInventory(m_session);
        const auto closeIt = qScopeGuard([w] { delete w; });
        QVERIFY(w->load());
        w->show();
        connectOrdering(m_session, *w, nullptr);
        const int rounds[] = {0, 1}; // first left without saving, then saved
        for (int round : rounds) {
            ModalResponder responder;
            // What the transaction window showed, taken before it is left so
            // that a failed check cannot leave it open.
            QString title, supplierShown, lines, stored;
            int recipient = 0;
            bool isNew = false, changed = false;
            responder.setOtherHandler([&](QWidget *d) {
                if (qobject_cast<dlgSupplier *>(d)) {
                    answerSupplier(d, QStringLiteral("Alpha Supply"));
                    return;
                }
                auto *t = qobject_cast<frmTransactions *>(d);
                if (!t) {
                    d->close();
                    return;
                }
                title = t->windowTitle();
                supplierShown = t->findChild<QComboBox *>("cmbRecipient")->currentText();
                const TrxDocument &doc = t->document();
                recipient = doc.header().recipient;
                isNew = doc.isNew() && doc.type() == TrxType::PurchaseOrder;
                changed = doc.isChanged();
                QStringList l;
                for (const TrxLine &line : doc.lines())
                    l << QStringLiteral("%1:%2:%3:%4")
                             .arg(line.product.code)
                             .arg(line.quantity)
                             .arg(line.caseQty ? "case" : "single", line.price.toSqlText());
                lines = l.join(QLatin1Char(' '));
                stored = QStringLiteral("%1 %2").arg(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt())
                             .arg(scalar("SELECT OnOrder FROM PRODUCTS WHERE Code = 20").toInt());
                // Out of this answer, so that what Save may ask is answered too.
                QTimer::singleShot(0, t, [t, round] {
                    if (round == 1)
                        t->action(TrxCommand::Save)->trigger();
                    t->close(); // the close box leaves without storing
                });
            });
            w->toolbarButton("Order")->trigger();
            QCOMPARE(title, QStringLiteral("Purchase Order"));
            QCOMPARE(supplierShown, QStringLiteral("Alpha Supply"));
            QCOMPARE(recipient, m_alpha);
            QVERIFY(isNew);
            QVERIFY(changed);
            // Single items at their single retail price, each with its quantity.
            QCOMPARE(lines, QStringLiteral("20:7:single:7.0000 21:10:single:5.0000 11:20:single:3.0000 "
                                           "30:0:single:1.0000 31:0:single:1.0000"));
            QCOMPARE(stored, QStringLiteral("0 3")); // nothing stored while it is shown
            QCOMPARE(responder.texts(), QStringList());
            if (round == 0) {
                QCOMPARE(scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
                QCOMPARE(scalar("SELECT OnOrder FROM PRODUCTS WHERE Code = 20").toInt(), 3);
            }
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TrxType = 0").toInt(), 1);
        QCOMPARE(scalar("SELECT TrxRecipient FROM TRANSACTIONS").toInt(), m_alpha);
        QCOMPARE(scalar("SELECT COUNT(*) FROM TRXITEMS").toInt(), 5);
        QCOMPARE(scalar("SELECT Quantity FROM TRXITEMS WHERE Code = 11").toInt(), 20);
        QCOMPARE(scalar("SELECT OnOrder FROM PRODUCTS WHERE Code = 20").toInt(), 10);
        QCOMPARE(scalar("SELECT OnOrder FROM PRODUCTS WHERE Code = 11").toInt(), 20);
        // The window read the figures again: Wax is no longer short.
        const int wax = w->model()->rowOfCode("11");
        QCOMPARE(w->model()->index(wax, InventoryModel::Available).data().toString(), QStringLiteral("22"));
        QVERIFY(!w->model()->isShort(wax));
    }
};

MERCANTA_TEST_MAIN(tst_Reorder)
#include "tst_reorder.moc"
