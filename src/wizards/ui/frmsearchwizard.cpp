/*
 * Walks the user from an introduction through the kind of search and a name to a list of matching
 * transactions, and opens the one picked. The constructor builds the pages; enterStep then loads
 * names on page 2 and runs the query on page 3. Choices travel in members: m_kind, then
 * m_chosenName with m_chosenCode, then m_resultType with m_resultNumber. Entering page 2 or 3
 * clears what that page is to settle, so an old choice can't slip through. SearchWizard runs the
 * dialog, copies the result out and opens the document after the wizard is gone.
 */
#include "wizards/ui/frmsearchwizard.h"

#include "common/programinfo.h"
#include "common/session.h"
#include "common/twips.h"
#include "common/ui/waitcursor.h"
#include "help/helpbook.h"
#include "transactions/ui/frmtransactions.h"
#include "wizards/ui/transactionwizards.h"
#include "wizards/wizardtexts.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace mercanta {

namespace {

// Indexed by the radio button's number, so the order must match the captions in the constructor:
// radSearch[1] reads "Supplier" and selects SearchKind::Supplier.
const SearchKind OptionKinds[3] = {SearchKind::Client, SearchKind::Supplier, SearchKind::Product};

} // namespace

frmSearchWizard::frmSearchWizard(Session &session, QWidget *owner)
    : WizardFrame(session, QStringLiteral("frmSearchWizard"), settings::SearchWizardIntroduction,
                  QStringLiteral("Search Wizard - "), QString::fromLatin1(HelpTopic::SearchWizard), owner)
{
    m_results = new SearchResultModel(this);

    // The introduction is page 0. The pages added below thus become 1, 2 and 3, the numbers that
    // page() and enterStep() count on; a page put in between would shift them.
    addIntroductionPage(QStringLiteral("Search Wizard"),
                        {QStringLiteral("Welcome to the Search Wizard, the easy way to find the transaction you are "
                                        "looking for.")});

    QVBoxLayout *p1 = addPage(QStringLiteral("Search Identification"));
    p1->addWidget(explanation(
        QStringLiteral("The first step is to determine how you would like to search for a transaction."), page(1)));
    p1->addWidget(explanation(
        QStringLiteral("Select by Client or Product from the options below, and click 'Next' to continue."), page(1)));
    auto *kinds = new QGroupBox(QStringLiteral("Search by:"), page(1));
    kinds->setObjectName(QStringLiteral("fraSearch"));
    auto *kindsLayout = new QVBoxLayout(kinds);
    const char *captions[3] = {"Client", "Supplier", "Product"};
    for (int i = 0; i < 3; ++i) {
        radSearch[i] = new QRadioButton(QString::fromLatin1(captions[i]), kinds);
        radSearch[i]->setObjectName(QStringLiteral("radSearch%1").arg(i));
        kindsLayout->addWidget(radSearch[i]);
        // The index is captured by value, since the loop variable is gone when the click comes.
        connect(radSearch[i], &QRadioButton::clicked, this, [this, i] { radSearch_Click(i); });
    }
    kinds->setMaximumWidth(130);
    p1->addSpacing(12);
    p1->addWidget(kinds, 0, Qt::AlignHCenter);
    p1->addStretch(1);

    QVBoxLayout *p2 = addPage(QStringLiteral(" Selection"));
    lblChoose = explanation(QString(), page(2));
    lblChoose->setObjectName(QStringLiteral("lblChoose"));
    lblPick = explanation(QString(), page(2));
    lblPick->setObjectName(QStringLiteral("lblPick"));
    p2->addWidget(lblChoose);
    p2->addWidget(lblPick);
    // The box holds a page of names at a time, those beginning with what
    // was typed, read afresh on each change: a list of every product or
    // recipient would take long to fill and longer to scroll.
    cmbSearch = new QComboBox(page(2));
    cmbSearch->setObjectName(QStringLiteral("cmbSearch"));
    cmbSearch->setMinimumWidth(twipsToPixels(2895));
    cmbSearch->setEditable(true);
    // Pressing Enter on typed text must not add it to the list: such an entry would carry no code
    // to search by.
    cmbSearch->setInsertPolicy(QComboBox::NoInsert);
    cmbSearch->setMaxVisibleItems(12);
    // The completer works on the box's own model, so the rows loadNames() puts there are the
    // popup's rows too. It shows them unfiltered because the query has already matched them
    // against the typed text.
    m_completer = new QCompleter(cmbSearch->model(), cmbSearch);
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setMaxVisibleItems(12);
    cmbSearch->setCompleter(m_completer);
    p2->addSpacing(12);
    p2->addWidget(cmbSearch, 0, Qt::AlignHCenter);
    p2->addStretch(1);
    connect(cmbSearch, &QComboBox::activated, this, &frmSearchWizard::cmbSearch_Click);
    // textEdited reports the user's typing but not setText(), which lets namesTyped() write the
    // text back without calling itself again.
    connect(cmbSearch->lineEdit(), &QLineEdit::textEdited, this, &frmSearchWizard::namesTyped);

    QVBoxLayout *p3 = addPage(QStringLiteral("Complete!"));
    p3->addWidget(explanation(QStringLiteral("The following transactions were retrieved by the Search Wizard."),
                              page(3)));
    p3->addWidget(explanation(
        QStringLiteral("Selecting a transaction from the list and clicking 'Finish' will open that transaction."),
        page(3)));
    lsvSearch = new QTreeView(page(3));
    lsvSearch->setObjectName(QStringLiteral("lsvSearch"));
    lsvSearch->setModel(m_results);
    lsvSearch->setRootIsDecorated(false);
    lsvSearch->setItemsExpandable(false);
    lsvSearch->setUniformRowHeights(true);
    lsvSearch->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvSearch->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvSearch->setAllColumnsShowFocus(true);
    lsvSearch->header()->setStretchLastSection(false);
    lsvSearch->header()->resizeSection(SearchResultModel::TypeText, twipsToPixels(700) + 8);
    lsvSearch->header()->resizeSection(SearchResultModel::Number, twipsToPixels(900));
    lsvSearch->header()->resizeSection(SearchResultModel::Date, twipsToPixels(900) + 16);
    // Hidden from the user but still read by resultClicked(), which needs the code to tell which
    // type to open.
    lsvSearch->setColumnHidden(SearchResultModel::TypeCode, true);
    p3->addWidget(lsvSearch, 1);
    // Has to follow setModel(), which gives the view a new selection model. This connection
    // catches moves by the arrow keys; clicked, below, also catches a click on the row that is
    // already current.
    connect(lsvSearch->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { resultClicked(current); });
    connect(lsvSearch, &QTreeView::clicked, this, &frmSearchWizard::resultClicked);
    // Double-click or Enter picks the row first, as that is what can enable "Finish", and presses
    // the button only if it did.
    connect(lsvSearch, &QTreeView::activated, this, [this](const QModelIndex &index) {
        resultClicked(index);
        if (cmdFinish->isEnabled())
            cmdFinish->click();
    });

    open();
}

bool frmSearchWizard::SearchWizard(Session &session, QWidget *owner, frmTransactions *target)
{
    qint32 type = 0;
    qint32 number = 0;
    {
        frmSearchWizard w(session, owner);
        if (w.exec() != QDialog::Accepted)
            return true;
        // Copied out because the wizard is destroyed at the closing brace, before the transaction
        // is opened.
        type = w.resultType();
        number = w.resultNumber();
    }
    WaitCursor wait;
    if (target) {
        target->OpenTransaction(type, number);
        return false;
    }
    frmTransactions window(session, owner);
    connectWizards(session, window);
    window.OpenTransaction(type, number);
    return false;
}

// Page 1 offers "Next" at once when a kind was chosen before. Page 2 doesn't, because fillNames()
// has just dropped the name, and page 3 queries afresh on entry.
void frmSearchWizard::enterStep(int step)
{
    switch (step) {
    case 1:
        if (m_kind != SearchKind::None)
            enableNext();
        break;
    case 2: {
        const QString kind = wizardtext::searchKindText(m_kind);
        setHeading(2, kind + QStringLiteral(" Selection"));
        lblChoose->setText(QStringLiteral("Now choose the ") + kind + QStringLiteral(" you wish to find transactions for."));
        lblPick->setText(QStringLiteral("From the Drop Down box below, choose the desired ") + kind
                         + QStringLiteral(", then click 'Next' to continue."));
        fillNames();
        // Once the page is shown and enabled.
        QTimer::singleShot(0, cmbSearch, [this] { cmbSearch->setFocus(); });
        break;
    }
    case 3:
        runSearch();
        break;
    default:
        break;
    }
}

void frmSearchWizard::radSearch_Click(int option)
{
    m_kind = OptionKinds[option];
    enableNext();
}

// The row's user data is the code loadNames() stored with the name; the search uses that code, not
// the text.
void frmSearchWizard::cmbSearch_Click(int index)
{
    if (index < 0)
        return;
    m_chosenName = cmbSearch->itemText(index);
    m_chosenCode = cmbSearch->itemData(index).toInt();
    enableNext();
}

// An empty prefix loads the first page of names. The box is then left blank with no row current,
// so a name has to be picked before "Next" is enabled.
void frmSearchWizard::fillNames()
{
    m_chosenName.clear();
    m_chosenCode = 0;
    loadNames(QString());
    cmbSearch->setCurrentIndex(-1);
    cmbSearch->setEditText(QString());
}

// Replaces the box's rows with at most a page of matches. On failure it tells the user itself, so
// callers need only stop. Emptying an editable box also empties its edit line, which is why
// namesTyped() puts the text back afterwards.
bool frmSearchWizard::loadNames(const QString &typed)
{
    QList<NameChoice> rows;
    QString error;
    const bool ok =
        wizardsql::namesBeginningWith(m_session.db(), m_kind, typed, wizardsql::NamePageSize, &rows, &error);
    {
        // Keeps the box's own signals quiet during the refill. The model's signals still go out,
        // so the completer follows the new rows.
        const QSignalBlocker quiet(cmbSearch);
        cmbSearch->clear();
        for (const NameChoice &r : rows)
            cmbSearch->addItem(r.name, r.code);
        // The first row added to an empty box becomes current by itself; undo that, as nothing has
        // been chosen.
        cmbSearch->setCurrentIndex(-1);
    }
    if (!ok)
        readFailed(QStringLiteral("names to search for"), error);
    return ok;
}

void frmSearchWizard::namesTyped(const QString &text)
{
    // What is typed is no choice yet: one of the names offered is.
    m_chosenName.clear();
    m_chosenCode = 0;
    disableNext();
    // Taken before the reload wipes the edit line. With "Abc" typed and the cursor at 1, the text
    // is restored and the cursor returns to 1 instead of jumping to 3.
    const int cursor = cmbSearch->lineEdit()->cursorPosition();
    if (!loadNames(text.trimmed()))
        return;
    // The text goes back untrimmed, although the query used it trimmed: a blank typed between two
    // words would otherwise vanish at once.
    cmbSearch->lineEdit()->setText(text);
    cmbSearch->lineEdit()->setCursorPosition(cursor);
    if (cmbSearch->count() > 0 && !text.isEmpty()) {
        m_completer->setCompletionPrefix(text);
        m_completer->complete();
    }
}

void frmSearchWizard::runSearch()
{
    // Old rows and the old pick go first, so a failed read leaves an empty list and a number of 0,
    // which finishWizard() refuses.
    m_results->setRows({});
    m_resultType = 0;
    m_resultNumber = 0;
    qint32 code = 0;
    QList<FoundTransaction> rows;
    QString error;
    {
        // Limited to the query by its own block, so the wait cursor ends before a warning can
        // appear.
        WaitCursor wait;
        // The name picked carries its key: two of one name stay apart.
        code = m_chosenCode;
        wizardsql::transactions(m_session.db(), m_kind, code, &rows, &error);
    }
    if (!error.isEmpty()) {
        readFailed(QStringLiteral("transactions"), error);
        return;
    }
    m_results->setRows(rows);
    // The first widths suit short dates; one with a month name and a
    // four-digit year, or a long number, widens its column rather than be cut.
    QAbstractItemView *view = lsvSearch;
    // Columns grow but don't shrink: at a width of 90, a need of 120 sets 120, while a need of 70
    // leaves 90. The base class pointer is used because QTreeView declares sizeHintForColumn()
    // protected.
    for (int c : {SearchResultModel::TypeText, SearchResultModel::Number, SearchResultModel::Date}) {
        const int need = view->sizeHintForColumn(c);
        if (lsvSearch->header()->sectionSize(c) < need)
            lsvSearch->header()->resizeSection(c, need);
    }
    lsvSearch->selectionModel()->clear();
}

void frmSearchWizard::resultClicked(const QModelIndex &index)
{
    // Clearing the selection can report an invalid index, and the pick counts only on the last
    // page, number 3 of the four.
    if (!index.isValid() || currentStep() != pageCount() - 1)
        return;
    m_resultType = m_results->text(index.row(), SearchResultModel::TypeCode).toInt();
    m_resultNumber = m_results->text(index.row(), SearchResultModel::Number).toInt();
    markFinished();
}

// A number of 0 means no row has been picked, or its text was no number, and the wizard can't
// finish.
bool frmSearchWizard::finishWizard()
{
    return m_resultNumber != 0;
}

void frmSearchWizard::readFailed(const QString &what, const QString &reason)
{
    QMessageBox::warning(this, QString::fromLatin1(ProgramInfo::title), wizardtext::readFailed(what, reason));
}

} // namespace mercanta
