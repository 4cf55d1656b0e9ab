#include "reports/ui/printprogress.h"
#include "support/testenv.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QWidget>

using namespace mercanta;

// The progress window of a report being printed or saved: Cancel stops a
// file at any page and paper only before its first page is drawn; after
// that, nothing the user does takes the window away while pages still go out.
class tst_PrintProgress : public QObject
{
    Q_OBJECT

    static PrintProgressDialog *dialogOf(QWidget &parent)
    {
        auto *d = parent.findChild<PrintProgressDialog *>(QStringLiteral("PrintProgress"));
        if (d)
            d->show();
        return d;
    }

private slots:
    void dismissing_data()
    {
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("whileCounting");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stops");
        for (const QString &how : {QStringLiteral("Escape"), QStringLiteral("close")}) {
            QTest::addRow("file, counting, %s", qPrintable(how)) << true << true << how << true;
            QTest::addRow("file, drawing, %s", qPrintable(how)) << true << false << how << true;
            QTest::addRow("printer, counting, %s", qPrintable(how)) << false << true << how << true;
            QTest::addRow("printer, drawing, %s", qPrintable(how)) << false << false << how << false;
        }
    }
    void dismissing()
    {
        QFETCH(bool, toFile);
        QFETCH(bool, whileCounting);
        QFETCH(QString, how);
        QFETCH(bool, stops);
        QWidget parent;
        parent.show();
        PrintProgress progress(&parent, toFile ? PrintProgress::Target::File : PrintProgress::Target::Printer);
        const ReportProgress step = progress.callback();
        QVERIFY(step(3, 0, true));
        if (!whileCounting)
            QVERIFY(step(0, 50, false));
        PrintProgressDialog *dialog = dialogOf(parent);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        if (how == QLatin1String("Escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            QCloseEvent close;
            QApplication::sendEvent(dialog, &close);
        }
        QTest::qWait(80); // past the window's update interval
        const bool more = whileCounting ? step(9, 0, true) : step(1, 50, false);
        QCOMPARE(!more, stops);
        QCOMPARE(progress.wasCancelled(), stops);
        if (!stops) {
            QVERIFY(dialog->isVisible());
            // Every later page too, to the last.
            for (int i = 2; i < 50; ++i)
                QVERIFY(step(i, 50, false));
        }
    }

    // The window shows which page is being written, of how many.
    void tellsThePage()
    {
        QWidget parent;
        PrintProgress progress(&parent, PrintProgress::Target::File);
        const ReportProgress step = progress.callback();
        QVERIFY(step(0, 120, false));
        PrintProgressDialog *dialog = dialogOf(parent);
        QVERIFY(dialog);
        QCOMPARE(dialog->labelText(), QStringLiteral("Writing page 1 of 120..."));
        QCOMPARE(dialog->maximum(), 120);
        QTest::qWait(80);
        QVERIFY(step(41, 120, false));
        QCOMPARE(dialog->labelText(), QStringLiteral("Writing page 42 of 120..."));
        QCOMPARE(dialog->value(), 41);
        QCOMPARE(PrintProgress::drawingText(PrintProgress::Target::Printer, 7, 9),
                 QStringLiteral("Sending page 7 of 9 to the printer..."));
    }
};

MERCANTA_TEST_MAIN(tst_PrintProgress)
#include "tst_printprogress.moc"
