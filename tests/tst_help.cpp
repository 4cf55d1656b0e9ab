/*
 * Tests the help system from the bottom up: the delivered book and its pages, search, the two item
 * models, and finally the help window with its message boxes. The delivered book is loaded once
 * into m_book, which the later tests only read. Tests that need a damaged, small or missing book
 * write one into a fresh program directory and load it from there. Message boxes are modal and
 * would block a test, so boxesDuring() answers them from a timer while the call under test is
 * still running.
 */
#include "common/companyname.h"
#include "help/helpbook.h"
#include "help/helpmodels.h"
#include "help/ui/frmhelp.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>

using namespace mercanta;
using mercanta::test::TestEnv;

namespace {

// The path is joined at compile time, so the macro has to be a string literal. It points into the
// source tree, not at the copy made by the build.
QString deliveredBook()
{
    return QStringLiteral(MERCANTA_SOURCE_DIR "/resources/Help");
}

// Gives an empty string for a file that cannot be opened as well as for an empty one, so a test
// that depends on the content has to check for that itself.
QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void write(const QString &path, const QString &text)
{
    // Opening a file for writing does not create its folder, so the folders on the path are made
    // first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // QVERIFY leaves just this helper: the failure is recorded, but the calling test runs on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// A program directory holding a copy of the delivered book.
QString programDirWithBook()
{
    const QString dir = TestEnv::newProgramDir(false);
    QDir().mkpath(dir + "/Help");
    // Plain files are enough. The book is a flat folder, and pagesArePlainAndLinked() refuses any
    // link containing a slash.
    for (const QString &name : QDir(deliveredBook()).entryList(QDir::Files))
        QFile::copy(deliveredBook() + "/" + name, dir + "/Help/" + name);
    return dir;
}

// What one message box showed; the box is answered with its first button.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Watches for message boxes while the given call runs.
QList<SeenBox> boxesDuring(const std::function<void()> &call)
{
    QList<SeenBox> seen;
    // Boxes already clicked. A QPointer turns null when its box is destroyed, so a later box that
    // happens to get the same address is not taken for an answered one.
    QList<QPointer<QMessageBox>> answered;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Runs inside the event loop of the open modal box, while call() is still waiting for the
        // answer.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // A clicked box may still be the active one at the next tick; without this check it would
        // be recorded twice.
        for (const auto &p : answered) {
            if (p == box)
                return;
        }
        answered.append(box);
        // The contents are copied before the click, because the click closes the box and lets the
        // waiting call go on to discard it.
        SeenBox s{box->windowTitle(), box->text(), box->icon(), {}};
        // Drops the access-key marks, so a caption of "&OK" is recorded as "OK".
        for (QAbstractButton *b : box->buttons())
            s.buttons << b->text().remove(QLatin1Char('&'));
        seen.append(s);
        box->buttons().value(0)->click();
    });
    // The timer has to run before the call, which does not return until its box is answered. It
    // keeps repeating, so several boxes in a row are answered as well.
    timer.start(10);
    call();
    return seen;
}

} // namespace

class tst_Help : public QObject
{
    Q_OBJECT
    HelpBook m_book;

private slots:
    // Runs once before the other tests and their data functions. If loading fails here, QtTest
    // does not run the tests that depend on m_book.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_book.load(deliveredBook(), &error), qPrintable(error));
    }

    void deliveredBookIsComplete()
    {
        QCOMPARE(m_book.title(), QStringLiteral("Mercanta Help"));
        // A lower limit, so topics can be added without touching this test.
        QVERIFY(m_book.topics().size() >= 20);
        QStringList pages;
        for (const HelpBook::Topic &t : m_book.topics()) {
            QVERIFY2(t.pageExists, qPrintable(t.page));
            QVERIFY2(!t.keywords.isEmpty(), qPrintable(t.id));
            pages << t.page;
        }
        // Every page of the folder is reachable from the contents.
        const QStringList files = QDir(deliveredBook()).entryList({"*.html", "*.htm"}, QDir::Files);
        for (const QString &f : files)
            QVERIFY2(pages.contains(f), qPrintable(f + " is in no topic"));
        // The topics windows ask for on F1 are all there.
        for (const char *id : {HelpTopic::GettingStarted, HelpTopic::Explorer, HelpTopic::InfoPane,
                               HelpTopic::ProductSheet, HelpTopic::RecipientSheet, HelpTopic::Options, HelpTopic::ServerSeat,
                               HelpTopic::TipOfTheDay, HelpTopic::About, HelpTopic::Keyboard, HelpTopic::UsingHelp,
                               HelpTopic::Transactions, HelpTopic::SalesChart, HelpTopic::CreditNotes,
                               HelpTopic::Inventory, HelpTopic::AvailableStock, HelpTopic::Reorder})
            QVERIFY2(m_book.indexOf(QString::fromLatin1(id)) >= 0, id);
        // The build lays the same book out in the program directory.
        QCOMPARE(QDir(TestEnv::buildAppDir() + "/Help").entryList(QDir::Files),
                 QDir(deliveredBook()).entryList(QDir::Files));
        // The file lists above compare names, not contents. This asks the book class itself
        // whether the program directory counts as having a book.
        QVERIFY(HelpBook::isInstalled(TestEnv::buildAppDir()));
    }

    void pagesArePlainAndLinked_data()
    {
        // One row per topic, tagged with its page name. The column carries the index into
        // m_book.topics(), so the book has to be loaded before the rows are made.
        QTest::addColumn<int>("topic");
        for (int i = 0; i < m_book.topics().size(); ++i)
            QTest::newRow(qPrintable(m_book.topics()[i].page)) << i;
    }
    void pagesArePlainAndLinked()
    {
        QFETCH(int, topic);
        const HelpBook::Topic &t = m_book.topics()[topic];
        const QString html = readAll(m_book.pagePath(topic));
        QVERIFY(!html.isEmpty());
        // The title is compared in its escaped form: an "&" in the contents file has to stand as
        // "&amp;" in the page.
        QVERIFY(html.contains("<title>" + t.title.toHtmlEscaped() + "</title>"));
        QVERIFY(html.contains("<h1>" + t.title.toHtmlEscaped() + "</h1>"));
        QVERIFY(html.contains(R"(<link rel="stylesheet" type="text/css" href="help.css">)"));
        QVERIFY(!html.contains("<script", Qt::CaseInsensitive));
        // Looks for event attributes such as " onclick=". Ordinary text of the same shape, for
        // example " once =", would match too.
        QVERIFY(!html.contains(QRegularExpression(R"(\son\w+\s*=)", QRegularExpression::CaseInsensitiveOption)));
        // The stylesheet link does not trip this check, since "stylesheet" has an "s" after
        // "style", not an equals sign.
        QVERIFY(!html.contains("style=", Qt::CaseInsensitive));
        // Links lead only to pages of the book.
        static const QRegularExpression href("(?:href|src)\\s*=\\s*\"([^\"]*)\"");
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            QVERIFY2(!target.contains(':') && !target.startsWith("//") && !target.contains('/'),
                     qPrintable(target));
            // Cuts off the anchor: "a.html#x" is checked as "a.html". A bare "#x" leaves an empty
            // name and fails, so even a link within one page has to name its file.
            const QString file = target.section('#', 0, 0);
            QVERIFY2(!file.isEmpty() && QFile::exists(m_book.folder() + "/" + file), qPrintable(target));
        }
        // The menu and button captions are written without their access-key marks.
        QVERIFY(!html.contains(QRegularExpression(R"(<b>[^<]*&amp;[A-Za-z])")));
    }

    void searchFindsTopics_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first"); // the best match
        QTest::newRow("keyword") << "Autonumber" << "recipient-sheet";
        QTest::newRow("title word") << "keyboard" << "keyboard";
        QTest::newRow("two words") << "business volume" << "prices-points";
        QTest::newRow("word beginning") << "stat" << "stock-figures";
        QTest::newRow("any case") << "TIPOFDAY" << "tip-of-the-day";
        QTest::newRow("page text only") << "memory stick" << "backup";
        QTest::newRow("keyword phrase") << "sales tax" << "options";
        QTest::newRow("punctuation ignored") << "Ctrl+Tab" << "keyboard";
    }
    void searchFindsTopics()
    {
        QFETCH(QString, text);
        QFETCH(QString, first);
        // The hits are topic indexes with the best match first. A row fixes just that first one,
        // so the others may change as the pages grow.
        const QList<int> hits = m_book.search(text);
        // Has to come before first(), which must not be called on an empty list.
        QVERIFY2(!hits.isEmpty(), qPrintable(text));
        QCOMPARE(m_book.topics()[hits.first()].id, first);
        // Every hit holds every word somewhere.
        for (int hit : hits) {
            const HelpBook::Topic &t = m_book.topics()[hit];
            const QString all = (t.title + ' ' + t.keywords.join(' ') + ' '
                                 + HelpBook::htmlToText(readAll(m_book.pagePath(hit))))
                                    .toCaseFolded();
            // The pattern has a word boundary in front but none behind, so "stat" is found in
            // "statistics" but not in "thermostat". It is case-sensitive and runs on folded text,
            // so it relies on words() returning folded words; the "TIPOFDAY" row exercises this.
            for (const QString &w : HelpBook::words(text))
                QVERIFY2(QRegularExpression("\\b" + QRegularExpression::escape(w)).match(all).hasMatch(),
                         qPrintable(t.id + ": " + w));
        }
    }

    void searchFindsNothingForUnknownWords()
    {
        QVERIFY(m_book.search("").isEmpty());
        QVERIFY(m_book.search("  ,;  ").isEmpty());
        // All words have to be found. The next line shows that "price" alone has hits, so it is
        // the unknown second word that empties the result.
        QVERIFY(m_book.search("price zyxwvut").isEmpty());
        QVERIFY(!m_book.search("price").isEmpty());
        // A word must begin a word of the topic, not sit inside one.
        QVERIFY(m_book.search("ributor").isEmpty());
    }

    void keywordIndex()
    {
        const QStringList k = m_book.keywords();
        QVERIFY(k.contains("Autonumber"));
        QCOMPARE(k.count("tabs"), 1);
        // A strict less-than without regard to case proves two things at once: the list is sorted,
        // and no two keywords differ in case alone.
        for (int i = 1; i < k.size(); ++i)
            QVERIFY2(k[i - 1].compare(k[i], Qt::CaseInsensitive) < 0, qPrintable(k[i]));
    }

    // The first start as the program runs it: the business name is asked
    // before the main window appears, the options dialog comes last.
    void firstStartIsToldInOrder()
    {
        const QString page = readAll(deliveredBook() + "/getting-started.html");
        // The steps are located by this exact heading and the next end of a list, so rewording the
        // heading in the page breaks the test. An unreadable page gives -1 and fails below.
        const qsizetype from = page.indexOf("<h2>The first start</h2>");
        const qsizetype to = page.indexOf("</ol>", from);
        QVERIFY(from >= 0 && to > from);
        QStringList steps;
        // The shortest match stops at the first "</li>", so a list nested inside a step would cut
        // that step short. The option lets a step run over several lines.
        static const QRegularExpression item(QStringLiteral("<li>(.*?)</li>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        for (auto it = item.globalMatch(page.mid(from, to - from)); it.hasNext();)
            steps << HelpBook::htmlToText(it.next().captured(1)).simplified();
        // Gives the number, from 0, of the first step containing the words, or -1 if there is
        // none.
        auto stepOf = [&](const QString &words) {
            for (int i = 0; i < steps.size(); ++i) {
                if (steps[i].contains(words))
                    return i;
            }
            return -1;
        };
        // Takes the first sentence of the real prompt: section() cuts before the first full stop,
        // which is then put back, so "A. B." becomes "A.". The help page has to quote the prompt
        // word for word.
        const QString question = CompanyName::promptText().section(QLatin1Char('.'), 0, 0) + QLatin1Char('.');
        const int asked = stepOf(question);
        const int window = stepOf(QStringLiteral("main window, the explorer"));
        const int tip = stepOf(QStringLiteral("Tip of the Day"));
        const int options = stepOf(QStringLiteral("opens the Options dialog by itself"));
        // All four have to be found before the order is compared, because a -1 would pass as
        // "earlier" in the checks below.
        QVERIFY2(asked >= 0 && window >= 0 && tip >= 0 && options >= 0, qPrintable(steps.join(" | ")));
        QVERIFY(stepOf(QStringLiteral("small picture")) < asked);
        QVERIFY(asked < window);
        // The window and the tip may be described in the same step, hence less-or-equal.
        QVERIFY(window <= tip);
        QVERIFY(tip < options);
        QVERIFY(steps[asked].contains(QStringLiteral("Cancel")));
    }

    void htmlToTextKeepsOnlyText()
    {
        // The title, style, script and comment vanish with their contents. Named, decimal and
        // hexadecimal entities are decoded, an unknown one stays as written. The space and
        // "&nbsp;" before the "x" come out as one space, and the end of the paragraph separates
        // "x" from "bold".
        QCOMPARE(HelpBook::htmlToText("<html><head><title>T</title><style>p{}</style></head><body>"
                                      "<p>A &amp; B &lt;c&gt; &#233;&#x263A; &nbsp;x</p><script>var s;</script>"
                                      "<!-- hidden --><b>bold</b>&unknown;</body></html>"),
                 QString::fromUtf8("A & B <c> é\xE2\x98\xBA x bold &unknown;"));
    }

    void brokenBooksAreRefused_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not xml") << "this is not xml" << "cannot be used";
        // The reason looked for is the word "line": a parse error has to say where in the file it
        // happened.
        QTest::newRow("unclosed") << R"(<helpbook><topic id="a" title="A" page="a.html">)" << "line";
        QTest::newRow("other document") << "<html/>" << "does not describe a help book";
        QTest::newRow("no topics") << R"(<helpbook title="X"/>)" << "lists no topics";
        QTest::newRow("topic without page") << R"(<helpbook><topic id="a" title="A"/></helpbook>)"
                                            << "lacks its id, title or page";
        // Both topics name the same page, which is allowed; the repeated id is the one defect.
        QTest::newRow("duplicate id")
            << R"(<helpbook><topic id="a" title="A" page="a.html"/><topic id="a" title="B" page="a.html"/></helpbook>)"
            << "listed twice";
        QTest::newRow("page outside the folder")
            << R"(<helpbook><topic id="a" title="A" page="../secret.html"/></helpbook>)" << "outside the help folder";
        QTest::newRow("page by address")
            << R"(<helpbook><topic id="a" title="A" page="http://example.org/a.html"/></helpbook>)"
            << "outside the help folder";
        QTest::newRow("keyword outside topics") << R"(<helpbook><keyword>x</keyword></helpbook>)"
                                                << "belongs to no topic";
    }
    void brokenBooksAreRefused()
    {
        QFETCH(QString, index);
        QFETCH(QString, reason);
        const QString dir = TestEnv::newProgramDir(false) + "/Help";
        write(dir + "/contents.xml", index);
        // The page named by most rows exists, so the refusal comes from the index and not from a
        // missing page.
        write(dir + "/a.html", "<p>a</p>");
        HelpBook book;
        QString error;
        QVERIFY(!book.load(dir, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The message has to name the index file with its full path, in the platform's own
        // separators.
        QVERIFY2(error.contains(QDir::toNativeSeparators(dir + "/contents.xml")), qPrintable(error));
        QVERIFY(!book.isLoaded());
        // Nothing of a refused book remains, not even topics read before the error. In the
        // "duplicate id" row the first topic is valid and still must not be kept.
        QVERIFY(book.topics().isEmpty());
    }

    void missingPageIsNoted()
    {
        const QString dir = TestEnv::newProgramDir(false) + "/Help";
        // Topics are numbered in document order, nested ones included: "a" gets 0 and its child
        // "b" gets 1. Topic "x" gets no number, because it sits inside an unknown element.
        write(dir + "/contents.xml", R"(<helpbook title="Small"><topic id="a" title="Alpha" page="a.html">)"
                                     R"(<keyword>first</keyword><topic id="b" title="Beta" page="b.html"/></topic>)"
                                     R"(<unknown><topic id="x" title="X" page="x.html"/></unknown></helpbook>)");
        write(dir + "/a.html", "<p>alpha text</p>");
        HelpBook book;
        QVERIFY(book.load(dir));
        QCOMPARE(book.topics().size(), 2); // elements it does not know are passed over whole
        QVERIFY(book.topics()[0].pageExists);
        // A page that is not there does not stop the book from loading; it is noted on the topic.
        QVERIFY(!book.topics()[1].pageExists);
        QCOMPARE(book.topics()[1].parent, 0);
        QCOMPARE(book.topics()[0].children, QList<int>{1});
        // A topic without a page is still found by its title.
        QCOMPARE(book.search("beta"), QList<int>{1});
        QCOMPARE(book.search("text"), QList<int>{0});
    }

    void modelsFollowTheBook()
    {
        HelpContentsModel contents(m_book);
        // The tester checks the model's own consistency and reports faults as test failures. It
        // has to be created before the model is walked.
        QAbstractItemModelTester tester(&contents, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(contents.rowCount(), int(m_book.roots().size()));
        int seen = 0;
        // A std::function is needed so that the lambda can call itself. A QCOMPARE failing inside
        // leaves just the current level of the walk.
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int r = 0; r < contents.rowCount(parent); ++r) {
                const QModelIndex i = contents.index(r, 0, parent);
                const int topic = contents.topicOf(i);
                QCOMPARE(i.data().toString(), m_book.topics()[topic].title);
                QCOMPARE(i.data(HelpTopicIdRole).toString(), m_book.topics()[topic].id);
                // The way back from topic number to index has to lead to the same place in the
                // tree.
                QCOMPARE(contents.indexOfTopic(topic), i);
                ++seen;
                walk(i);
            }
        };
        walk({});
        // With each step checked above, an equal count shows that the walk missed no topic.
        QCOMPARE(seen, int(m_book.topics().size()));

        HelpSearchModel search(m_book);
        // Attached while the model is still empty, so it also watches the changes made by
        // setSearchText().
        QAbstractItemModelTester searchTester(&search, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(search.rowCount(), 0);
        search.setSearchText("price");
        QCOMPARE(search.rowCount(), int(m_book.search("price").size()));
        QCOMPARE(search.index(0).data(HelpTopicIdRole).toString(),
                 m_book.topics()[m_book.search("price").first()].id);
        search.setSearchText("");
        QCOMPARE(search.rowCount(), 0);
    }

    void missingBookShowsTheMessage_data()
    {
        QTest::addColumn<int>("how"); // 0 contents, 1 search, 2 topic
        QTest::newRow("contents") << 0;
        QTest::newRow("search") << 1;
        QTest::newRow("topic") << 2;
    }
    void missingBookShowsTheMessage()
    {
        QFETCH(int, how);
        const QString dir = TestEnv::newProgramDir(false);
        QDir().mkpath(dir + "/Help"); // a folder without the index is no book
        QWidget explorer;
        explorer.setWindowTitle("Mercanta 1.0.0 - Green Valley");
        // w starts as null, so the null expected below proves nothing alone; this flag shows that
        // the call came back.
        bool called = false;
        frmHelp *w = nullptr;
        const auto boxes = boxesDuring([&] {
            w = how == 0 ? frmHelp::showContents(&explorer, dir)
                : how == 1 ? frmHelp::showSearch(&explorer, dir)
                           : frmHelp::showTopic(&explorer, dir, HelpTopic::Options);
            called = true;
        });
        QVERIFY(called);
        QCOMPARE(w, nullptr);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."));
        // The literal above fixes the wording, and this line ties the box to the shared message
        // function.
        QCOMPARE(boxes[0].text, HelpBook::missingMessage());
        QCOMPARE(boxes[0].icon, QMessageBox::Information);
        // The box borrows the title of the window that asked for help.
        QCOMPARE(boxes[0].title, explorer.windowTitle());
        QCOMPARE(boxes[0].buttons, QStringList{"OK"});
        QVERIFY(explorer.findChildren<frmHelp *>().isEmpty());
    }

    void unreadableBookShowsWhy()
    {
        const QString dir = TestEnv::newProgramDir(false);
        // The index exists but is cut off, so this is a broken book, not a missing one. The box
        // has to name the file instead of showing the general message.
        write(dir + "/Help/contents.xml", "<helpbook>");
        QWidget explorer;
        frmHelp *w = nullptr;
        const auto boxes = boxesDuring([&] { w = frmHelp::showContents(&explorer, dir); });
        QCOMPARE(w, nullptr);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.contains("contents.xml"), qPrintable(boxes[0].text));
        QCOMPARE(boxes[0].buttons, QStringList{"OK"});
    }

    void helpWindowOpensAtTopicsAndSearch()
    {
        const QString dir = programDirWithBook();
        QWidget explorer;
        explorer.setWindowTitle("Mercanta 1.0.0 - Green Valley");
        frmHelp *w = frmHelp::showContents(&explorer, dir);
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("frmHelp"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Mercanta Help"));
        QCOMPARE(w->currentTopic(), QStringLiteral("getting-started"));
        // Tab 0 holds the contents and tab 1 the search.
        QCOMPARE(w->tbsHelp->currentIndex(), 0);
        QVERIFY(w->brwPage->toPlainText().contains("Distributor Control System"));
        QCOMPARE(w->trvContents->currentIndex().data(HelpTopicIdRole).toString(), QStringLiteral("getting-started"));

        // Asking again reuses the window, at the topic asked for.
        QCOMPARE(frmHelp::showTopic(&explorer, dir, HelpTopic::ProductSheet), w);
        // The existing window is moved to the new topic; the pointer compared above shows that no
        // second one was made.
        QCOMPARE(w->currentTopic(), QStringLiteral("product-sheet"));
        QVERIFY(w->brwPage->toPlainText().contains("Product Properties"));
        QCOMPARE(w->trvContents->currentIndex().data(HelpTopicIdRole).toString(), QStringLiteral("product-sheet"));
        QCOMPARE(explorer.findChildren<frmHelp *>().size(), 1);

        // A link inside a page moves the contents along.
        w->brwPage->setSource(QUrl("prices-points.html"));
        QCOMPARE(w->currentTopic(), QStringLiteral("prices-points"));
        QCOMPARE(w->trvContents->currentIndex().data(HelpTopicIdRole).toString(), QStringLiteral("prices-points"));
        // Setting the source stands in for a click on a link. It enters the page history, so Back
        // returns to the topic shown before it.
        QVERIFY(w->cmdBack->isEnabled());
        w->cmdBack->click();
        QCOMPARE(w->currentTopic(), QStringLiteral("product-sheet"));

        // Choosing in the contents tree shows the page.
        w->trvContents->setCurrentIndex(
            static_cast<HelpContentsModel *>(w->trvContents->model())->indexOfTopic(w->book().indexOf("keyboard")));
        QCOMPARE(w->currentTopic(), QStringLiteral("keyboard"));
        QVERIFY(w->brwPage->toPlainText().contains("Alt+Enter"));

        // An unknown topic falls back to the first one.
        QCOMPARE(frmHelp::showTopic(&explorer, dir, "no-such-topic"), w);
        // The window falls back to the first topic instead of refusing, unlike openTopic(), which
        // returns false for an unknown id.
        QCOMPARE(w->currentTopic(), QStringLiteral("getting-started"));

        // Search: an empty word first, then typing finds topics.
        QCOMPARE(frmHelp::showSearch(&explorer, dir), w);
        QCOMPARE(w->tbsHelp->currentIndex(), 1);
        QCOMPARE(w->txtSearch->text(), QString());
        QCOMPARE(w->lsvResults->model()->rowCount(), 0);
        // An empty search has no hits either, yet it must not claim that nothing was found.
        // isHidden() reads the label's own state, while isVisible() would also depend on its
        // parents.
        QVERIFY(w->lblNoResults->isHidden());
        QTest::keyClicks(w->txtSearch, "autonumber");
        QVERIFY(w->lsvResults->model()->rowCount() >= 1);
        // Return opens a hit straight from the search field, with no choice made in the list.
        QTest::keyClick(w->txtSearch, Qt::Key_Return);
        QCOMPARE(w->currentTopic(), QStringLiteral("recipient-sheet"));
        w->txtSearch->setText("zyxwvut");
        QCOMPARE(w->lsvResults->model()->rowCount(), 0);
        QVERIFY(!w->lblNoResults->isHidden());

        // Closing deletes the window; the next request makes a new one.
        QPointer<frmHelp> guard(w);
        w->close();
        // The window is deleted later, from the event loop, so the test has to wait for the guard
        // to turn null. From here on w must not be used.
        QTRY_VERIFY(guard.isNull());
        frmHelp *again = frmHelp::showTopic(&explorer, dir, HelpTopic::Keyboard);
        QVERIFY(again);
        QCOMPARE(again->currentTopic(), QStringLiteral("keyboard"));
    }

    // Choosing a tab with the mouse or Ctrl+Tab puts the keyboard in that
    // tab's field, so the word typed next lands in the search box.
    void choosingATabMovesTheFocusIntoIt()
    {
        const QString dir = programDirWithBook();
        QWidget explorer;
        frmHelp *w = frmHelp::showContents(&explorer, dir);
        QVERIFY(w);
        QPointer<frmHelp> guard(w);
        // Deletes the window even when a check below ends the test early. If it is already gone,
        // the guard is null and the delete does nothing.
        const auto closeIt = qScopeGuard([&guard] { delete guard.data(); });
        w->activateWindow();
        // Keyboard focus exists only in an active window, so the focus checks below would mean
        // nothing before this.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTabBar *bar = w->tbsHelp->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(w->tbsHelp->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), w->txtSearch);
        // The keys go to whatever widget has the focus, not to txtSearch by name, so the text
        // arriving there proves that the focus moved.
        QTest::keyClicks(QApplication::focusWidget(), "price");
        QCOMPARE(w->txtSearch->text(), QStringLiteral("price"));
        QVERIFY(w->lsvResults->model()->rowCount() >= 1);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QCOMPARE(QApplication::focusWidget(), w->trvContents);
        // Ctrl+Tab is pressed in the contents tree, so it also has to get past the tree to reach
        // the tabs.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w->tbsHelp->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), w->txtSearch);
    }

    void topicWithoutPageSaysSo()
    {
        const QString dir = TestEnv::newProgramDir(false);
        write(dir + "/Help/contents.xml", R"(<helpbook title="Small"><topic id="a" title="Alpha" page="a.html"/>)"
                                          R"(<topic id="b" title="Beta" page="b.html"/></helpbook>)");
        write(dir + "/Help/a.html", "<html><body><p>alpha</p></body></html>");
        QWidget explorer;
        frmHelp *w = frmHelp::showTopic(&explorer, dir, "b");
        QVERIFY(w);
        QCOMPARE(w->currentTopic(), QStringLiteral("b"));
        // The window opens all the same and names the missing file in place of the page.
        QVERIFY2(w->brwPage->toPlainText().contains("b.html"), qPrintable(w->brwPage->toPlainText()));
        QVERIFY(w->openTopic("a"));
        QCOMPARE(w->brwPage->toPlainText(), QStringLiteral("alpha"));
        QVERIFY(!w->openTopic("c"));
    }
};

MERCANTA_TEST_MAIN(tst_Help)
#include "tst_help.moc"
