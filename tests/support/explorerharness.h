#pragma once

// What the explorer's command, move and navigation tests share: rows put
// straight into the database, the explorer started as the program starts
// it, its controls by object name, and a way to answer its menus.

#include "common/session.h"
#include "data/datasource.h"
#include "explorer/ui/explorerlistmodel.h"
#include "explorer/ui/frmexplorer.h"
#include "explorer/ui/itemlistview.h"
#include "support/programfiles.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "support/sqlhelpers.h"

namespace mercanta::test {

// A fresh sandbox for one test: settings cleared, a new program directory with
// the delivered database, the main connection open, the session reset.
inline bool openSandboxSession(Session &session)
{
    TestEnv::resetSettings();
    session.programDir = TestEnv::newProgramDir();
    session.companyName = QStringLiteral("Tamber Distribution");
    session.cut = CutList();
    return DataSource::openMain(session.programDir).status == DataSource::Status::Ok;
}

inline bool addProduct(int code, const QString &category, const QString &description, int caseLot = 1,
                       double pv = 0)
{
    return exec(QStringLiteral("INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, SRP, DP, MP, PV, BV) "
                               "VALUES (?, ?, ?, ?, 10, 8, 9, ?, 1)"),
                {code, category, description, caseLot, pv});
}

// The new recipient's code.
inline int addRecipient(const QString &category, const QString &company)
{
    if (!exec(QStringLiteral("INSERT INTO RECIPIENTS (Category, Company) VALUES (?, ?)"), {category, company}))
        return -1;
    return scalar(QStringLiteral("SELECT MAX(Code) FROM RECIPIENTS")).toInt();
}

// A transaction that uses the product (a line) and the recipient (its addressee).
inline bool addTransaction(int product, int recipient)
{
    if (!exec(QStringLiteral("INSERT INTO TRANSACTIONS (TrxNumber, TrxType, TrxRecipient) VALUES (1, 1, ?)"),
              {recipient > 0 ? QVariant(recipient) : QVariant(QMetaType(QMetaType::Int))}))
        return false;
    const int id = scalar(QStringLiteral("SELECT MAX(TrxID) FROM TRANSACTIONS")).toInt();
    return product <= 0 || exec(QStringLiteral("INSERT INTO TRXITEMS (TrxID, Code) VALUES (?, ?)"), {id, product});
}

inline QString categoryOf(const QString &table, int code)
{
    return scalar(QStringLiteral("SELECT Category FROM %1 WHERE Code = ?").arg(table), {code}).toString();
}

inline int countOf(const QString &sql, const QVariantList &values = {})
{
    return scalar(sql, values).toInt();
}

// The start-up completion in its fixed order, then shown and active.
inline std::unique_ptr<frmExplorer> startExplorer(Session &session)
{
    auto w = std::make_unique<frmExplorer>(session);
    w->LoadSideBarButtons();
    w->AttachImageLists();
    w->BuildCategoryTree();
    w->InitializeCombo();
    w->SetUpMenus();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    QApplication::setActiveWindow(w.get());
    QCoreApplication::processEvents();
    return w;
}

inline QTreeWidget *tree(frmExplorer &w)
{
    return w.findChild<QTreeWidget *>(QStringLiteral("trvExplorer"));
}
inline ItemListView *list(frmExplorer &w)
{
    return w.findChild<ItemListView *>(QStringLiteral("lsvExplorer"));
}
inline QComboBox *combo(frmExplorer &w)
{
    return w.findChild<QComboBox *>(QStringLiteral("cmbExplorer"));
}
inline QAction *action(frmExplorer &w, const char *name)
{
    return w.findChild<QAction *>(QString::fromLatin1(name));
}
inline QAction *popupEntry(frmExplorer &w, int index)
{
    return w.popupMenu()->actions().at(index);
}
inline QItemSelectionModel *selection(frmExplorer &w)
{
    return list(w)->selectionModel();
}
inline QAbstractItemView *activeView(frmExplorer &w)
{
    return list(w)->activeView();
}

inline void clickNode(frmExplorer &w, const QString &key, Qt::MouseButton button = Qt::LeftButton)
{
    QTreeWidget *t = tree(w);
    QTreeWidgetItem *n = w.node(key);
    QVERIFY2(n, qPrintable(key));
    if (n->parent())
        n->parent()->setExpanded(true);
    t->scrollToItem(n);
    QTest::mouseClick(t->viewport(), button, {}, t->visualItemRect(n).center());
}

inline QPoint itemCentre(frmExplorer &w, int row)
{
    return activeView(w)->visualRect(w.itemModel()->index(row, 0)).center();
}

inline void clickItem(frmExplorer &w, int row, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(activeView(w)->viewport(), Qt::LeftButton, modifiers, itemCentre(w, row));
}

// A press and release, then the second press as a double click: what the
// system sends for a double click.
inline void doubleClickItem(frmExplorer &w, int row)
{
    clickItem(w, row);
    QTest::mouseDClick(activeView(w)->viewport(), Qt::LeftButton, {}, itemCentre(w, row));
    QTest::mouseRelease(activeView(w)->viewport(), Qt::LeftButton, {}, itemCentre(w, row));
}

// Selects exactly these rows, in the way a user's clicks would.
inline void selectRows(frmExplorer &w, const QList<int> &rows)
{
    for (int i = 0; i < rows.size(); ++i)
        clickItem(w, rows.at(i), i == 0 ? Qt::KeyboardModifiers() : Qt::ControlModifier);
}

inline QStringList column(const ItemListModel *m, int c)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out.append(m->text(r, c));
    return out;
}

inline QStringList visibleEntries(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions()) {
        if (a->isVisible() && !a->isSeparator())
            out.append(a->text());
    }
    return out;
}

inline QStringList enabledEntries(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions()) {
        if (a->isVisible() && !a->isSeparator() && a->isEnabled())
            out.append(a->text());
    }
    return out;
}

// Answers the next menu that pops up: records what it offered, then clicks
// the entry with this caption (or closes the menu when there is none).
class MenuResponder : public QObject
{
public:
    explicit MenuResponder(const QString &choose = QString()) : m_choose(choose)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(10);
    }
    int shown() const { return m_shown; }
    const QStringList &offered() const { return m_offered; }
    const QStringList &enabled() const { return m_enabled; }

private:
    void poll()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        ++m_shown;
        m_offered = visibleEntries(menu);
        m_enabled = enabledEntries(menu);
        for (QAction *a : menu->actions()) {
            if (!m_choose.isEmpty() && a->text() == m_choose && a->isVisible() && a->isEnabled()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        }
        menu->close();
    }

    QString m_choose;
    QTimer m_timer;
    int m_shown = 0;
    QStringList m_offered;
    QStringList m_enabled;
};

} // namespace mercanta::test
