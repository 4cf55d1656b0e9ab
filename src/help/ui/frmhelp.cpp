/*
 * Runs the help window and the ways into it. The static entry points go through open(), which
 * reports a missing or unreadable book, brings forward the owner's window for the same folder, or
 * loads the book into a new one. Inside the window the tree, the search results and F1 lead to
 * showTopicAt, which sets the page. The browser reports each change of source to pageChanged, and
 * both methods bring m_current and the tree's current item to the same topic, with the tree's
 * selection signals blocked so that they do not start another round.
 */
#include "help/ui/frmhelp.h"

#include "common/programinfo.h"
#include "help/helpmodels.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace mercanta {

namespace {

QString ownerCaption(QWidget *owner)
{
    // The caption comes from the top-level window around the owner; without an owner, or with an
    // empty caption, the program's title stands in.
    const QString caption = owner ? owner->window()->windowTitle() : QString();
    return caption.isEmpty() ? QString::fromLatin1(ProgramInfo::title) : caption;
}

} // namespace

frmHelp *frmHelp::open(QWidget *owner, const QString &programDir)
{
    if (!HelpBook::isInstalled(programDir)) {
        QMessageBox box(QMessageBox::Information, ownerCaption(owner), HelpBook::missingMessage(),
                        QMessageBox::Ok, owner);
        box.exec();
        return nullptr;
    }
    const QString folder = HelpBook::folderOf(programDir);
    if (owner) {
        // A help window is created as a direct child of its owner, so this finds the one already
        // open. Without an owner there is nothing to look through and each call makes a new
        // window.
        for (frmHelp *existing : owner->findChildren<frmHelp *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (existing->m_book.folder() == folder) {
                existing->show();
                existing->raise();
                existing->activateWindow();
                return existing;
            }
        }
    }
    HelpBook book;
    QString error;
    if (!book.load(folder, &error)) {
        QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ProgramInfo::title), error, QMessageBox::Ok, owner);
        box.exec();
        return nullptr;
    }
    auto *window = new frmHelp(book, owner);
    window->show();
    return window;
}

frmHelp *frmHelp::showContents(QWidget *owner, const QString &programDir)
{
    frmHelp *w = open(owner, programDir);
    if (w) {
        w->tbsHelp->setCurrentIndex(0);
        if (!w->m_book.roots().isEmpty())
            w->showTopicAt(w->m_book.roots().first());
    }
    return w;
}

frmHelp *frmHelp::showTopic(QWidget *owner, const QString &programDir, const QString &topicId)
{
    frmHelp *w = open(owner, programDir);
    // An unknown id falls back to the first topic. In that case the tab stays as it was, because
    // only openTopic switches to the contents.
    if (w && !w->openTopic(topicId) && !w->m_book.roots().isEmpty())
        w->showTopicAt(w->m_book.roots().first());
    return w;
}

frmHelp *frmHelp::showSearch(QWidget *owner, const QString &programDir)
{
    frmHelp *w = open(owner, programDir);
    if (w)
        w->openSearch();
    return w;
}

frmHelp::frmHelp(const HelpBook &book, QWidget *owner) : QWidget(owner, Qt::Window), m_book(book)
{
    setObjectName(QStringLiteral("frmHelp"));
    // Closing deletes the window, so a pointer returned by the static functions must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_book.title());
    resize(820, 580);

    // Each model copies the book. Topic positions can be passed between window and models because
    // all copies come from the same loaded book.
    m_contents = new HelpContentsModel(m_book, this);
    m_search = new HelpSearchModel(m_book, this);

    tbsHelp = new QTabWidget;
    tbsHelp->setObjectName(QStringLiteral("tbsHelp"));

    trvContents = new QTreeView;
    trvContents->setObjectName(QStringLiteral("trvContents"));
    trvContents->setModel(m_contents);
    trvContents->setHeaderHidden(true);
    // Expanding acts on the items present, so it has to follow setModel.
    trvContents->expandAll();
    // The order of the tabs matters: the code elsewhere uses index 0 for the contents and 1 for
    // the search.
    tbsHelp->addTab(trvContents, tr("&Contents"));

    auto *searchPage = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchPage);
    auto *searchLabel = new QLabel(tr("&Type a word to find:"));
    txtSearch = new QLineEdit;
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setPlaceholderText(tr("for example: price"));
    searchLabel->setBuddy(txtSearch);
    auto *resultsLabel = new QLabel(tr("Topics &found:"));
    lsvResults = new QListView;
    lsvResults->setObjectName(QStringLiteral("lsvResults"));
    lsvResults->setModel(m_search);
    lsvResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultsLabel->setBuddy(lsvResults);
    lblNoResults = new QLabel(tr("No topic contains all of these words."));
    lblNoResults->setObjectName(QStringLiteral("lblNoResults"));
    lblNoResults->setWordWrap(true);
    lblNoResults->hide();
    searchLayout->addWidget(searchLabel);
    searchLayout->addWidget(txtSearch);
    searchLayout->addWidget(resultsLabel);
    searchLayout->addWidget(lsvResults, 1);
    searchLayout->addWidget(lblNoResults);
    tbsHelp->addTab(searchPage, tr("&Search"));

    brwPage = new QTextBrowser;
    brwPage->setObjectName(QStringLiteral("brwPage"));
    brwPage->setOpenExternalLinks(false);
    // Lets a page name its images and other pages relative to the book's folder.
    brwPage->setSearchPaths({m_book.folder()});

    cmdBack = new QPushButton(tr("&Back"));
    cmdBack->setObjectName(QStringLiteral("cmdBack"));
    cmdBack->setEnabled(false);
    cmdForward = new QPushButton(tr("&Forward"));
    cmdForward->setObjectName(QStringLiteral("cmdForward"));
    cmdForward->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdForward);
    buttons->addStretch(1);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(buttons);
    rightLayout->addWidget(brwPage, 1);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(tbsHelp);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // The two widths add up to the initial window width of 820; when the window grows, the stretch
    // factor gives the extra room to the page.
    splitter->setSizes({250, 570});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    // The selection model exists only once the tree has its model, so this connection must come
    // after setModel. An invalid current index becomes topic -1, which showTopicAt ignores.
    connect(trvContents->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { showTopicAt(m_contents->topicOf(current)); });
    // A click on a tab left the keyboard on the tab bar, so a word typed
    // after choosing "Search" went nowhere.
    connect(tbsHelp, &QTabWidget::currentChanged, this, [this](int index) {
        (index == 1 ? static_cast<QWidget *>(txtSearch) : static_cast<QWidget *>(trvContents))->setFocus();
    });
    connect(txtSearch, &QLineEdit::textChanged, this, &frmHelp::searchChanged);
    // Enter opens the first hit, which is the best one, and marks it in the list.
    connect(txtSearch, &QLineEdit::returnPressed, this, [this] {
        if (m_search->rowCount() > 0) {
            lsvResults->setCurrentIndex(m_search->index(0));
            showTopicAt(m_search->topicAt(0));
        }
    });
    // One action can raise both activated and clicked. The second call then finds the topic
    // already current and does not load its page again.
    connect(lsvResults, &QListView::activated, this,
            [this](const QModelIndex &index) { showTopicAt(m_search->topicAt(index.row())); });
    connect(lsvResults, &QListView::clicked, this,
            [this](const QModelIndex &index) { showTopicAt(m_search->topicAt(index.row())); });
    // The source also changes on Back, Forward and followed links, so the tree follows those too.
    connect(brwPage, &QTextBrowser::sourceChanged, this, &frmHelp::pageChanged);
    connect(brwPage, &QTextBrowser::backwardAvailable, cmdBack, &QWidget::setEnabled);
    connect(brwPage, &QTextBrowser::forwardAvailable, cmdForward, &QWidget::setEnabled);
    connect(cmdBack, &QPushButton::clicked, brwPage, &QTextBrowser::backward);
    connect(cmdForward, &QPushButton::clicked, brwPage, &QTextBrowser::forward);

    auto *closeAction = new QAction(this);
    closeAction->setShortcut(Qt::Key_Escape);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    // A shortcut works only once its action belongs to a widget.
    addAction(closeAction);
    auto *helpAction = new QAction(this);
    helpAction->setShortcut(Qt::Key_F1);
    connect(helpAction, &QAction::triggered, this, [this] { openTopic(QString::fromLatin1(HelpTopic::UsingHelp)); });
    addAction(helpAction);
}

// An unknown id returns false before anything in the window has changed.
bool frmHelp::openTopic(const QString &id)
{
    const int topic = m_book.indexOf(id);
    if (topic < 0)
        return false;
    tbsHelp->setCurrentIndex(0);
    showTopicAt(topic);
    return true;
}

void frmHelp::openSearch(const QString &text)
{
    tbsHelp->setCurrentIndex(1);
    txtSearch->setText(text);
    // setText signals only a changed text. The direct call refreshes hits and label even when the
    // same text, such as an empty one, is set again.
    searchChanged(text);
    // Switching to a tab that is already current sends no signal, so the focus is set here as
    // well.
    txtSearch->setFocus();
}

QString frmHelp::currentTopic() const
{
    return m_current >= 0 ? m_book.topics().at(m_current).id : QString();
}

void frmHelp::showTopicAt(int topic)
{
    if (topic < 0 || topic >= m_book.topics().size())
        return;
    const HelpBook::Topic &t = m_book.topics().at(topic);
    // Choosing the current topic again leaves its page and scroll position alone. The empty source
    // covers a browser that has not loaded a page yet.
    if (topic != m_current || brwPage->source().isEmpty()) {
        if (t.pageExists) {
            brwPage->setSource(QUrl::fromLocalFile(m_book.pagePath(topic)));
        } else {
            brwPage->setPlainText(tr("The page of the topic \"%1\" (%2) is missing from the help folder.")
                                      .arg(t.title, t.page));
        }
    }
    // Set after setSource, which has already run pageChanged by now. The topic asked for thus wins
    // even if the lookup by file name gave another one.
    m_current = topic;
    // Without the block, moving the current item would call showTopicAt again through the
    // selection connection.
    const QSignalBlocker block(trvContents->selectionModel());
    trvContents->setCurrentIndex(m_contents->indexOfTopic(topic));
}

// Finds the topic by bare file name: folder and anchor are dropped, so a link to
// "options.html#colours" is looked up as "options.html". A page the book does not list leaves the
// current topic and the tree unchanged.
void frmHelp::pageChanged(const QUrl &url)
{
    // A link followed inside a page: keep the contents tree in step.
    const int topic = m_book.indexOfPage(QFileInfo(url.path()).fileName());
    if (topic < 0)
        return;
    m_current = topic;
    const QSignalBlocker block(trvContents->selectionModel());
    trvContents->setCurrentIndex(m_contents->indexOfTopic(topic));
}

void frmHelp::searchChanged(const QString &text)
{
    m_search->setSearchText(text);
    // The hits must be renewed first, as the row count is read from them. Text of spaces only
    // counts as no search and keeps the label hidden.
    lblNoResults->setVisible(!text.trimmed().isEmpty() && m_search->rowCount() == 0);
}

} // namespace mercanta
