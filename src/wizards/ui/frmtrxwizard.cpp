/*
 * Collects a transaction type, a recipient and products over several pages, then passes them to
 * the transaction window, which builds the document. Entering a page runs enterStep, which loads
 * its lists for the chosen type and decides whether "&Next >" is enabled. The three recipient
 * boxes share row numbers with m_rows, and the text of the code box settles which recipient
 * counts. Products move between two models, the right one being the result. A drop from the
 * explorer sets the same state through prepareDrop and starts on a later page.
 */
#include "wizards/ui/frmtrxwizard.h"

#include "common/programinfo.h"
#include "common/ui/recipientboxkeys.h"
#include "common/session.h"
#include "common/ui/waitcursor.h"
#include "help/helpbook.h"
#include "transactions/ui/frmtransactions.h"
#include "wizards/ui/transactionwizards.h"
#include "wizards/wizardtexts.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace mercanta {

namespace {

// These index cmbRecipient and lblRecipient, so they must keep the order of the label and
// placeholder arrays in buildPages.
constexpr int RecipientCodeBox = 0;
constexpr int ContactBox = 1;
constexpr int CompanyBox = 2;

// The position here is the number of the radio button, so the order must match the captions in
// buildPages. radTrxType_Click maps an option to its type with it, and prepareDrop searches it the
// other way round.
const qint32 OptionTypes[3] = {trxtype::Invoice, trxtype::CreditNote, trxtype::Order};

// Both lists need a ProductEntryModel, because MoveSelected casts the view's model back to that
// type. Whole rows are selected so that selectedRows() there finds them.
QTreeView *productList(const QString &name, ProductEntryModel *model, QWidget *parent)
{
    auto *view = new QTreeView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAllColumnsShowFocus(true);
    view->header()->setStretchLastSection(true);
    view->header()->resizeSection(0, 48);
    return view;
}

} // namespace

// The order matters: the lists built by buildPages take the two models, and open() can show a page
// only once it has been added. Since open() runs in this constructor's body, the enterStep it
// reaches is already the one of this class.
frmTRXWizard::frmTRXWizard(Session &session, QWidget *owner)
    : WizardFrame(session, QStringLiteral("frmTRXWizard"), settings::TRXWizardIntroduction,
                  QStringLiteral("Transaction Wizard - "), QString::fromLatin1(HelpTopic::TransactionWizard), owner)
{
    m_left = new ProductEntryModel(this);
    m_right = new ProductEntryModel(this);
    buildPages();
    open();
}

// A page's number is its place in the order of the addPage calls. enterStep, mayGoOn, prepareDrop
// and setHeading use these numbers, so a page added or moved here means changing them as well.
void frmTRXWizard::buildPages()
{
    addIntroductionPage(QStringLiteral("Transaction Wizard"),
                        {QStringLiteral("Welcome to the Transaction Wizard, the easy way to perform Transactions with "
                                        "Clients and/or Suppliers."),
                         QStringLiteral("You can use this Wizard to automatically issue Invoices, Credit Notes and "
                                        "Orders.")});

    // 1: the type.
    QVBoxLayout *p1 = addPage(QStringLiteral("Transaction Selection"));
    p1->addWidget(explanation(
        QStringLiteral("The first step is to select which type of transaction you wish to perform."), page(1)));
    p1->addWidget(explanation(QStringLiteral("Select from Invoice, Credit Note or Order from the options below, and "
                                             "click 'Next' to continue."),
                              page(1)));
    auto *types = new QGroupBox(QStringLiteral("Transaction"), page(1));
    types->setObjectName(QStringLiteral("fraTrxType"));
    auto *typesLayout = new QVBoxLayout(types);
    const char *captions[3] = {"Invoice", "Credit Note", "Order"};
    for (int i = 0; i < 3; ++i) {
        radTrxType[i] = new QRadioButton(QString::fromLatin1(captions[i]), types);
        radTrxType[i]->setObjectName(QStringLiteral("radTrxType%1").arg(i));
        typesLayout->addWidget(radTrxType[i]);
        // clicked comes from the user and not from setChecked, so code that checks an option must
        // call radTrxType_Click itself, as prepareDrop does.
        connect(radTrxType[i], &QRadioButton::clicked, this, [this, i] { radTrxType_Click(i); });
    }
    types->setMaximumWidth(190);
    p1->addWidget(types);
    p1->addStretch(1);

    // 2: the recipient.
    QVBoxLayout *p2 = addPage(QStringLiteral("Customer Selection"));
    p2->addWidget(explanation(
        QStringLiteral("Now choose the Client or Supplier you wish to enter into a transaction with."), page(2)));
    p2->addWidget(explanation(
        QStringLiteral("From the Drop Down box below, choose the desired party, then click 'Next' to continue."),
        page(2)));
    auto *grid = new QGridLayout;
    const char *labels[3] = {"Customer Code:", "Contact Person:", "Company Name:"};
    const char *placeholders[3] = {"Code", "Contact", "Company"};
    for (int i = 0; i < 3; ++i) {
        lblRecipient[i] = new QLabel(QString::fromLatin1(labels[i]), page(2));
        lblRecipient[i]->setObjectName(QStringLiteral("lblRecipient%1").arg(i));
        cmbRecipient[i] = new QComboBox(page(2));
        cmbRecipient[i]->setObjectName(QStringLiteral("cmbRecipient%1").arg(i));
        cmbRecipient[i]->setEditable(true);
        cmbRecipient[i]->setInsertPolicy(QComboBox::NoInsert);
        // Qt's own completer is removed because RecipientBoxKeys completes the text in
        // recipientEdited; two completers would both change what is being typed.
        cmbRecipient[i]->setCompleter(nullptr);
        cmbRecipient[i]->lineEdit()->setPlaceholderText(QString::fromLatin1(placeholders[i]));
        // Enter stays in the box and makes "&Next >" the way on.
        m_recipientKeys[i] = new RecipientBoxKeys(cmbRecipient[i], RecipientBoxKeys::Enter::Taken);
        connect(m_recipientKeys[i], &RecipientBoxKeys::selectionCleared, this, [this, i] { deselectRecipients(i); });
        // Enter enables "&Next >" whether or not the text names a listed recipient; mayGoOn makes
        // that check when the user moves on.
        connect(m_recipientKeys[i], &RecipientBoxKeys::enterPressed, this, [this] { enableNext(); });
        lblRecipient[i]->setBuddy(cmbRecipient[i]);
        grid->addWidget(lblRecipient[i], i, 0);
        grid->addWidget(cmbRecipient[i], i, 1);
        // textEdited reports typing but not text set by code, and activated below reports a choice
        // made by the user, so neither fires when a row is merely set from here.
        connect(cmbRecipient[i]->lineEdit(), &QLineEdit::textEdited, this,
                [this, i](const QString &text) { recipientEdited(i, text); });
        connect(cmbRecipient[i], &QComboBox::activated, this, [this, i](int row) { recipientChosen(i, row); });
    }
    grid->setColumnStretch(1, 1);
    p2->addSpacing(12);
    p2->addLayout(grid);
    p2->addStretch(1);

    // 3: the products.
    QVBoxLayout *p3 = addPage(QStringLiteral("Product Selection"));
    p3->addWidget(explanation(QStringLiteral("Choose the products you wish to include."), page(3)));
    auto *frame = new QGroupBox(QStringLiteral("Add Products"), page(3));
    frame->setObjectName(QStringLiteral("fraAddProducts"));
    auto *fgrid = new QGridLayout(frame);
    cmbCategories = new QComboBox(frame);
    cmbCategories->setObjectName(QStringLiteral("cmbCategories"));
    lsvLeft = productList(QStringLiteral("lsvLeft"), m_left, frame);
    lsvRight = productList(QStringLiteral("lsvRight"), m_right, frame);
    cmdAdd = new QPushButton(QStringLiteral("&>"), frame);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdRemove = new QPushButton(QStringLiteral("&<"), frame);
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    for (QPushButton *b : {cmdAdd, cmdRemove}) {
        // In a dialog, push buttons are auto-default and would take Enter from the navigation
        // button while focused.
        b->setAutoDefault(false);
        b->setFixedSize(24, 28);
    }
    auto *moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(cmdAdd);
    moves->addWidget(cmdRemove);
    moves->addStretch(1);
    fgrid->addWidget(cmbCategories, 0, 0);
    fgrid->addWidget(lsvLeft, 1, 0);
    fgrid->addLayout(moves, 0, 1, 2, 1);
    fgrid->addWidget(lsvRight, 0, 2, 2, 1);
    p3->addWidget(frame, 1);
    // Emptying and refilling the box changes its index too. The flag keeps those changes from
    // running a product query each; enterStep fills the list once afterwards.
    connect(cmbCategories, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_fillingCategories)
            FillProducts();
    });
    connect(cmdAdd, &QPushButton::clicked, this, &frmTRXWizard::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmTRXWizard::cmdRemove_Click);
    connect(lsvLeft, &QTreeView::doubleClicked, this, &frmTRXWizard::cmdAdd_Click);
    connect(lsvRight, &QTreeView::doubleClicked, this, &frmTRXWizard::cmdRemove_Click);
    lsvLeft->installEventFilter(this);
    lsvRight->installEventFilter(this);

    // 4: the summary.
    QVBoxLayout *p4 = addPage(QStringLiteral("Complete!"));
    p4->addWidget(explanation(QStringLiteral("You have successfully entered your transaction information."), page(4)));
    lblDetails = explanation(QStringLiteral("Transaction details:"), page(4));
    lblDetails->setObjectName(QStringLiteral("lblDetails"));
    p4->addWidget(lblDetails, 1);
}

namespace {

// The wizard is closed by now; the transaction window builds the document.
void handOver(Session &session, QWidget *owner, frmTransactions *target, const WizardTransactionRequest &r)
{
    // An existing window takes the document and stays under its owner's control. Otherwise a
    // window is made for this one document, with its wizard buttons connected before the document
    // is built.
    if (target) {
        target->WizardTransaction(r.type, r.recipient, r.productCodes);
        return;
    }
    frmTransactions window(session, owner);
    connectWizards(session, window);
    window.WizardTransaction(r.type, r.recipient, r.productCodes);
}

} // namespace

bool frmTRXWizard::TransactionWizard(Session &session, QWidget *owner, frmTransactions *target)
{
    // The inner block destroys the wizard before the hand-over, so the request is copied out
    // first. Leaving by any way other than accept() counts as cancelled.
    WizardTransactionRequest request;
    {
        frmTRXWizard w(session, owner);
        if (w.exec() != QDialog::Accepted)
            return true;
        request = w.request();
    }
    handOver(session, owner, target, request);
    return false;
}

void frmTRXWizard::DropWizard(Session &session, QWidget *owner, qint32 trxType, const QString &listKind,
                              const DroppedItems &dropped)
{
    // Checked before a wizard is built, so that an unknown list kind costs no window and no
    // queries.
    if (listKind != QLatin1String("Products") && listKind != QLatin1String("Recipients"))
        return;
    WizardTransactionRequest request;
    {
        frmTRXWizard w(session, owner);
        if (!w.prepareDrop(trxType, listKind, dropped) || w.exec() != QDialog::Accepted)
            return;
        request = w.request();
    }
    handOver(session, owner, nullptr, request);
}

// Sets the type, then either the dropped recipient or the dropped products, and leaves the wizard
// on the first page that still needs the user. It runs before the wizard is visible, so what could
// not be taken over is kept in m_notice for showEvent.
bool frmTRXWizard::prepareDrop(qint32 trxType, const QString &listKind, const DroppedItems &dropped)
{
    const bool recipients = listKind == QLatin1String("Recipients");
    if (!recipients && listKind != QLatin1String("Products"))
        return false;
    if (!dropped.hasCodeColumn) {
        inform(wizardtext::codeColumnMissing());
        return false;
    }
    // A type that is not in the table falls back to option 2, Order.
    int option = 2;
    for (int i = 0; i < 3; ++i) {
        if (OptionTypes[i] == trxType)
            option = i;
    }
    // The handler is called directly because setChecked does not emit clicked. It also clears the
    // recipient and the right list, so it has to come before either is filled.
    radTrxType[option]->setChecked(true);
    radTrxType_Click(option);

    if (recipients) {
        // Only the first dropped recipient is used. With no items, or a code that is not a number,
        // ok stays false and the code is 0, which stands for no recipient.
        bool ok = false;
        const qint32 code = dropped.items.isEmpty() ? 0 : dropped.items.first().code.toInt(&ok);
        m_recipientCode = ok ? code : 0;
        // FillRecipients selects the row of m_recipientCode if the list for this type has it. The
        // code box therefore holds a listed code afterwards exactly when the dropped recipient can
        // be used.
        FillRecipients();
        if (offeredRowOfCodeBox() >= 0) {
            ShowStep(3);
            return true;
        }
        // Not offered for this type, or gone meanwhile: the user picks one.
        QString category;
        QString error;
        const bool read = ok && wizardsql::categoryOfRecipient(m_session.db(), code, &category, &error);
        m_notice = (!read || category.isEmpty()) ? wizardtext::recipientGone() : wizardtext::recipientNotOffered(m_type);
        // Cleared before page 2 is shown, so that its refill selects nothing and "&Next >" stays
        // disabled until a recipient is chosen.
        m_recipientCode = 0;
        ShowStep(2);
        return true;
    }

    // The recipient is still to be chosen, so the wizard starts there while the products wait in
    // the right list. Page 3 then leaves them out of the left list and enables "&Next >" at once.
    ShowStep(2);
    QList<qint32> codes;
    for (const ProductEntry &e : dropped.items) {
        bool ok = false;
        const qint32 c = e.code.toInt(&ok);
        if (ok)
            codes.append(c);
    }
    QSet<qint32> existing;
    QString error;
    if (!wizardsql::existingProducts(m_session.db(), codes, &existing, &error)) {
        // True all the same: the wizard is shown without the dropped products, and the user can
        // pick them by hand.
        readFailed(QStringLiteral("dragged products"), error);
        return true;
    }
    QStringList gone;
    // Keeps the dropped order and takes each product once. If 5, 7, 5 are dropped and 7 no longer
    // exists, the right list gets 5, the notice names 7, and the second 5 is passed over because
    // it is already there. Codes that are not numbers were never looked up and are reported as
    // gone too.
    for (const ProductEntry &e : dropped.items) {
        bool ok = false;
        const qint32 c = e.code.toInt(&ok);
        if (ok && existing.contains(c) && !m_right->containsCode(e.code))
            m_right->append(e);
        else if (!m_right->containsCode(e.code))
            gone.append(e.code);
    }
    if (!gone.isEmpty())
        m_notice = wizardtext::productsGone(gone);
    return true;
}

void frmTRXWizard::showEvent(QShowEvent *event)
{
    WizardFrame::showEvent(event);
    if (!m_notice.isEmpty()) {
        // The zero timer lets the show event finish, so the message box opens over a visible
        // wizard. The notice is cleared before the box runs its own event loop; a second show
        // event in the meantime then finds nothing to repeat.
        QTimer::singleShot(0, this, [this] {
            const QString text = m_notice;
            m_notice.clear();
            if (!text.isEmpty())
                inform(text);
        });
    }
}

WizardTransactionRequest frmTRXWizard::request() const
{
    return {m_type, m_recipientCode, m_right->codes()};
}

// ShowStep has disabled "&Next >" before calling this, so each page must enable it again when its
// condition is already met, for instance after "< &Back".
void frmTRXWizard::enterStep(int step)
{
    switch (step) {
    case 1:
        if (!m_typeCaption.isEmpty())
            enableNext();
        break;
    case 2:
        // The refill selects the recipient stored on entering page 3, so going back from there
        // keeps the choice.
        FillRecipients();
        break;
    case 3: {
        // The recipient is fixed here, from the code box, and not while the user types on page 2.
        // request() and finishWizard rely on this value.
        const int row = offeredRowOfCodeBox();
        m_recipientCode = row >= 0 ? m_rows.at(row).code : 0;
        // FillProducts reads the current category, so the categories come first; their refill does
        // not trigger it.
        FillCategories();
        FillProducts();
        updateNextForProducts();
        break;
    }
    case 4: {
        // The company of the recipient the document goes to, whatever else
        // the company box may hold by now.
        const int row = offeredRowOfCodeBox();
        const QString company = row >= 0 ? m_rows.at(row).company : cmbRecipient[CompanyBox]->currentText();
        lblDetails->setText(wizardtext::transactionSummary(m_type, company, m_right->codes()));
        // Must happen within the entry action: ShowStep calls showPictures next, which picks the
        // picture and the default button by the finished mark.
        markFinished();
        break;
    }
    default:
        break;
    }
}

// The last check of the recipient, needed because Enter in a box enables "&Next >" without one. A
// refusal puts the focus in the company box and disables the button until a recipient is chosen or
// Enter is pressed again.
bool frmTRXWizard::mayGoOn(int fromStep)
{
    if (fromStep != 2 || offeredRowOfCodeBox() >= 0)
        return true;
    inform(wizardtext::chooseRecipient(m_type));
    cmbRecipient[CompanyBox]->setFocus();
    disableNext();
    return false;
}

bool frmTRXWizard::finishWizard()
{
    // The recipient and the products were checked on the way here.
    return m_recipientCode != 0 && m_right->rowCount() > 0;
}

// Recipients and products are queried by type, so earlier choices are dropped with every click,
// even on the option already checked. Page 2 serves suppliers for orders and customers otherwise,
// which is why its heading and first label change here.
void frmTRXWizard::radTrxType_Click(int option)
{
    m_type = OptionTypes[option];
    const bool order = m_type == trxtype::Order;
    setHeading(2, order ? QStringLiteral("Supplier Selection") : QStringLiteral("Customer Selection"));
    lblRecipient[RecipientCodeBox]->setText(order ? QStringLiteral("Supplier Code:") : QStringLiteral("Customer Code:"));
    m_typeCaption = radTrxType[option]->text();
    m_recipientCode = 0;
    m_right->clear();
    enableNext();
}

// Reloads the recipients for the current type and selects m_recipientCode again if it is among
// them. m_updating makes recipientEdited and recipientChosen ignore changes made by the code
// itself.
void frmTRXWizard::FillRecipients()
{
    m_updating = true;
    for (QComboBox *box : cmbRecipient) {
        box->clear();
        box->setEditText(QString());
    }
    m_updating = false;
    QString error;
    if (!wizardsql::recipients(m_session.db(), m_type, &m_rows, &error)) {
        // Without rows offeredRowOfCodeBox finds nothing, so a failed read cannot leave a
        // recipient of the previous type selectable.
        m_rows.clear();
        readFailed(QStringLiteral("list of recipients"), error);
        return;
    }
    // The three lists are built in the order of m_rows, so one row number means the same recipient
    // in every box. Sorting a box or skipping an empty contact would break selectRecipientRow.
    QStringList codes, contacts, companies;
    for (const RecipientChoice &r : m_rows) {
        codes.append(QString::number(r.code));
        contacts.append(r.contact);
        companies.append(r.company);
    }
    m_updating = true;
    cmbRecipient[RecipientCodeBox]->addItems(codes);
    cmbRecipient[ContactBox]->addItems(contacts);
    cmbRecipient[CompanyBox]->addItems(companies);
    // Adding items to an empty combo box selects the first one; -1 takes that back, so no
    // recipient appears chosen by default.
    for (QComboBox *box : cmbRecipient)
        box->setCurrentIndex(-1);
    m_updating = false;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).code == m_recipientCode && m_recipientCode != 0) {
            selectRecipientRow(i);
            enableNext();
            break;
        }
    }
}

void frmTRXWizard::selectRecipientRow(int row)
{
    m_updating = true;
    for (QComboBox *box : cmbRecipient)
        box->setCurrentIndex(row);
    m_updating = false;
}

void frmTRXWizard::deselectRecipients(int typedBox)
{
    // The typed box shows no entry but keeps what was typed; the other two
    // follow it.
    m_updating = true;
    for (int i = 0; i < 3; ++i) {
        if (i == typedBox)
            clearSelectionKeepingText(cmbRecipient[i]);
        else
            cmbRecipient[i]->setCurrentIndex(-1);
    }
    m_updating = false;
}

void frmTRXWizard::recipientEdited(int box, const QString &text)
{
    if (m_updating)
        return;
    // The result has three cases: no value leaves everything as it is, a negative row means the
    // text matches no entry, and any other row is the match. On a match only the other two boxes
    // are set, so the text and cursor in the typed box are not disturbed.
    const std::optional<int> row = m_recipientKeys[box]->complete(text);
    if (!row)
        return;
    if (*row < 0) {
        deselectRecipients(box);
        disableNext();
        return;
    }
    m_updating = true;
    for (int i = 0; i < 3; ++i) {
        if (i != box)
            cmbRecipient[i]->setCurrentIndex(*row);
    }
    m_updating = false;
    enableNext();
}

void frmTRXWizard::recipientChosen(int /*box*/, int row)
{
    if (m_updating || row < 0)
        return;
    selectRecipientRow(row);
    enableNext();
}

// Goes by the text and not by the current index, so a code typed in full counts as well. The text
// " 12 " is trimmed, read as 12 and looked up in m_rows; text that is not a number gives -1.
int frmTRXWizard::offeredRowOfCodeBox() const
{
    bool ok = false;
    const qint32 code = cmbRecipient[RecipientCodeBox]->currentText().trimmed().toInt(&ok);
    if (!ok)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).code == code)
            return i;
    }
    return -1;
}

bool frmTRXWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // One list's selection at a time, so "&>" and "&<" are never ambiguous.
        if (watched == lsvLeft)
            lsvRight->clearSelection();
        else if (watched == lsvRight)
            lsvLeft->clearSelection();
    }
    return WizardFrame::eventFilter(watched, event);
}

void frmTRXWizard::FillCategories()
{
    m_fillingCategories = true;
    cmbCategories->clear();
    QString error;
    const bool ok = wizardsql::categories(m_session.db(), m_type, &m_categories, &error);
    // Row 0 is added even when the read failed, so the box is never empty and FillProducts can
    // still run.
    cmbCategories->addItem(QStringLiteral("(All Categories)"), QString());
    if (ok) {
        for (const CategoryChoice &c : m_categories)
            cmbCategories->addItem(c.description, c.id);
    }
    cmbCategories->setCurrentIndex(0);
    m_fillingCategories = false;
    // Reported only after the flag is reset, because the message box runs an event loop in which
    // signals are handled.
    if (!ok)
        readFailed(QStringLiteral("product categories"), error);
}

void frmTRXWizard::FillProducts()
{
    WaitCursor wait;
    const QString id = cmbCategories->currentIndex() > 0 ? cmbCategories->currentData().toString() : QString();
    QList<ProductChoice> rows;
    QString error;
    if (!wizardsql::products(m_session.db(), m_type, id, &rows, &error)) {
        // The old rows are removed so that products of another type or category cannot be added
        // after a failed read.
        m_left->clear();
        NormalCursor normal;
        readFailed(QStringLiteral("products"), error);
        return;
    }
    QList<ProductEntry> entries;
    for (const ProductChoice &p : rows) {
        const QString code = QString::number(p.code);
        // Products already chosen are left out, so the same one cannot be added twice.
        if (!m_right->containsCode(code))
            entries.append({code, p.description});
    }
    m_left->setEntries(entries);
}

void frmTRXWizard::MoveSelected(QTreeView *from, QTreeView *to)
{
    WaitCursor wait;
    auto *fromModel = static_cast<ProductEntryModel *>(from->model());
    auto *toModel = static_cast<ProductEntryModel *>(to->model());
    // The row numbers are collected first, because taking rows out of the model changes the
    // selection they come from.
    QList<int> rows;
    for (const QModelIndex &i : from->selectionModel()->selectedRows())
        rows.append(i.row());
    for (const ProductEntry &e : fromModel->take(rows))
        toModel->append(e);
    // Focusing the source list also clears the selection of the other one through eventFilter. Its
    // first row is then selected, so repeated clicks on the button move one product after another.
    from->setFocus();
    if (fromModel->rowCount() > 0) {
        from->setCurrentIndex(fromModel->index(0, 0));
        from->selectionModel()->select(fromModel->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void frmTRXWizard::cmdAdd_Click()
{
    MoveSelected(lsvLeft, lsvRight);
    updateNextForProducts();
}

void frmTRXWizard::cmdRemove_Click()
{
    // The move puts the rows at the end of the left list whatever their category, so FillProducts
    // then rebuilds that list from the database. A product removed while another category is shown
    // therefore disappears from both lists until its own category, or all of them, is selected.
    MoveSelected(lsvRight, lsvLeft);
    FillProducts();
    updateNextForProducts();
}

void frmTRXWizard::updateNextForProducts()
{
    // The same condition as in finishWizard: a transaction needs at least one product.
    if (m_right->rowCount() > 0)
        enableNext();
    else
        disableNext();
}

void frmTRXWizard::readFailed(const QString &what, const QString &reason)
{
    // Reads can fail under a wait cursor, which must not stay over a message box. While
    // prepareDrop runs the wizard is still hidden, so the box belongs to the owner window then.
    NormalCursor normal;
    QMessageBox::warning(isVisible() ? static_cast<QWidget *>(this) : parentWidget(),
                         QString::fromLatin1(ProgramInfo::title), wizardtext::readFailed(what, reason));
}

} // namespace mercanta
