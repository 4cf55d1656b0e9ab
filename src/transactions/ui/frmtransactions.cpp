/*
 * Shows one invoice, credit note or purchase order at a time in a modal window and turns keys,
 * clicks and toolbar commands into changes of the TrxDocument behind it. A switch of document runs
 * through load() or creditInvoice(), which point the line model at the new document before the old
 * one is destroyed, then refill header, recipients and totals while m_loading keeps field handlers
 * from writing back. Edits stay in the document until saveDocument() stores them. runCommand() and
 * escapePressed() first take a recipient still being typed, so that it counts when they look for
 * unsaved changes.
 */
#include "transactions/ui/frmtransactions.h"

#include "common/programinfo.h"
#include "common/twips.h"
#include "common/ui/numerickeyfilter.h"
#include "common/ui/pictures.h"
#include "common/ui/recipientboxkeys.h"
#include "common/ui/waitcursor.h"
#include "csv/ui/csvmenu.h"
#include "editors/ui/frmclients.h"
#include "help/helpbook.h"
#include "help/ui/frmhelp.h"
#include "reports/ui/runreport.h"
#include "transactions/lineediting.h"
#include "transactions/trxtypes.h"
#include "transactions/ui/lineitemsview.h"
#include "transactions/ui/productcodeedit.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mercanta {

namespace {

// The two usual keys for opening a drop-down list, F4 and Alt+Down. The modifiers are compared as
// a whole, so Alt+F4 does not match and still closes the window.
bool isDropDownKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier)
           || (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier);
}


int px(double twips)
{
    return twipsToPixels(twips);
}

QMessageBox::StandardButton ask(QWidget *owner, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ProgramInfo::title), text, buttons, owner);
    // Callers such as runCommand() hold a WaitCursor while they ask; the normal pointer is needed
    // for as long as the box waits for an answer.
    NormalCursor normal;
    return QMessageBox::StandardButton(box.exec());
}

void tell(QWidget *owner, const QString &text)
{
    ask(owner, text, QMessageBox::Ok);
}

// The type behind each radio button: radType[i] stands for TypeCodes[i]. The order must stay that
// of typeCaptions in buildControls(), or showHeader() would mark the wrong button.
const int TypeCodes[3] = {TrxType::Invoice, TrxType::CreditNote, TrxType::PurchaseOrder};

} // namespace

// Starts with an empty TrxDocument, so that m_doc can be used by the handlers before the first
// load(). Nothing is read into the window here; OpenTransaction(), WizardTransaction() and
// OrderTransaction() do that.
frmTransactions::frmTransactions(Session &session, QWidget *owner)
    : QDialog(owner), m_session(session), m_doc(std::make_unique<TrxDocument>())
{
    setObjectName(QStringLiteral("frmTransactions"));
    setWindowTitle(QStringLiteral("Transaction"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // Made before buildControls(), which hands the model to the grid and connects to its signals.
    m_lines = new LineItemsModel(LineItemsModel::catalogueOf(session.db()), this);
    buildControls();
    // Only forgets which kind of recipients was listed. The box is not refilled at once, which
    // could disturb a name being typed; the next listRecipients() finds no kind remembered and
    // reads the table again.
    connect(&session.events, &DataEvents::changed, this, [this](const DataChanges &changes) {
        if (touchesTable(changes, QStringLiteral("RECIPIENTS")))
            m_recipientsOfSuppliers.reset();
    });
    // Opens larger than its 8415 x 4065 twips layout, so that the toolbar's
    // words and a page of lines fit.
    resize(px(13800), px(6600));
    // Keeps the toolbar from being squeezed until its last buttons, the date and the Processed box
    // move into an overflow menu.
    setMinimumWidth(tlbTransaction->sizeHint().width());
}

frmTransactions::~frmTransactions()
{
    // Hiding the widgets moves the focus, which must not reach the members
    // already gone.
    m_closing = true;
    cmbRecipient->removeEventFilter(this);
    cmbRecipient->disconnect(this);
    cmbRecipient->lineEdit()->disconnect(this);
    // The document belongs to m_doc, a member that is destroyed before QObject deletes the child
    // objects. The model is such a child and lives a little longer, so it must let go of the
    // document here.
    m_lines->setDocument(nullptr);
}

// Accepting and rejecting both end here. m_closing is set before the window hides, because hiding
// moves the focus and would otherwise let takeRecipient() ask about a half-typed name after the
// user has left; load() clears the flag when the window is used again.
void frmTransactions::done(int result)
{
    m_closing = true;
    calDate->hide();
    QDialog::done(result);
}

// Builds the window from top to bottom: toolbar, header fields, totals bar, caption and grid, then
// the calendar that pops up over them. It runs once, from the constructor, and leaves the fields
// empty until showHeader() fills them.
void frmTransactions::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    tlbTransaction = new QToolBar(this);
    tlbTransaction->setObjectName(QStringLiteral("tlbTransaction"));
    // Pictures where there are pictures, words elsewhere, so that the date
    // and the Processed box fit beside the buttons.
    tlbTransaction->setToolButtonStyle(Qt::ToolButtonTextOnly);
    using C = TrxCommand;
    struct Description {
        TrxCommand command;
        const char *key; // object name, caption and picture
        const char *tip;
        QKeySequence shortcut;
    };
    // Each group follows a separator; in the order of the enumeration.
    const std::initializer_list<Description> groups[] = {
        {{C::Wizard, "Wizard", "Wizard", {}},
         {C::New, "New", "New", QKeySequence::New},
         {C::Save, "Save", "Save", QKeySequence::Save},
         {C::Cancel, "Cancel", "Cancel", {}}},
        {{C::Print, "Print", "Print", {}},
         {C::Search, "Search", "Search", {}},
         {C::Credit, "Credit...", "Credit this invoice: a new credit note with its lines", {}}},
        {{C::Begin, "Begin", "First Transaction", {}},
         {C::Back, "Back", "Previous Transaction", {}},
         {C::Forward, "Forward", "Next Transaction", {}},
         {C::End, "End", "Last Transaction", {}}},
        {{C::Refresh, "Refresh", "Refresh", QKeySequence(Qt::Key_F5)}},
        {{C::Info, "Info", "Information", {}}},
    };
    for (const auto &group : groups) {
        tlbTransaction->addSeparator();
        for (const Description &d : group) {
            const QString key = QString::fromLatin1(d.key);
            QAction *a = tlbTransaction->addAction(key);
            a->setObjectName(key);
            a->setToolTip(QString::fromLatin1(d.tip));
            if (!d.shortcut.isEmpty())
                a->setShortcut(d.shortcut);
            // An action with a picture shows that alone, against the toolbar's text-only style;
            // its words remain in the tooltip.
            if (hasPicture(key)) {
                a->setIcon(picture(key));
                if (auto *b = qobject_cast<QToolButton *>(tlbTransaction->widgetForAction(a)))
                    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            }
            // The handler outlives the local table, so it keeps its own copy of the command, not a
            // reference to the entry.
            const TrxCommand command = d.command;
            connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
            // Stored under the command's enumeration value, which is how action() finds it again,
            // whatever its place on the toolbar.
            m_actions[std::size_t(command)] = a;
        }
    }
    // A command added to the enumeration but not to the table above would leave a null entry, and
    // the first action() call for it would crash; a debug build stops here instead.
    Q_ASSERT(std::all_of(m_actions.begin(), m_actions.end(), [](QAction *a) { return a; }));
    // A tool button drops a trailing "..." from its action's text; this one keeps it.
    action(C::Credit)->setIconText(action(C::Credit)->text());
    // A click flips the check mark by itself; showDetails() then sets it from m_detailsShown, so
    // that the mark also follows the Details button.
    action(C::Info)->setCheckable(true);
    // Wizard and Search do nothing but emit a signal, so both stay off until updateToolbar() finds
    // a receiver connected.
    action(C::Wizard)->setEnabled(false);
    action(C::Search)->setEnabled(false);

    auto *dateBox = new QWidget(tlbTransaction);
    dateBox->setObjectName(QStringLiteral("Date"));
    auto *dateRow = new QHBoxLayout(dateBox);
    dateRow->setContentsMargins(px(120), 0, px(60), 0);
    txtDate = new QLineEdit(dateBox);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    // The date cannot be typed: a click on the field opens the calendar through eventFilter(), and
    // pickDate() writes the choice back. No text ever has to be parsed as a date.
    txtDate->setReadOnly(true);
    txtDate->setMinimumWidth(px(1950));
    txtDate->installEventFilter(this);
    cmdDate = new QToolButton(dateBox);
    cmdDate->setObjectName(QStringLiteral("cmdDate"));
    cmdDate->setArrowType(Qt::DownArrow);
    cmdDate->setToolTip(QStringLiteral("Choose the date"));
    connect(cmdDate, &QToolButton::clicked, this, &frmTransactions::showCalendar);
    chkProcessed = new QCheckBox(QStringLiteral("Processed:"), dateBox);
    chkProcessed->setObjectName(QStringLiteral("chkProcessed"));
    chkProcessed->setLayoutDirection(Qt::RightToLeft); // caption to the left of the box
    // toggled also fires when showHeader() sets the box for a stored document. Without the
    // m_loading check, opening a processed document would count as the user ticking the box.
    connect(chkProcessed, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            m_doc->setProcessTicked(on);
    });
    dateRow->addWidget(txtDate);
    dateRow->addWidget(cmdDate);
    dateRow->addSpacing(px(200));
    dateRow->addWidget(chkProcessed);
    tlbTransaction->addWidget(dateBox);
    outer->addWidget(tlbTransaction);

    auto *header = new QWidget(this);
    auto *grid = new QGridLayout(header);
    auto label = [header](const QString &name, const QString &text) {
        auto *l = new QLabel(text, header);
        l->setObjectName(name);
        return l;
    };
    txtNumber = new QLineEdit(header);
    txtNumber->setObjectName(QStringLiteral("txtNumber"));
    txtNumber->setEnabled(false);
    lblRecipient = label(QStringLiteral("lblRecipient"), QStringLiteral("Recipient:"));
    cmbRecipient = new QComboBox(header);
    cmbRecipient->setObjectName(QStringLiteral("cmbRecipient"));
    cmbRecipient->setEditable(true);
    // A typed name must not become an entry by itself: the entries mirror m_recipients, and a new
    // name joins them once NewClient() has stored it.
    cmbRecipient->setInsertPolicy(QComboBox::NoInsert);
    cmbRecipient->setCompleter(nullptr); // completed by our own rule
    cmbRecipient->setMinimumWidth(px(1935));
    cmbRecipient->installEventFilter(this);
    m_recipientKeys = new RecipientBoxKeys(cmbRecipient);
    connect(cmbRecipient->lineEdit(), &QLineEdit::textEdited, this, &frmTransactions::completeRecipient);
    // activated fires for a choice made by the user, not when the program changes the index, so
    // filling the list never sets a recipient.
    connect(cmbRecipient, &QComboBox::activated, this, [this](int) { takeRecipient(); });
    txtReference = new QLineEdit(header);
    txtReference->setObjectName(QStringLiteral("txtReference"));
    txtReference->setMaxLength(50);
    // textEdited reports typing only, not setText(). The reference and the remark therefore need
    // no m_loading check, unlike the discount, which listens to textChanged.
    connect(txtReference, &QLineEdit::textEdited, this, [this](const QString &t) { m_doc->setReference(t); });
    grid->addWidget(label(QStringLiteral("lblLabels0"), QStringLiteral("Number:")), 0, 0);
    grid->addWidget(txtNumber, 0, 1);
    grid->addWidget(lblRecipient, 1, 0);
    grid->addWidget(cmbRecipient, 1, 1);
    grid->addWidget(label(QStringLiteral("lblLabels4"), QStringLiteral("Reference:")), 2, 0);
    grid->addWidget(txtReference, 2, 1);

    fraType = new QGroupBox(QStringLiteral("Transaction Type"), header);
    fraType->setObjectName(QStringLiteral("fraType"));
    auto *types = new QVBoxLayout(fraType);
    const QString typeCaptions[3] = {QStringLiteral("Invoice"), QStringLiteral("Credit Note"), QStringLiteral("Order")};
    for (int i = 0; i < 3; ++i) {
        radType[i] = new QRadioButton(typeCaptions[i], fraType);
        radType[i]->setObjectName(QStringLiteral("radType%1").arg(i));
        radType[i]->setEnabled(false); // a document never changes its type
        types->addWidget(radType[i]);
    }
    grid->addWidget(fraType, 0, 2, 3, 1);

    auto *right = new QGridLayout;
    txtComment = new QLineEdit(header);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    txtComment->setMaxLength(50);
    txtComment->setPlaceholderText(QStringLiteral("<Enter remarks here.>"));
    txtComment->installEventFilter(this);
    connect(txtComment, &QLineEdit::textEdited, this, [this](const QString &t) { m_doc->setRemark(t); });
    txtDiscount = new QLineEdit(header);
    txtDiscount->setObjectName(QStringLiteral("txtDiscount"));
    txtDiscount->setMaximumWidth(px(915));
    txtDiscount->setMaxLength(10); // "100" or less, with decimals: any longer text is no percentage
    new NumericKeyFilter(txtDiscount);
    // Keeps the box between 0 and 100 by correcting the text and letting the correction come back
    // through this same handler. "150" parses above 100, so setText("100") runs the handler a
    // second time; that inner call stores 100 and refreshes the totals, and the outer one then
    // selects the text and returns. An emptied box becomes a selected "0" in the same way, so the
    // next digit replaces it. While a document is loading the value is shown but not written back.
    connect(txtDiscount, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty()) {
            txtDiscount->setText(QStringLiteral("0"));
            txtDiscount->selectAll();
            return;
        }
        const auto value = Decimal4::parse(text);
        if (value && *value > Decimal4::whole(100)) {
            txtDiscount->setText(QStringLiteral("100"));
            txtDiscount->selectAll();
            return;
        }
        // A lone "." is no number yet: it counts as 0, as the empty box does,
        // so that the totals never show a discount the box does not.
        if (!m_loading)
            m_doc->setDiscount(value.value_or(Decimal4()));
        showTotals();
    });
    cmdDetails = new QPushButton(QStringLiteral("Details >>"), header);
    cmdDetails->setObjectName(QStringLiteral("cmdDetails"));
    cmdDetails->setAutoDefault(false); // Enter in a field must not toggle the details
    // Flips the same m_detailsShown as the Info command, so either control can undo the other.
    connect(cmdDetails, &QPushButton::clicked, this, [this] {
        WaitCursor wait;
        m_detailsShown = !m_detailsShown;
        showDetails();
    });
    right->addWidget(txtComment, 0, 0, 1, 3);
    right->addWidget(label(QStringLiteral("lblDiscount"), QStringLiteral("Discount(%):")), 1, 0);
    right->addWidget(txtDiscount, 2, 0);
    right->setColumnStretch(1, 1);
    right->addWidget(cmdDetails, 2, 2);
    grid->addLayout(right, 0, 3, 3, 1);
    grid->setColumnStretch(3, 1);
    outer->addWidget(header);

    stbTransactions = new QStatusBar(this);
    stbTransactions->setObjectName(QStringLiteral("stbTransactions"));
    stbTransactions->setSizeGripEnabled(false);
    // Pairs of object name and first text. The name is also the key in m_panels, and the rest of
    // the code finds a panel by that string, so a renamed panel must be renamed at every lookup;
    // value() would return null for the old name.
    const char *panels[][2] = {{"Placeholder", ""}, {"VAT", "VAT:"}, {"VATAmount", ""}, {"Total", "Total:"},
                               {"TotalAmount", ""}};
    for (const auto &p : panels) {
        auto *l = new QLabel(QString::fromUtf8(p[1]), stbTransactions);
        l->setObjectName(QString::fromLatin1(p[0]));
        // The stretching panel on the left stays empty until showStockWarning() writes to it; the
        // others are permanent widgets, which sit at the right and are not covered by temporary
        // status messages.
        if (qstrcmp(p[0], "Placeholder") == 0)
            stbTransactions->addWidget(l, 1);
        else
            stbTransactions->addPermanentWidget(l);
        m_panels.insert(QString::fromLatin1(p[0]), l);
    }
    m_panels.value(QStringLiteral("VATAmount"))->setMinimumWidth(px(1200));
    m_panels.value(QStringLiteral("TotalAmount"))->setMinimumWidth(px(1400));
    m_panels.value(QStringLiteral("VATAmount"))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_panels.value(QStringLiteral("TotalAmount"))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    outer->addWidget(stbTransactions);

    // The grid's caption bar.
    auto *gridCaption = new QLabel(QStringLiteral("Transaction Items"), this);
    gridCaption->setObjectName(QStringLiteral("lblLineItems"));
    gridCaption->setAlignment(Qt::AlignCenter);
    gridCaption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    outer->addWidget(gridCaption);

    dbgLineItems = new LineItemsView(m_session.db(), m_lines, this);
    dbgLineItems->setObjectName(QStringLiteral("dbgLineItems"));
    dbgLineItems->verticalHeader()->setDefaultSectionSize(dbgLineItems->fontMetrics().height() + 6);
    dbgLineItems->installEventFilter(this);
    // Widths in twips, one per model column and in the model's column order. The loop reads
    // ColumnCount entries, so a column added to the model needs a width here too, or the read runs
    // past the array.
    const int widths[] = {800, 2300, 430, 255, 345, 525, 855, 855, 700, 1035};
    for (int c = 0; c < LineItemsModel::ColumnCount; ++c)
        dbgLineItems->setColumnWidth(c, px(widths[c]) + 10);
    dbgLineItems->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(dbgLineItems, 1);
    // The document's lines as a CSV file, from the grid's context menu.
    auto *exportLines = new QAction(QStringLiteral("Export Lines..."), dbgLineItems);
    exportLines->setObjectName(QStringLiteral("mnuExportLines"));
    // Exports from the model, so the file is made from the lines as the window holds them, unsaved
    // edits included.
    connect(exportLines, &QAction::triggered, this, [this] { csvui::exportList(this, *m_lines, QStringLiteral("Export Lines")); });
    dbgLineItems->addAction(exportLines);
    dbgLineItems->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_lines, &LineItemsModel::refused, this, [this](const QString &message) {
        // The model reports a refusal while its own call is still running, possibly with a cell
        // editor open. A zero timer lets that call return first; a message box opened at once
        // would run its event loop inside it.
        QTimer::singleShot(0, this, [this, message] { tell(this, message); });
    });
    // An edited line changes the totals for every type. The stock warning is for invoices alone,
    // since a credit note or a purchase order takes nothing off the shelf.
    connect(m_lines, &LineItemsModel::linesEdited, this, [this](int row) {
        showTotals();
        if (m_doc->type() == TrxType::Invoice)
            showStockWarning(row);
    });
    // The warning describes the current line, so it has to be worked out again when the user moves
    // to another row, even if nothing was edited.
    connect(dbgLineItems->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_doc->type() == TrxType::Invoice)
                    showStockWarning(current.row());
            });

    // Tab follows the header as it reads, then the lines; the toolbar's date
    // and Processed box come last.
    QWidget *order[] = {cmbRecipient, txtReference, txtComment, txtDiscount, cmdDetails,
                        dbgLineItems, txtDate,      cmdDate,    chkProcessed, txtNumber};
    // setTabOrder() links two widgets at a time; running it over neighbouring pairs in order makes
    // one chain of the whole list.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    calDate = new QCalendarWidget(this);
    calDate->setObjectName(QStringLiteral("calDate"));
    // As a popup the calendar closes when the user clicks elsewhere. It is built once and reused,
    // so showCalendar() sets its date each time.
    calDate->setWindowFlags(Qt::Popup);
    calDate->setGridVisible(true);
    calDate->hide();
    // clicked serves the mouse and activated also the Enter key. A double click may raise both;
    // the second call then sets the same date again.
    connect(calDate, &QCalendarWidget::clicked, this, &frmTransactions::pickDate);
    connect(calDate, &QCalendarWidget::activated, this, &frmTransactions::pickDate);
}

// Fills the window first and then shows it, so that it never appears empty. exec() returns when
// the window closes; if the window is already on screen, the document is just replaced and the
// call returns at once, which avoids a second event loop for the same dialog.
void frmTransactions::OpenTransaction(int type, int number)
{
    load(type, number);
    if (!isVisible()) {
        NormalCursor normal;
        exec();
    }
}

// Makes an unsaved document from the wizard's choices. The product codes arrive as text: the first
// pass collects those that are numbers, so that the products can be read in one call, and the
// second goes through the texts again, so that lines follow the wizard's order and not that of the
// hash. Products that cannot be used are gathered and reported together at the end.
void frmTransactions::WizardTransaction(int type, int recipient, const QStringList &productCodes)
{
    load(type, 0);
    m_doc->setRecipient(recipient);
    QStringList missing;
    QStringList unreadable; // products whose prices or values cannot be read
    QList<int> codes;
    for (const QString &text : productCodes) {
        bool ok = false;
        if (const int code = text.trimmed().toInt(&ok); ok)
            codes.append(code);
    }
    QHash<int, trxsql::ProductRead> products;
    QString error;
    // When the reading fails as a whole, the second pass is skipped: the document opens without
    // lines, and one error stands for the entire list.
    if (!trxsql::readProducts(m_session.db(), codes, &products, &error)) {
        unreadable << error; // none of them could be read
    } else {
        for (const QString &text : productCodes) {
            bool ok = false;
            const int code = text.trimmed().toInt(&ok);
            // A text that is no number and a code the hash does not hold both give a default
            // ProductRead, so the status checks below treat them alike.
            const trxsql::ProductRead p = ok ? products.value(code) : trxsql::ProductRead{};
            if (p.status == trxsql::ReadStatus::Missing)
                missing << text;
            else if (p.status == trxsql::ReadStatus::Found)
                m_doc->appendWizardLine(p.product);
            else
                unreadable << p.error;
        }
    }
    // The lines were appended straight to the document, past the model that load() had already
    // attached. Handing the document over again makes the grid take them up. The recipient was
    // also set after load(), hence the second listRecipients().
    m_lines->setDocument(m_doc.get());
    listRecipients();
    showTotals();
    // Made by the wizard: its number is shown at once.
    txtNumber->setText(QString::number(m_doc->header().number));
    showMadeDocument(missing, unreadable);
}

// A document made from a list of products: says which were left out, then
// shows the window when it is not shown yet.
void frmTransactions::showMadeDocument(const QStringList &missing, const QStringList &unreadable)
{
    if (!missing.isEmpty())
        tell(this, QStringLiteral("These products are no longer in the catalogue and were left out: %1.")
                       .arg(missing.join(QStringLiteral(", "))));
    if (!unreadable.isEmpty())
        tell(this, QStringLiteral("These products were left out:\n\n") + unreadable.join(QStringLiteral("\n\n")));
    if (!isVisible()) {
        NormalCursor normal;
        exec();
    }
}

// Makes an unsaved purchase order for one supplier, much as WizardTransaction() does, but reads
// the products one by one and gives each line its quantity. A failed read costs that one product;
// the loop goes on with the rest.
void frmTransactions::OrderTransaction(int supplier, const QList<OrderItem> &items)
{
    // The clamp below cuts quantities at MaxQuantity. Should the order list ever allow more than a
    // line can hold, the build fails here, and no quantity is cut silently.
    static_assert(OrderLineLimit == MaxQuantity);
    load(TrxType::PurchaseOrder, 0);
    m_doc->setRecipient(supplier);
    QStringList missing, unreadable;
    for (const OrderItem &item : items) {
        ProductFacts p;
        QString error;
        const auto status = trxsql::readProduct(m_session.db(), item.code, &p, &error);
        // The clamp turns a quantity of -3 into 0 and one above the limit into MaxQuantity; the
        // product still gets its line either way.
        if (status == trxsql::ReadStatus::Found)
            m_doc->appendSingleLine(p, std::clamp(item.quantity, 0, MaxQuantity));
        else if (status == trxsql::ReadStatus::Failed)
            unreadable << error;
        else
            missing << QString::number(item.code);
    }
    m_lines->setDocument(m_doc.get());
    listRecipients();
    showTotals();
    showMadeDocument(missing, unreadable);
}

// Replaces the shown document with a stored one, or with a new one for number 0. It asks nothing
// about unsaved changes, so callers must have settled those, as runCommand() does through
// leaveCheck(). When opening fails or finds nothing, the window shows the new document that open()
// gave instead, and the reason is told last, once the fields are filled and m_loading is off
// again.
void frmTransactions::load(int type, int number)
{
    WaitCursor wait;
    m_loading = true;
    m_closing = false;
    auto doc = std::make_unique<TrxDocument>();
    const auto result = doc->open(m_session.db(), type, number, m_session.companyName);
    // The model must move to the new document first: the assignment after it destroys the old one,
    // to which the model would otherwise still point.
    m_lines->setDocument(doc.get());
    m_doc = std::move(doc);
    showHeader();
    listRecipients();
    showTotals();
    m_panels.value(QStringLiteral("Placeholder"))->clear();
    m_loading = false;
    // Where the next keys go: the recipient until there is one, then the lines.
    if (m_doc->isEditable() && m_doc->header().recipient == 0)
        cmbRecipient->setFocus();
    else
        dbgLineItems->setFocus();
    if (result == TrxDocument::OpenResult::NotFound) {
        tell(this, QStringLiteral("Unable to find the transaction. A new one will be opened instead."));
    } else if (result == TrxDocument::OpenResult::Failed) {
        tell(this, QStringLiteral("The transaction could not be read, so a new one is shown instead.\n\n")
                       + m_doc->lastError());
    } else if (!m_doc->readOnlyNote().isEmpty()) {
        tell(this, m_doc->readOnlyNote());
    }
}

// Copies the document's header into the fields and enables them by whether it may be edited.
// Callers set m_loading first, because setting the discount and the Processed box fires their
// handlers, which would otherwise write the shown values back as edits.
void frmTransactions::showHeader()
{
    const TrxHeader &h = m_doc->header();
    // A new document already holds the number it expects, but another may be stored before it, so
    // the field does not promise one.
    txtNumber->setText(m_doc->isNew() ? QStringLiteral("(Autonumber)") : QString::number(h.number));
    // A value that could not be read is shown as stored (the document is read-only).
    txtDate->setText(h.unreadableDate.isEmpty() ? QLocale().toString(h.date, QLocale::LongFormat) : h.unreadableDate);
    calDate->setSelectedDate(h.date);
    txtDiscount->setText(h.unreadableDiscount.isEmpty() ? h.discount.toText() : h.unreadableDiscount);
    txtReference->setText(h.reference);
    txtComment->setText(h.remark);
    const bool editable = m_doc->isEditable();
    // Shows the stored state, not a pending tick: after a load the box is ticked only for a
    // document that has been processed already.
    chkProcessed->setChecked(m_doc->isProcessed());
    for (QWidget *w : std::initializer_list<QWidget *>{chkProcessed, cmbRecipient, txtReference, txtDiscount, txtDate,
                                                       cmdDate, txtComment})
        w->setEnabled(editable);
    // A processed document's lines stay readable and scrollable, but nothing
    // in them can be changed (the model offers no editable cell either).
    dbgLineItems->setEditable(editable);
    for (int i = 0; i < 3; ++i) {
        if (TypeCodes[i] == h.type)
            radType[i]->setChecked(true);
    }
    setWindowTitle(trxCaption(h.type));
    lblRecipient->setText(recipientLabel(h.type));
    // Without a tax registration the tax panels are hidden. showTotals() still fills them, and the
    // total keeps its place at the right.
    const bool registered = !m_doc->tax().registration.isEmpty();
    m_panels.value(QStringLiteral("VAT"))->setText(m_doc->tax().name.isEmpty() ? QStringLiteral("VAT:")
                                                                                : m_doc->tax().name);
    m_panels.value(QStringLiteral("VAT"))->setVisible(registered);
    m_panels.value(QStringLiteral("VATAmount"))->setVisible(registered);
    updateToolbar();
    showDetails();
}

// Sets the buttons from the shown number and the next free one. With nextNumber() at 8 the last
// stored number is taken as 7: at 5, Forward and End are on; at 7 they are off, since 7 < 7 is
// false; a new document expecting 8 has them off as well. Begin and Back are off at number 1.
void frmTransactions::updateToolbar()
{
    if (!m_doc)
        return;
    const int number = m_doc->header().number;
    const int next = m_doc->nextNumber();
    action(TrxCommand::Begin)->setEnabled(number != 1);
    action(TrxCommand::Back)->setEnabled(number != 1);
    action(TrxCommand::Forward)->setEnabled(number < next - 1);
    action(TrxCommand::End)->setEnabled(number < next - 1);
    // A print would show the values that could not be read as numbers they are not.
    action(TrxCommand::Print)->setEnabled(!m_doc->isNew() && !m_doc->hasUnreadableValues());
    // A processed invoice is never edited; what comes back is credited.
    action(TrxCommand::Credit)->setEnabled(m_doc->isCreditable());
    // Checked at every update and not when the window is built, because a receiver can connect
    // only once the window exists. One that connects later shows up at the next load().
    action(TrxCommand::Wizard)->setEnabled(isSignalConnected(QMetaMethod::fromSignal(&frmTransactions::wizardRequested)));
    action(TrxCommand::Search)->setEnabled(isSignalConnected(QMetaMethod::fromSignal(&frmTransactions::searchRequested)));
}

// Fills the box with the recipients this type addresses and shows the name of the document's own.
// The list is read again only when the kind changes or was forgotten after a change to RECIPIENTS;
// going from an invoice to a credit note keeps it, as both address customers. A recipient code
// that is not in the list leaves the box empty, while the document keeps the code.
void frmTransactions::listRecipients()
{
    // Clearing and refilling would otherwise announce index and text changes that the user never
    // made.
    const QSignalBlocker block(cmbRecipient);
    const bool suppliers = addressesSuppliers(m_doc->type());
    if (m_recipientsOfSuppliers != suppliers) {
        m_recipients = trxsql::listRecipients(m_session.db(), m_doc->type());
        m_recipientsOfSuppliers = suppliers;
        cmbRecipient->clear();
        for (const RecipientEntry &r : std::as_const(m_recipients))
            cmbRecipient->addItem(r.company, r.code);
    }
    QString shown;
    for (const RecipientEntry &r : std::as_const(m_recipients)) {
        if (r.code == m_doc->header().recipient && m_doc->header().recipient != 0) {
            shown = r.company;
            break;
        }
    }
    // The index goes first: dropping the current entry also empties the edit field, so the name
    // has to be written afterwards.
    cmbRecipient->setCurrentIndex(-1);
    cmbRecipient->setEditText(shown);
}

void frmTransactions::completeRecipient(const QString &text)
{
    m_recipientKeys->complete(text);
}

// Turns the text in the box into the document's recipient code. Choosing an entry, leaving the
// box, toolbar commands and Escape all lead here. A text that equals a name sets its code; one
// that merely begins some name, in any case of letters, changes nothing and asks nothing; one that
// begins no name leads to the offer to add a new recipient.
void frmTransactions::takeRecipient()
{
    // The question and the entry sheet take the focus from the box, and that queues another call
    // of this method; m_takingRecipient stops it from asking a second time on top of the first.
    // m_closing does the same for a call that arrives while the window goes away.
    if (m_takingRecipient || m_closing || !m_doc->isEditable())
        return;
    m_takingRecipient = true;
    const QString text = cmbRecipient->currentText();
    bool begins = false;
    for (const RecipientEntry &r : m_recipients) {
        if (r.company.startsWith(text, Qt::CaseInsensitive)) {
            begins = true;
            break;
        }
    }
    if (!begins) {
        if (!text.isEmpty()
            && ask(this, recipientUnknownQuestion(m_doc->type()), QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes) {
            // Suppliers live in the supply centres' category.
            const QString category = addressesSuppliers(m_doc->type()) ? QStringLiteral("SA") : QString();
            // Stays 0 when the sheet is left without storing; the search below then matches
            // nobody, and the typed text is kept.
            int stored = 0;
            {
                NormalCursor normal;
                stored = NewClient(m_session, this, category, text);
            }
            // Picks up the new entry and, in doing so, resets the box to the document's present
            // recipient. That is why the text is put back after the search.
            listRecipients();
            // The recipient as stored, whatever its name became in the sheet;
            // one stored in a category this document does not address stays unchosen.
            QString shown = text;
            for (const RecipientEntry &r : m_recipients) {
                if (stored != 0 && r.code == stored) {
                    m_doc->setRecipient(r.code);
                    shown = r.company;
                    break;
                }
            }
            cmbRecipient->setEditText(shown);
        }
    } else {
        for (const RecipientEntry &r : m_recipients) {
            if (r.company == text) {
                m_doc->setRecipient(r.code);
                break;
            }
        }
    }
    m_takingRecipient = false;
}

// Run before a save and before the question about saving, so that the user is not asked to keep a
// document that could not be stored. On failure the cursor is already in the field to fill in.
bool frmTransactions::CheckRecipient()
{
    if (m_doc->header().recipient != 0)
        return true;
    tell(this, recipientMissingMessage(m_doc->type()));
    cmbRecipient->setFocus();
    return false;
}

QMessageBox::StandardButton frmTransactions::askToSave()
{
    return ask(this, QStringLiteral("Do you wish to save your changes?"),
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

// Returns true when the shown document may be replaced: nothing to save, saved just now, or
// changes given up with No. Cancel, a missing recipient and a failed save return false, and the
// caller must then leave the document on screen.
bool frmTransactions::leaveCheck()
{
    if (!m_doc->isEditable() || !m_doc->isChanged())
        return true;
    if (!CheckRecipient())
        return false;
    switch (askToSave()) {
    case QMessageBox::Yes: return saveDocument();
    case QMessageBox::No: return true;
    default: return false;
    }
}

// Saves and reports whether the caller may go on. The session's events are passed along so that
// other windows can hear of the change. On false the user has already been told why, so callers
// just stop.
bool frmTransactions::saveDocument()
{
    const auto out = m_doc->save(m_session.db(), &m_session.events);
    if (out.saved)
        return true;
    if (!out.changedMeanwhile) {
        tell(this, out.message);
        return false;
    }
    // What was typed stays until the user chooses to see what is stored.
    if (ask(this, out.message + QStringLiteral("\n\n") + reloadQuestion(), QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        load(m_doc->type(), m_doc->header().number);
    return false;
}

QString frmTransactions::reloadQuestion()
{
    return QStringLiteral("Do you want to reload it? Yes shows the document as it is stored now, and your changes "
                          "are lost; No keeps your changes on the screen, unsaved.");
}

// Runs one toolbar command. Save, Cancel, Refresh and Info are dealt with in the first switch,
// without leaveCheck(); the others replace the shown document or hand over to another window, and
// so pass leaveCheck() before the second switch.
void frmTransactions::runCommand(TrxCommand command)
{
    using C = TrxCommand;
    WaitCursor wait;
    calDate->hide();
    // A cell being typed into counts for "Save"; other commands drop it. A
    // refused cell stops the save: its message follows, and the user
    // corrects the cell before anything is stored.
    if (command == C::Save && !dbgLineItems->commitOpenEditor())
        return;
    // Comes before isChanged() is looked at, so that a recipient just typed counts as a change. A
    // click on a toolbar button need not take the focus from the box, so leaving it cannot be
    // relied on here.
    takeRecipient();
    // Copied now because load() replaces m_doc, and leaveCheck() may save or reload it. The moves
    // below count from the document the user saw when giving the command.
    const int type = m_doc->type();
    const int number = m_doc->header().number;
    const int next = m_doc->nextNumber();
    const bool isNew = m_doc->isNew();
    switch (command) {
    case C::Save:
        // Save with nothing to store reloads a stored document and leaves a new one as it is,
        // since there is nothing yet to reload.
        if (!m_doc->isEditable() || !m_doc->isChanged()) {
            if (!isNew)
                load(type, number);
            return;
        }
        if (!CheckRecipient() || !saveDocument())
            return;
        // The number is asked for again, not taken from the copy above: save() may just have given
        // a new document a different one from what it expected.
        load(type, m_doc->header().number);
        return;
    case C::Cancel:
        reject();
        return;
    case C::Refresh:
        // Reads the stored document again, or starts over with an empty one if this was never
        // stored; changes on the screen are dropped without a question.
        load(type, isNew ? 0 : number);
        return;
    case C::Info:
        m_detailsShown = !m_detailsShown;
        showDetails();
        return;
    default:
        break;
    }
    // The rest leave the shown document: a changed one is offered for saving first.
    if (!leaveCheck())
        return;
    switch (command) {
    case C::New:
        load(type, 0);
        break;
    case C::Begin:
        load(type, 1);
        break;
    case C::Back:
        // With number 5 this opens 4; at 1 there is nothing before it, and 1 is opened again.
        load(type, number > 1 ? number - 1 : number);
        break;
    case C::Forward:
        // With next at 8, number 6 leads to 7, while 7 is the last one and leads to 0, a new
        // document.
        load(type, number < next - 1 ? number + 1 : 0);
        break;
    case C::End:
        // With next at 8 this opens 7; with next at 1 nothing has been stored, and the 0 gives a
        // new document.
        load(type, next - 1 > 0 ? next - 1 : 0);
        break;
    case C::Print:
        // The document is asked afresh, because leaveCheck() may have stored a new one a moment
        // ago.
        if (!m_doc->isNew()) {
            NormalCursor normal;
            RunReport(m_session, ReportRequest::document(m_doc->header().number, QString::number(type)), this);
        }
        // The report is requested by number and type, not from the object held here. Loading again
        // drops changes the user declined to save, so that the window goes back to the stored
        // document.
        load(type, m_doc->header().number);
        break;
    case C::Wizard:
        emit wizardRequested(type);
        break;
    case C::Search:
        emit searchRequested(type);
        break;
    case C::Credit:
        creditInvoice();
        break;
    default:
        break;
    }
}

// Swaps the shown invoice for an unsaved credit note made from it. The note is prepared in a
// separate object, so the invoice stays on screen, untouched, if nothing is left to credit or the
// reading fails. From there the steps are those of load(), in the same order: model, document,
// fields, with m_loading set throughout.
void frmTransactions::creditInvoice()
{
    if (!m_doc->isCreditable())
        return;
    const int invoice = m_doc->header().number;
    auto doc = std::make_unique<TrxDocument>();
    switch (doc->openCredit(m_session.db(), invoice, m_session.companyName)) {
    case TrxDocument::CreditResult::Opened: break;
    case TrxDocument::CreditResult::NothingLeft: tell(this, doc->lastError()); return;
    case TrxDocument::CreditResult::Failed:
        tell(this, QStringLiteral("No credit note could be made from invoice %1.\n\n").arg(invoice) + doc->lastError());
        return;
    }
    m_loading = true;
    m_lines->setDocument(doc.get());
    m_doc = std::move(doc);
    showHeader();
    listRecipients();
    showTotals();
    m_panels.value(QStringLiteral("Placeholder"))->clear();
    m_loading = false;
    dbgLineItems->setFocus();
}

// Works out tax and total afresh from the document and shows them in the user's number format.
// Whatever changes the discount or the lines has to call it, as the panels do not follow the
// document by themselves.
void frmTransactions::showTotals()
{
    if (!m_doc)
        return;
    if (m_doc->hasUnreadableValues()) {
        // Computed from values that could not be read, they would be wrong.
        m_panels.value(QStringLiteral("VATAmount"))->clear();
        m_panels.value(QStringLiteral("TotalAmount"))->clear();
        return;
    }
    const DocumentTotals t = m_doc->totals();
    const QLocale locale;
    m_panels.value(QStringLiteral("VATAmount"))->setText(t.tax.format(locale));
    m_panels.value(QStringLiteral("TotalAmount"))->setText(t.total.format(locale));
}

// Brings the button's caption, the Info mark and the two extra columns in line with
// m_detailsShown. Callers flip the flag first; this method never does.
void frmTransactions::showDetails()
{
    cmdDetails->setText(m_detailsShown ? QStringLiteral("<< Hide") : QStringLiteral("Details >>"));
    // Setting the mark emits toggled, not triggered, so it does not start runCommand() again.
    action(TrxCommand::Info)->setChecked(m_detailsShown);
    dbgLineItems->setColumnHidden(LineItemsModel::BusValue, !m_detailsShown);
    dbgLineItems->setColumnHidden(LineItemsModel::Points, !m_detailsShown);
}

void frmTransactions::showStockWarning(int row)
{
    QLabel *panel = m_panels.value(QStringLiteral("Placeholder"));
    if (m_lines->lineShortOfStock(row)) {
        // The panel's own text serves as the memory of an earlier warning. Moving from one short
        // line to another therefore stays silent, and the beep comes back only after the panel has
        // been cleared by a line with enough stock or by a newly loaded document.
        const bool already = !panel->text().isEmpty();
        panel->setText(QStringLiteral("Warning! There is insufficient stock of this item."));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (!already)
            QApplication::beep();
    } else {
        panel->clear();
        panel->setFrameStyle(QFrame::NoFrame);
    }
}

void frmTransactions::showCalendar()
{
    if (!m_doc->isEditable())
        return;
    const QPoint rightEdge = txtDate->mapToGlobal(QPoint(txtDate->width(), 0));
    const QPoint toolbarBottom = tlbTransaction->mapToGlobal(QPoint(0, tlbTransaction->height()));
    // The calendar has no final size before it is first shown, yet the position below depends on
    // its width: with the date field ending at x = 900 and a calendar 300 wide, its left edge goes
    // to 600, so that both end at the same point.
    calDate->adjustSize();
    calDate->move(rightEdge.x() - calDate->width(), toolbarBottom.y());
    calDate->setSelectedDate(m_doc->header().date);
    calDate->show();
    calDate->setFocus();
}

// Takes the chosen day into the document and shows it in the same long format as showHeader(), so
// the field looks the same before and after a reload.
void frmTransactions::pickDate(const QDate &date)
{
    calDate->hide();
    m_doc->setDate(date);
    txtDate->setText(QLocale().toString(date, QLocale::LongFormat));
}

// Watches the date field, the remark, the recipient box and the grid for events these widgets
// would handle differently on their own. Returning true keeps an event from its widget; whatever
// falls through goes on to QDialog.
bool frmTransactions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtDate && event->type() == QEvent::MouseButtonPress) {
        if (!calDate->isVisible())
            showCalendar();
        return true;
    }
    if (watched == txtComment && event->type() == QEvent::FocusIn) {
        // The whole remark selected, also when a click placed the caret.
        QTimer::singleShot(0, txtComment, &QLineEdit::selectAll);
    }
    if (watched == cmbRecipient && event->type() == QEvent::FocusOut) {
        auto *fe = static_cast<QFocusEvent *>(event);
        // Opening the box's own list also takes the focus away, but the user has not left the
        // field then. In the other cases the call waits for the event loop, so that no question
        // opens in the middle of a focus change and done() has time to set m_closing.
        if (fe->reason() != Qt::PopupFocusReason)
            QTimer::singleShot(0, this, [this] { takeRecipient(); });
    }
    if (watched == dbgLineItems && event->type() == QEvent::KeyPress && focusWidget() == dbgLineItems
        && isDropDownKey(static_cast<QKeyEvent *>(event))) {
        // The product list opens from the code cell without typing first.
        const QModelIndex current = dbgLineItems->currentIndex();
        // Other columns and cells that cannot be edited fall through, so there the key keeps its
        // usual meaning in the grid.
        if (current.isValid() && current.column() == LineItemsModel::Code && (current.flags() & Qt::ItemIsEditable)) {
            dbgLineItems->edit(current);
            if (auto *editor = qobject_cast<ProductCodeEdit *>(dbgLineItems->indexWidget(current)))
                editor->dropDown();
            return true;
        }
    }
    if (watched == dbgLineItems && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
        && focusWidget() == dbgLineItems) {
        QList<int> rows;
        // The selection lists cells, so a line selected across its width comes up several times
        // and is noted once. The empty row for a new line is no line yet and is passed over.
        for (const QModelIndex &i : dbgLineItems->selectionModel()->selectedIndexes())
            if (!m_lines->isNewLineRow(i.row()) && !rows.contains(i.row()))
                rows << i.row();
        // One line goes at a key; more (Ctrl+A, a dragged selection) only when confirmed.
        if (rows.size() > 1
            && ask(this, QStringLiteral("Do you wish to delete the %1 selected lines?").arg(rows.size()),
                   QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes)
            return true;
        // Highest row first, because removing a line moves up those below it: for rows 1 and 3,
        // taking 1 first would turn 3 into 2, and the wrong line would go.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        for (int r : rows)
            m_lines->removeRows(r, 1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmTransactions::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        // A credit note made from an invoice is explained on its own page.
        const bool credit = m_doc->header().creditFor > 0;
        frmHelp::showTopic(this, m_session.programDir,
                           QString::fromLatin1(credit ? HelpTopic::CreditNotes : HelpTopic::Transactions));
        return;
    }
    // QDialog would reject at once on Escape, dropping unsaved changes, so the key is taken before
    // it gets there.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        escapePressed();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmTransactions::escapePressed()
{
    // Cancel and the close box discard by intent; a stray Escape must not
    // lose a document being typed, so it asks first.
    calDate->hide();
    takeRecipient();
    // A document without changes, or one that cannot be edited, closes at once.
    if (!m_doc->isEditable() || !m_doc->isChanged()) {
        reject();
        return;
    }
    // As every other way of leaving: the recipient first, then the question.
    if (!CheckRecipient())
        return;
    switch (askToSave()) {
    case QMessageBox::Yes:
        // A save that fails or is refused keeps the window open, with the document still in it.
        if (saveDocument())
            reject();
        return;
    case QMessageBox::No:
        reject();
        return;
    default:
        return;
    }
}

void frmTransactions::closeEvent(QCloseEvent *event)
{
    // The close box discards unsaved changes without a question.
    calDate->hide();
    // For a visible window QDialog goes on to reject(), and so to done(), where m_closing is set.
    QDialog::closeEvent(event);
}

} // namespace mercanta
