#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mercanta {

// The topics a window can open the help book at (its F1).
namespace HelpTopic {
constexpr const char *GettingStarted = "getting-started";
constexpr const char *Explorer = "explorer";
constexpr const char *InfoPane = "explorer-infopane";
constexpr const char *ProductSheet = "product-sheet";
constexpr const char *RecipientSheet = "recipient-sheet";
constexpr const char *Options = "options";
constexpr const char *ServerSeat = "server-seat";
constexpr const char *TipOfTheDay = "tip-of-the-day";
constexpr const char *About = "about";
constexpr const char *Keyboard = "keyboard";
constexpr const char *UsingHelp = "using-help";
constexpr const char *Transactions = "transactions";
constexpr const char *TransactionWizard = "transaction-wizard";
constexpr const char *SearchWizard = "search-wizard";
constexpr const char *StatisticsWizard = "statistics-wizard";
constexpr const char *Inventory = "inventory";
constexpr const char *SalesChart = "sales-chart";
constexpr const char *CreditNotes = "credit-notes";
constexpr const char *AvailableStock = "available-stock";
constexpr const char *Reorder = "reorder";
} // namespace HelpTopic

// The help book delivered in the program directory's "Help" folder: an
// index file ("contents.xml") naming the topics in contents order, each
// with its page (a plain HTML file beside it) and its keywords.
class HelpBook
{
public:
    static constexpr const char *FolderName = "Help";
    static constexpr const char *IndexFileName = "contents.xml";

    struct Topic {
        QString id;
        QString title;
        QString page; // file name inside the book's folder
        QStringList keywords;
        int parent = -1;
        QList<int> children;
        bool pageExists = false;
    };

    static QString folderOf(const QString &programDir);
    // Whether the program has a help book: the index file is there.
    static bool isInstalled(const QString &programDir);
    // Shown (information icon, the explorer's caption as title) when there is none.
    static QString missingMessage();

    // Reads the index and the text of every page. On failure the book stays
    // empty and error holds a description for the user.
    bool load(const QString &folder, QString *error = nullptr);
    bool isLoaded() const { return !m_topics.isEmpty(); }

    QString title() const { return m_title; }
    QString folder() const { return m_folder; }
    // All topics in contents order (a topic, then its children).
    const QList<Topic> &topics() const { return m_topics; }
    const QList<int> &roots() const { return m_roots; }
    int indexOf(const QString &id) const;
    int indexOfPage(const QString &fileName) const;
    QString pagePath(int topic) const;

    // Every keyword of the book once, sorted without regard to case.
    QStringList keywords() const;

    // Topics for a search text, best first: every word of the text must
    // begin a word of the topic's title, keywords or page. Title and
    // keyword matches rank above matches in the page's text.
    QList<int> search(const QString &text) const;

    // The readable text of an HTML page: tags, scripts and styles removed,
    // entities decoded, white space collapsed.
    static QString htmlToText(const QString &html);
    // Lower-case words of a text, for matching.
    static QStringList words(const QString &text);

private:
    struct Words {
        QStringList title, keywords, text; // each sorted
    };
    static bool hasWordStartingWith(const QStringList &sorted, const QString &prefix);

    QString m_folder;
    QString m_title;
    QList<Topic> m_topics;
    QList<int> m_roots;
    QList<Words> m_words;
};

} // namespace mercanta
