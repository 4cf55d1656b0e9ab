#include "common/session.h"
#include "data/datasource.h"
#include "data/datasql.h"
#include "data/editablerecord.h"
#include "editors/optionsrecord.h"
#include "editors/productrecord.h"
#include "editors/recipientrecord.h"
#include "editors/ui/frmclients.h"
#include "editors/ui/frmproducts.h"
#include "support/modalresponder.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"
#include "support/whenshown.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;
using mercanta::test::whenShown;

namespace {

QLineEdit *edit(QWidget *sheet, const QString &column)
{
    return sheet->findChild<QLineEdit *>(QStringLiteral("txt") + column);
}

void click(QWidget *sheet, const char *name)
{
    sheet->findChild<QPushButton *>(QString::fromLatin1(name))->click();
}

void chooseCategory(QWidget *sheet, const QString &description)
{
    auto *box = sheet->findChild<QComboBox *>(QStringLiteral("cmbCategory"));
    box->setCurrentIndex(box->findText(description));
}

// How a write comes to fail on the disk while the program runs.
enum class WriteBlock {
    Immutable, // the database file and its log made immutable (needs the super-user)
    SizeLimit, // the process may not write any byte into a file, as on a full disk
};

// The database file and its write-ahead log made immutable and back, as a
// lost mount or a backup tool's lock would leave them.
bool setImmutable(const QString &path, bool on)
{
    return QProcess::execute(QStringLiteral("chattr"),
                             {on ? QStringLiteral("+i") : QStringLiteral("-i"), path, path + QStringLiteral("-wal")})
           == 0;
}

// A file size limit of 0: every write into a file fails, for any user, while
// the files stay as they are. The signal the limit raises is ignored, so the
// write just fails.
bool setNoFileWrites(bool on)
{
    static rlimit before{};
    static bool set = false;
    if (on == set)
        return true;
    if (on) {
        std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &before) != 0)
            return false;
        rlimit none = before;
        none.rlim_cur = 0;
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0)
            return false;
    } else if (::setrlimit(RLIMIT_FSIZE, &before) != 0) {
        return false;
    }
    set = on;
    return true;
}

bool blockWrites(WriteBlock how, const QString &path, bool on)
{
    return how == WriteBlock::Immutable ? setImmutable(path, on) : setNoFileWrites(on);
}

} // namespace

class tst_WriteFailures : public QObject
{
    Q_OBJECT
    QString m_dir;
    Session m_session;
    int m_announced = 0;

    QSqlDatabase db() const { return m_session.db(); }
    QString path() const { return DataSource::databasePath(m_dir); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        connect(&m_session.events, &DataEvents::changed, this, [this] { ++m_announced; });
    }

    void init()
    {
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        m_session.programDir = m_dir;
        m_announced = 0;
        QVERIFY(exec(db(), "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (1, 'AA', 'Soap')"));
        QVERIFY(exec(db(), "INSERT INTO PRODUCTS (Code, Category, Description) VALUES (2, 'AA', 'Polish')"));
    }

    void cleanup()
    {
        setNoFileWrites(false);
        setImmutable(path(), false);
        DataSource::closeAll();
    }

    // A write that fails on the disk is reported; once the disk takes
    // writes again, the next OK in the same sheet stores the row once and
    // says nothing, and later saves behave normally.
    void afterAFailedWriteEverySaveTellsTheTruth_data()
    {
        QTest::addColumn<WriteBlock>("how");
        QTest::newRow("immutable files") << WriteBlock::Immutable;
        QTest::newRow("no file writes") << WriteBlock::SizeLimit;
    }
    void afterAFailedWriteEverySaveTellsTheTruth()
    {
        QFETCH(WriteBlock, how);
        if (TestEnv::isServer())
            QSKIP("the server's files are not the program's to block");
        if (!blockWrites(how, path(), true))
            QSKIP("making files immutable needs chattr and root");

        ModalResponder responder;
        whenShown<frmProducts>([&](frmProducts *s) {
            edit(s, "Description")->setText("Soap bar");
            click(s, "cmdOK");
            QVERIFY(s->isVisible());
            click(s, "cmdCancel");
        });
        {
            frmProducts sheet(m_session, nullptr);
            sheet.ShowProduct("1");
        }
        QCOMPARE(responder.count(), 1);
        QVERIFY2(responder.texts().value(0).startsWith("The changes were not stored."), qPrintable(responder.texts().value(0)));
        QVERIFY2(responder.texts().value(0).contains("I/O error"), qPrintable(responder.texts().value(0)));

        bool closedAfterRetry = false;
        whenShown<frmClients>([&](frmClients *s) {
            chooseCategory(s, "Retail Customers");
            edit(s, "Company")->setText("Fresh Client");
            edit(s, "Contact")->setText("Pat");
            click(s, "cmdOK");
            QVERIFY(s->isVisible()); // refused: the sheet stays with what was typed
            QCOMPARE(edit(s, "Company")->text(), QStringLiteral("Fresh Client"));
            QVERIFY(blockWrites(how, path(), false));
            click(s, "cmdOK");
            closedAfterRetry = !s->isVisible();
        });
        {
            frmClients sheet(m_session, nullptr);
            sheet.NewClient(QString(), QString());
        }
        QCOMPARE(responder.count(), 2); // the refusal only, no report after the stored retry
        QVERIFY2(responder.texts().value(1).startsWith("The changes were not stored."), qPrintable(responder.texts().value(1)));
        QVERIFY(closedAfterRetry);
        QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM RECIPIENTS WHERE Company = 'Fresh Client'").toInt(), 1);
        QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 1").toString(), QStringLiteral("Soap"));
        QCOMPARE(m_announced, 1);

        // Later saves: a new product is stored once, without a false refusal.
        whenShown<frmProducts>([&](frmProducts *s) {
            chooseCategory(s, "Personal Care");
            edit(s, "Code")->setText("77");
            edit(s, "Description")->setText("Lotion");
            click(s, "cmdOK");
        });
        {
            frmProducts sheet(m_session, nullptr);
            sheet.NewProduct(QString());
        }
        QCOMPARE(responder.count(), 2);
        QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM PRODUCTS WHERE Code = 77").toInt(), 1);
        QCOMPARE(m_announced, 2);
        // Stored for good: a fresh connection reads both rows.
        DataSource::closeAll();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM RECIPIENTS").toInt(), 1);
        QCOMPARE(scalar(db(), "SELECT COUNT(*) FROM PRODUCTS").toInt(), 3);
    }

    // Whatever record is saved while another connection holds the write
    // lock: the save says busy, stores nothing and keeps what it was given,
    // and the same save goes through once the lock is gone.
    void everyRecordSaysBusyAndKeepsItsEntries_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("product") << "product";
        QTest::newRow("new recipient") << "new recipient";
        QTest::newRow("options") << "options";
    }
    void everyRecordSaysBusyAndKeepsItsEntries()
    {
        QFETCH(QString, record);
        const QString company = QStringLiteral("Tamber Distribution");
        const QString personalCare = scalar(db(), "SELECT DESCRIPTION FROM CATEGORIES WHERE ID = 'AA'").toString();
        ProductRecord product(db());
        RecipientRecord recipient(db());
        OptionsRecord options(db(), company);
        product.announceTo(&m_session.events);
        recipient.announceTo(&m_session.events);
        options.announceTo(&m_session.events);
        FieldTexts texts;
        CompanyDetails details;
        if (record == "product") {
            QVERIFY(product.load("1"));
            texts = product.texts();
            texts.insert("Description", "Soap bar");
        } else if (record == "new recipient") {
            recipient.startNew();
            texts.insert("Company", "Fresh Client");
            texts.insert("Contact", "Pat");
        } else {
            QCOMPARE(options.open(), OptionsRecord::Opened::Created);
            details = options.details();
            details.phone = "011 555 0101";
        }
        const int before = m_announced;
        const QString stored = record == "product" ? "SELECT COUNT(*) FROM PRODUCTS WHERE Description = 'Soap bar'"
                               : record == "options" ? "SELECT COUNT(*) FROM SYSTEMINFO WHERE Phone = '011 555 0101'"
                                                     : "SELECT COUNT(*) FROM RECIPIENTS WHERE Company = 'Fresh Client'";
        auto save = [&]() -> QString { // the message; empty when stored
            if (record == "options") {
                const OptionsRecord::SaveResult r = options.save(details);
                return r == OptionsRecord::SaveResult::Saved ? QString()
                                                              : OptionsRecord::saveFailedMessage(r, options.errorText());
            }
            SheetRecord &sheet = record == "product" ? static_cast<SheetRecord &>(product) : recipient;
            const SheetOutcome out = sheet.save(texts, record == "product" ? personalCare : QStringLiteral("Retail Customers"));
            if (!out.saved() && out.kind != SheetOutcome::Kind::Busy)
                return QStringLiteral("not a busy refusal: ") + out.message;
            return out.message;
        };

        QSqlError error;
        QSqlDatabase holder = DataSource::openPrivateConnection(m_dir, &error);
        QVERIFY2(holder.isOpen(), qPrintable(error.text()));
        for (const QString &statement : datasql::beginWrite())
            QVERIFY(exec(holder, statement));
        QCOMPARE(save(), EditableRecord::busyMessage());
        QVERIFY(exec(holder, "ROLLBACK"));
        QCOMPARE(scalar(db(), stored).toInt(), 0);
        QCOMPARE(m_announced, before);
        if (record == "new recipient")
            QVERIFY(recipient.isNew()); // still to be stored, with no number of its own yet
        QCOMPARE(save(), QString());
        QCOMPARE(scalar(db(), stored).toInt(), 1);
        QCOMPARE(m_announced, before + 1);
    }

    // Another program holds the write lock for some seconds while a product
    // sheet is open: Apply waits a few seconds at most, says the database is
    // busy and keeps what was typed; once the lock is gone, Apply stores it
    // and the other program's change to another row stays.
    void anOutsideWriteLockIsReportedBusy()
    {
        const bool server = TestEnv::isServer();
        const QString shell = QStandardPaths::findExecutable(server ? QStringLiteral("psql") : QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            QSKIP("the database's shell is not installed");
        QProcess outside;
        outside.setProgram(shell);
        if (server)
            outside.setArguments({QStringLiteral("-q"), QStringLiteral("-h"), TestEnv::serverSocketDir(),
                                  QStringLiteral("-U"), QStringLiteral("mercanta"), QStringLiteral("-d"),
                                  TestEnv::serverDatabase(m_dir)});
        else
            outside.setArguments({path()});
        outside.start();
        QVERIFY(outside.waitForStarted());
        // The shell says through a file of its own when it holds the lock.
        const QString locked = m_dir + QStringLiteral("/locked");
        QByteArray begin;
        for (const QString &statement : datasql::beginWrite())
            begin += statement.toUtf8() + ";\n";
        const QByteArray run = server ? "\\! " : ".shell ";
        outside.write(begin
                      + "UPDATE PRODUCTS SET Description = 'outside' WHERE Code = 2;\n"
                      + run + "touch '" + QFile::encodeName(locked) + "'\n"
                      + run + "sleep 8\n"
                        "COMMIT;\n"
                      + (server ? "\\q\n" : ".quit\n"));
        outside.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(locked), 10000);

        ModalResponder responder;
        qint64 waited = -1;
        bool keptAndStored = false;
        whenShown<frmProducts>([&](frmProducts *s) {
            edit(s, "Description")->setText("Soap bar");
            QElapsedTimer clock;
            clock.start();
            click(s, "cmdApply");
            waited = clock.elapsed();
            QVERIFY(s->isVisible());
            QCOMPARE(edit(s, "Description")->text(), QStringLiteral("Soap bar"));
            QVERIFY(s->findChild<QPushButton *>("cmdApply")->isEnabled()); // still to be stored
            QVERIFY(outside.state() == QProcess::Running); // the lock was still held
            QVERIFY(outside.waitForFinished(20000));
            QCOMPARE(outside.exitCode(), 0);
            click(s, "cmdApply");
            keptAndStored = !s->findChild<QPushButton *>("cmdApply")->isEnabled();
            click(s, "cmdOK");
        });
        {
            frmProducts sheet(m_session, nullptr);
            sheet.ShowProduct("1");
        }
        QVERIFY2(waited >= 0 && waited < 30000, qPrintable(QString::number(waited)));
        QCOMPARE(responder.texts(), QStringList{EditableRecord::busyMessage()});
        QVERIFY(keptAndStored);
        QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 1").toString(), QStringLiteral("Soap bar"));
        QCOMPARE(scalar(db(), "SELECT Description FROM PRODUCTS WHERE Code = 2").toString(), QStringLiteral("outside"));
        QCOMPARE(m_announced, 1);
    }
};

MERCANTA_TEST_MAIN(tst_WriteFailures)

#include "tst_writefailures.moc"
