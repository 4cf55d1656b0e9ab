// The transaction window's recipient box: read once per window and kind of
// addressee, again only after a recipient change is announced.

#include "data/dataevents.h"
#include "data/datasource.h"
#include "support/modalresponder.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "transactions/trxtypes.h"
#include "transactions/ui/frmtransactions.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

using namespace mercanta;
using namespace mercanta::test;

namespace {

const QString Company = QStringLiteral("Tamber Distribution");

QStringList listed(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class tst_RecipientList : public QObject
{
    Q_OBJECT

    Session m_session;

    // Stored as another program would store it: nothing is announced.
    static bool storeQuietly(const QString &category, const QString &company)
    {
        return exec("INSERT INTO RECIPIENTS (Category, Company) VALUES (?, ?)", {category, company});
    }

private slots:
    void init()
    {
        TestEnv::resetSettings();
        m_session.programDir = TestEnv::newProgramDir();
        m_session.companyName = Company;
        QCOMPARE(DataSource::openMain(m_session.programDir).status, DataSource::Status::Ok);
        QVERIFY(exec("INSERT INTO SYSTEMINFO (ID, CompanyName, TaxRate, TaxName) VALUES (1, ?, 14, 'GST')", {Company}));
        QVERIFY(storeQuietly("CA", "Abbot Stores"));
        QVERIFY(storeQuietly("SA", "Supply Centre"));
    }
    void cleanup() { DataSource::closeAll(); }

    void readOncePerWindowAndAgainWhenAnnounced()
    {
        ModalResponder responder;
        frmTransactions w(m_session, nullptr);
        w.show(); // shown already: each document opens in place
        auto *box = w.findChild<QComboBox *>(QStringLiteral("cmbRecipient"));
        w.OpenTransaction(TrxType::Invoice, 0);
        QCOMPARE(listed(box), QStringList{"Abbot Stores"});

        // Opening another document reads nothing again.
        QVERIFY(storeQuietly("CB", "Abel Traders"));
        w.OpenTransaction(TrxType::CreditNote, 0);
        QCOMPARE(listed(box), QStringList{"Abbot Stores"});
        // Another kind of addressee is read for itself.
        w.OpenTransaction(TrxType::PurchaseOrder, 0);
        QCOMPARE(listed(box), QStringList{"Supply Centre"});
        w.OpenTransaction(TrxType::Invoice, 0);
        QCOMPARE(listed(box), (QStringList{"Abbot Stores", "Abel Traders"}));

        // A change of another table leaves the list; a recipient change renews it.
        QVERIFY(storeQuietly("CA", "Acorn Ltd"));
        m_session.events.announce({{"PRODUCTS", DataChange::Kind::Updated, {1}}});
        w.OpenTransaction(TrxType::Invoice, 0);
        QCOMPARE(listed(box), (QStringList{"Abbot Stores", "Abel Traders"}));
        m_session.events.announce({{"RECIPIENTS", DataChange::Kind::Inserted, {4}}});
        w.OpenTransaction(TrxType::Invoice, 0);
        QCOMPARE(listed(box), (QStringList{"Abbot Stores", "Abel Traders", "Acorn Ltd"}));
        QCOMPARE(responder.texts(), QStringList());
        w.hide();
    }
};

MERCANTA_TEST_MAIN(tst_RecipientList)
#include "tst_recipientlist.moc"
