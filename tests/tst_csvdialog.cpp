// The import window: it previews at once, the user's choice for a column
// changes the preview and is remembered, and Import writes what it showed.
#include "common/session.h"
#include "csv/ui/csvimportdialog.h"
#include "data/datasource.h"
#include "support/modalresponder.h"
#include "support/sqlhelpers.h"
#include "support/testenv.h"

#include <QProcess>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace mercanta;
using mercanta::test::ModalResponder;
using mercanta::test::TestEnv;
using mercanta::test::exec;
using mercanta::test::scalar;

// init() gives each test new settings, a new folder and two products, so a column choice
// remembered in one test cannot decide the preview in another. m_session is the exception and
// lives through them all.
class tst_CsvDialog : public QObject
{
    Q_OBJECT

    Session m_session;
    QString m_dir;

    // Each call uses the same name and truncates, so a second call within a test replaces the
    // content behind a path the test already holds.
    QString writeFile(const QByteArray &content)
    {
        const QString name = m_dir + QStringLiteral("/import.csv");
        QFile f(name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return name;
    }

private slots:
    void init()
    {
        TestEnv::resetSettings();
        m_dir = TestEnv::newProgramDir();
        QCOMPARE(DataSource::openMain(m_dir).status, DataSource::Status::Ok);
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description, DP) VALUES (1, 'AA', 'Soap', 10)"));
        QVERIFY(exec("INSERT INTO PRODUCTS (Code, Category, Description, DP) VALUES (2, 'AA', 'Shampoo', 20)"));
    }
    void cleanup() { DataSource::closeAll(); }

    void previewThenImport()
    {
        // One record for each outcome against the products from init(): code 1 gets a new price,
        // code 2 keeps its 20, and the price of code 3 is not a number.
        const QString file = writeFile("Artikel;Preis\r\n1;12.5\r\n2;20\r\n3;x\r\n");
        {
            // The block ends the first dialog before the prices are read back and a second dialog
            // opens the next file.
            CsvImportDialog d(CsvTarget::Products, m_session, file);
            QVERIFY(d.isReadable());
            // The widgets are found by object name; renaming one in the dialog makes findChild
            // return null here.
            auto *summary = d.findChild<QLabel *>("lblCsvSummary");
            auto *import = d.findChild<QPushButton *>("cmdImport");
            // Neither header names a field: nothing to compare yet.
            QVERIFY2(summary->text().contains("Code"), qPrintable(summary->text()));
            QVERIFY(!import->isEnabled());
            auto *columns = d.findChild<QTableWidget *>("tblCsvColumns");
            // Picks the entry by the field name stored as item data, so the wording shown to the
            // user does not matter. Changing the index makes the dialog compare again at once,
            // which the summary below depends on.
            auto choose = [&](int row, const QString &field) {
                auto *c = qobject_cast<QComboBox *>(columns->cellWidget(row, 1));
                c->setCurrentIndex(c->findData(field));
            };
            choose(0, "Code");
            choose(1, "DP");
            QCOMPARE(summary->text(), QString("New: 0   Changed: 1   Unchanged: 1   Refused: 1"));
            const QAbstractItemModel *preview = d.findChild<QTableView *>("tblCsvPreview")->model();
            // The unchanged record is left out of the preview, so three records give two rows.
            QCOMPARE(preview->rowCount(), 2);
            QCOMPARE(preview->index(0, 0).data().toInt(), 4);
            QCOMPARE(preview->index(0, 1).data().toString(), QString("3"));
            QCOMPARE(preview->index(0, 2).data().toString(), QString("Refused"));
            QCOMPARE(preview->index(1, 2).data().toString(), QString("Changed"));
            QVERIFY(preview->index(1, 3).data().toString().startsWith("DP: 10"));
            QVERIFY(import->isEnabled());
            // Must exist before the click, because the import ends with a modal message that would
            // otherwise wait for a user.
            ModalResponder responder;
            import->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(responder.texts().size(), 1);
            const QString told = responder.texts().constFirst();
            QVERIFY2(told.startsWith("Imported: 0 new, 1 changed.\n\nThe data as it was before is kept in \""),
                     qPrintable(told));
            // The copy taken first holds the price as it was.
            const QString kept = told.section('"', 1, 1);
            // The path is the text between the first two quotation marks of the message.
            QVERIFY2(kept.endsWith("-before-import.mdb") && QFile::exists(kept), qPrintable(kept));
            // The command-line tool reads the copy without touching the program's own connections;
            // the test needs sqlite3 to be installed.
            QProcess sqlite;
            sqlite.start("sqlite3", {kept, "SELECT DP FROM PRODUCTS WHERE Code = 1"});
            QVERIFY(sqlite.waitForFinished());
            QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), QString("10"));
            // An informing message: no icon, the program's title.
            QCOMPARE(responder.icons(), QList<QMessageBox::Icon>{QMessageBox::NoIcon});
            QCOMPARE(responder.titles(), QStringList{"Mercanta"});
        }
        // The amount is compared with four decimals, so 12.5 reads as "12.5000".
        QCOMPARE(test::amountOf("SELECT DP FROM PRODUCTS WHERE Code = 1"), QString("12.5000"));
        QCOMPARE(test::amountOf("SELECT DP FROM PRODUCTS WHERE Code = 2"), QString("20.0000"));

        // The next file with the same headers finds its columns by itself.
        writeFile("Artikel;Preis\r\n2;21\r\n");
        // The variable file still names the path just rewritten. Code 2 goes from 20 to 21; code 1
        // is missing from the file and is not counted at all.
        CsvImportDialog again(CsvTarget::Products, m_session, file);
        QCOMPARE(again.findChild<QLabel *>("lblCsvSummary")->text(),
                 QString("New: 0   Changed: 1   Unchanged: 0   Refused: 0"));
    }

    void cancelWritesNothing()
    {
        const QString file = writeFile("Code,DP\n1,99\n");
        CsvImportDialog d(CsvTarget::Products, m_session, file);
        // Both headers are field names, so Import is enabled without a choice by the user and a
        // change is really pending when the dialog is rejected.
        QVERIFY(d.findChild<QPushButton *>("cmdImport")->isEnabled());
        d.reject();
        QCOMPARE(test::amountOf("SELECT DP FROM PRODUCTS WHERE Code = 1"), QString("10.0000"));
    }

    void unreadableFile()
    {
        // The quotation mark before the 1 has no partner, so the field runs on to the end of the
        // file.
        CsvImportDialog d(CsvTarget::Products, m_session, writeFile("Code,DP\n\"1,2\n"));
        QVERIFY(!d.isReadable());
        QVERIFY(d.readError().contains("not closed"));
    }
};

MERCANTA_TEST_MAIN(tst_CsvDialog)
#include "tst_csvdialog.moc"
