/*
 * Checks how a header and rows become tab separated text: fields joined by tabs, a line feed after
 * each line, and quotes around fields that would otherwise break the grid. Single fields are tried
 * through data rows, whole tables directly.
 */
#include "explorer/clipboardtext.h"

#include "support/testenv.h"

#include <QApplication>
#include <QTest>

using namespace mercanta;

class TestClipboardText : public QObject
{
    Q_OBJECT
private slots:
    void fields_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << QStringList{"101", "Soap", "10.00"} << "101\tSoap\t10.00";
        QTest::newRow("empty fields kept") << QStringList{"", "x", ""} << "\tx\t";
        QTest::newRow("tab quoted") << QStringList{"a\tb"} << "\"a\tb\"";
        QTest::newRow("line break quoted") << QStringList{"one\ntwo", "z"} << "\"one\ntwo\"\tz";
        QTest::newRow("carriage return quoted") << QStringList{"one\rtwo"} << "\"one\rtwo\"";
        // The two inner quotes are doubled and the field is wrapped in a pair, so the text ends in
        // three quotes.
        QTest::newRow("quotes doubled") << QStringList{"The \"Best\""} << "\"The \"\"Best\"\"\"";
        QTest::newRow("apostrophe as it is") << QStringList{"O'Neil"} << "O'Neil";
    }
    void fields()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, line);
        // The one-cell header adds a fixed first line, leaving the row as the part that varies.
        QCOMPARE(tabSeparatedText({"H"}, {row}), QStringLiteral("H\n") + line + QLatin1Char('\n'));
    }
    void headerAndRowsInOrder()
    {
        QCOMPARE(tabSeparatedText({"Code", "Description"}, {{"2", "b"}, {"1", "a"}}),
                 QStringLiteral("Code\tDescription\n2\tb\n1\ta\n"));
        // No rows still gives the header line, and header cells are quoted by the same rule as
        // values.
        QCOMPARE(tabSeparatedText({"Code", "Company \"Name\""}, {}), QStringLiteral("Code\t\"Company \"\"Name\"\"\"\n"));
    }
};

MERCANTA_TEST_MAIN(TestClipboardText)
#include "tst_clipboardtext.moc"
