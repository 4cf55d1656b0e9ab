// Every window's named controls, menu entries and actions: one name, one
// object, so that a control found by its name is the one meant.
#include "auxiliary/ui/frmabout.h"
#include "auxiliary/ui/frmsplash.h"
#include "auxiliary/ui/frmtip.h"
#include "editors/ui/frmclients.h"
#include "editors/ui/frmoptions.h"
#include "editors/ui/frmproducts.h"
#include "help/ui/frmhelp.h"
#include "reports/ui/frminventory.h"
#include "support/explorerharness.h"
#include "transactions/ui/frmtransactions.h"
#include "wizards/ui/frmsearchwizard.h"
#include "wizards/ui/frmstatswizard.h"
#include "wizards/ui/frmtrxwizard.h"

#include <QHash>
#include <QTest>
#include <functional>
#include <memory>

using namespace mercanta;

namespace {

// The names used more than once below the window, each with its count.
// Qt's own parts ("qt_...") repeat in every scroll area and are left out.
QStringList repeatedNames(const QWidget &window)
{
    // The hash counts every non-empty name that does not start with "qt_". Its iteration order is
    // not fixed, so the result is sorted below to give the same failure text on each run.
    QHash<QString, int> seen;
    // findChildren searches the whole tree below the window, not just direct children, and does
    // not return the window itself.
    for (const QObject *o : window.findChildren<QObject *>()) {
        const QString name = o->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            ++seen[name];
    }
    QStringList repeated;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (it.value() > 1)
            repeated << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
    }
    repeated.sort();
    return repeated;
}

} // namespace

class tst_ObjectNames : public QObject
{
    Q_OBJECT
    Session m_session;

private slots:
    void init() { QVERIFY(test::openSandboxSession(m_session)); }
    void cleanup() { DataSource::closeAll(); }

    void namesAreUniqueInEachWindow_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *w : {"frmExplorer", "frmProducts", "frmClients", "frmOptions", "frmTransactions",
                              "frmTRXWizard", "frmSearchWizard", "frmStatsWizard", "frmInventory", "frmTip",
                              "frmSplash", "frmAbout", "frmHelp"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void namesAreUniqueInEachWindow()
    {
        QFETCH(QString, window);
        std::unique_ptr<QWidget> w;
        // The help window is reached through a plain pointer and not put into w, so that w never
        // deletes it. The owner lives until the checks are done.
        QWidget helpOwner;
        QWidget *shown = nullptr;
        if (window == "frmExplorer") {
            w = test::startExplorer(m_session);
        } else if (window == "frmProducts") {
            w = std::make_unique<frmProducts>(m_session, nullptr);
        } else if (window == "frmClients") {
            w = std::make_unique<frmClients>(m_session, nullptr);
        } else if (window == "frmOptions") {
            w = std::make_unique<frmOptions>(m_session, nullptr);
        } else if (window == "frmTransactions") {
            auto t = std::make_unique<frmTransactions>(m_session, nullptr);
            // A transaction is opened so that the names are counted with one loaded. Showing the
            // window first makes the load happen at once in this window.
            t->show();
            t->OpenTransaction(1, 0); // shown already: loads in place
            w = std::move(t);
        } else if (window == "frmTRXWizard") {
            w = std::make_unique<frmTRXWizard>(m_session, nullptr);
        } else if (window == "frmSearchWizard") {
            w = std::make_unique<frmSearchWizard>(m_session, nullptr);
        } else if (window == "frmStatsWizard") {
            w = std::make_unique<frmStatsWizard>(m_session, nullptr);
        } else if (window == "frmInventory") {
            w = std::make_unique<frmInventory>(m_session, nullptr);
        } else if (window == "frmTip") {
            w = std::make_unique<frmTip>(m_session.programDir, nullptr);
        } else if (window == "frmSplash") {
            w = std::make_unique<frmSplash>();
        } else if (window == "frmAbout") {
            w = std::make_unique<frmAbout>(nullptr);
        } else if (window == "frmHelp") {
            shown = frmHelp::showContents(&helpOwner, test::TestEnv::buildAppDir());
        }
        if (w)
            shown = w.get();
        // A name from the data table that matches no branch above leaves the pointer null and
        // fails here.
        QVERIFY(shown);
        // A window without any children would have no repeated names either and would pass the
        // last check without having tested anything.
        QVERIFY(!shown->findChildren<QObject *>().isEmpty());
        // Comparing the joined list with an empty string puts the offending names into the failure
        // message, for example "cmdOK (2)" for a name used twice.
        QCOMPARE(repeatedNames(*shown).join(", "), QString());
    }
};

MERCANTA_TEST_MAIN(tst_ObjectNames)
#include "tst_objectnames.moc"
