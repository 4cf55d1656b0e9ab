#pragma once

#include "help/helpbook.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTreeView;

namespace mercanta {

class HelpContentsModel;
class HelpSearchModel;

// The help window: the book's contents as a tree, a search over its topics
// and the chosen page. One window per owner; asking again brings it forward.
class frmHelp : public QWidget
{
    Q_OBJECT
public:
    // Help "&Contents" (and F1): the book at its first topic. With no help
    // book in the program directory the missing-help message is shown
    // (information icon, the owner's caption as title) and null returned;
    // a book that cannot be read shows the reason instead.
    static frmHelp *showContents(QWidget *owner, const QString &programDir);
    // The book at one topic (HelpTopic ids), for a window's F1; an unknown
    // id opens the first topic.
    static frmHelp *showTopic(QWidget *owner, const QString &programDir, const QString &topicId);
    // Help "&Search For Help On...": the search page with an empty word.
    static frmHelp *showSearch(QWidget *owner, const QString &programDir);

    bool openTopic(const QString &id);
    void openSearch(const QString &text = {});
    QString currentTopic() const;
    const HelpBook &book() const { return m_book; }

    QTabWidget *tbsHelp = nullptr;
    QTreeView *trvContents = nullptr;
    QLineEdit *txtSearch = nullptr;
    QListView *lsvResults = nullptr;
    QLabel *lblNoResults = nullptr;
    QTextBrowser *brwPage = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdForward = nullptr;

private:
    frmHelp(const HelpBook &book, QWidget *owner);
    static frmHelp *open(QWidget *owner, const QString &programDir);

    void showTopicAt(int topic);
    void pageChanged(const QUrl &url);
    void searchChanged(const QString &text);

    HelpBook m_book;
    HelpContentsModel *m_contents = nullptr;
    HelpSearchModel *m_search = nullptr;
    int m_current = -1;
};

} // namespace mercanta
