/*
 * Runs the modal options dialog, which is assembled in code, filled once on opening and written
 * back only when OK is pressed. Company, tax and transaction pages edit one shared record, and
 * m_dirty tells whether it needs saving. Product column choices go to m_columns as they are
 * edited, with m_filling keeping programmatic changes from being taken for the user's. Pressing OK
 * runs checks and stores in a fixed order, and the first refusal brings its page to the front and
 * leaves the dialog open. The company record is opened on loading and released when the dialog
 * closes.
 */
#include "editors/ui/frmoptions.h"

#include "common/automaticbackup.h"

#include "common/ui/pictures.h"
#include "common/ui/tabkeyswitch.h"
#include "common/ui/waitcursor.h"
#include "common/twips.h"

#include "common/companyname.h"
#include "common/programinfo.h"
#include "data/catalogue.h"
#include "editors/optionsflags.h"
#include "help/helpbook.h"
#include "help/ui/frmhelp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mercanta {

namespace {

// Called from the constructor's initializer list, so it is a free function that needs nothing of
// the half-built dialog. The names keep the order in which the catalogue lists the columns.
QStringList productColumnNames(const QSqlDatabase &db)
{
    QStringList names;
    for (const ColumnInfo &c : Catalogue::columns(db, QStringLiteral("Products")))
        names << c.name;
    return names;
}

// The object name is set apart from the visible caption, so a caption can be reworded without
// disturbing a lookup by name.
QGroupBox *frame(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// The widget has no parent at first; it gets one when buildUi hands the page to addTab, and the
// tab widget then owns it.
QWidget *panel(const QString &name)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    return w;
}

// These three pages edit the same company record, so showPanel locks them together when that
// record could not be read.
bool isCompanyPage(int index)
{
    return index == frmOptions::CompanyPage || index == frmOptions::TaxPage || index == frmOptions::TransactionsPage;
}

} // namespace

// m_columns must be complete before the body runs, because buildProductsPage asks it for captions
// and for the number of boxes. Likewise load() writes straight into the widgets, so buildUi() has
// to come first. Messages about failed reads appear from within load(), before the caller gets to
// show the dialog.
frmOptions::frmOptions(Session &session, QWidget *owner)
    : QDialog(owner), m_session(session), m_record(session.db(), session.companyName),
      m_columns(session.db(), productColumnNames(session.db()))
{
    setObjectName(QStringLiteral("frmOptions"));
    m_record.announceTo(&session.events);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    buildUi();
    load();
}

// Covers a dialog that is destroyed without passing through done(). After a normal close this is a
// second call, so release() has to bear being repeated.
frmOptions::~frmOptions()
{
    m_record.release();
}

// Label and field share a name behind their prefixes: "ServerHost" gives "lblServerHost" and
// "txtServerHost". databaseKindChanged() relies on this pairing to find a field's label. Neither
// widget is given a parent here; the form layout sees to that once it belongs to a widget. The
// buddy lets an "&" in the caption move the focus to the field.
QLineEdit *frmOptions::addField(QFormLayout *form, const QString &name, const QString &caption, int maxLength)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("txt") + name);
    edit->setMaxLength(maxLength);
    auto *label = new QLabel(caption);
    label->setObjectName(QStringLiteral("lbl") + name);
    label->setBuddy(edit);
    form->addRow(label, edit);
    return edit;
}

void frmOptions::buildUi()
{
    tbsOptions = new QTabWidget(this);
    tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
    tbsOptions->setMinimumSize(twipsToPixels(5985), twipsToPixels(4260));
    tbsOptions->setUsesScrollButtons(false); // every tab in sight
    // The order of the addTab calls is binding: pages are addressed elsewhere by index, through
    // constants such as TaxPage and DatabasePage. A tab inserted or moved here needs the same
    // change in those constants, or messages would open the wrong page and the wrong pages would
    // be locked.
    tbsOptions->addTab(buildSystemPage(), QStringLiteral("System"));
    tbsOptions->addTab(buildEmptyPage(QStringLiteral("Clients Parameters"), QStringLiteral("Clients"),
                                      QStringLiteral("Clients")),
                       QStringLiteral("Clients"));
    tbsOptions->addTab(buildEmptyPage(QStringLiteral("Distributors Parameters"), QStringLiteral("Distributors"),
                                      QStringLiteral("Distributors")),
                       QStringLiteral("Distributors"));
    tbsOptions->addTab(buildProductsPage(), QStringLiteral("Products"));
    tbsOptions->addTab(buildCompanyPage(), QStringLiteral("Company"));
    tbsOptions->addTab(buildTaxPage(), QStringLiteral("Tax"));
    tbsOptions->addTab(buildTransactionsPage(), QStringLiteral("Transactions"));
    tbsOptions->addTab(buildDatabasePage(), QStringLiteral("Database"));
    for (int i = 0; i < tbsOptions->count(); ++i)
        panels << tbsOptions->widget(i);
    // Down the Database page's fields, then its Test button.
    setTabOrder(radDatabaseServer, txtServerHost);
    setTabOrder(txtServerHost, txtServerPort);
    setTabOrder(txtServerPort, txtServerDatabase);
    setTabOrder(txtServerDatabase, txtServerUser);
    setTabOrder(txtServerUser, cmdTestServer);
    // Connected after the tabs are added, since the first addTab already changes the current
    // index, at a time when panels is still empty.
    connect(tbsOptions, &QTabWidget::currentChanged, this, &frmOptions::showPanel);

    auto makeButton = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setFixedSize(twipsToPixels(1115), twipsToPixels(350));
        // Without this, a button in a dialog becomes the default when it gets the focus, and Enter
        // would press it instead of OK.
        b->setAutoDefault(false);
        return b;
    };
    cmdOK = makeButton(QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = makeButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    cmdHelp = makeButton(QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    connect(cmdHelp, &QPushButton::clicked, this, &frmOptions::showHelp);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::okClicked);
    // reject() stores nothing, but it still ends in done(), where the record is released.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tbsOptions);
    layout->addLayout(buttons);

    // The hint is taken after the layout is complete, so the fixed size fits all pages; the twips
    // figures are only a lower bound for small fonts.
    setFixedSize(sizeHint().expandedTo(QSize(twipsToPixels(6180), twipsToPixels(4920))));
    // Must stay last: it reaches only the widgets that exist at this moment, and one created later
    // would not have its keys watched.
    watchForTabKeys();
}

namespace {

// The product logo that the System, Clients and Distributors pages show.
QLabel *productLogo(QWidget *page)
{
    auto *logo = new QLabel(page);
    // One per page, named after it ("fraPageSystem" holds "imgLogoSystem").
    logo->setObjectName(QStringLiteral("imgLogo") + page->objectName().mid(int(qstrlen("fraPage"))));
    logo->setPixmap(artwork(QStringLiteral("Logo"), QSize(142, 70), page->devicePixelRatioF()));
    logo->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    return logo;
}

} // namespace

QWidget *frmOptions::buildSystemPage()
{
    QWidget *page = panel(QStringLiteral("fraPageSystem"));
    QGroupBox *box = frame(QStringLiteral("fraSystem"), QStringLiteral("System"), page);
    auto *v = new QVBoxLayout(box);
    chkShowTips = new QCheckBox(QStringLiteral("Show Tips at start-up"), box);
    chkShowTips->setObjectName(QStringLiteral("chkShowTips"));
    chkSmartWizards = new QCheckBox(QStringLiteral("Enable Smart Wizards"), box);
    chkSmartWizards->setObjectName(QStringLiteral("chkSmartWizards"));
    chkNewExplorer = new QCheckBox(QStringLiteral("Enable New Explorer"), box);
    chkNewExplorer->setObjectName(QStringLiteral("chkNewExplorer"));
    chkNewExplorer->setToolTip(QStringLiteral("New or Old Type Explorer"));
    v->addWidget(chkShowTips);
    v->addWidget(chkSmartWizards);
    v->addWidget(chkNewExplorer);
    v->addStretch();
    auto *outer = new QVBoxLayout(page);
    outer->addWidget(box);
    outer->addWidget(buildBackupFrame(page));
    outer->addWidget(productLogo(page));
    return page;
}

// The folder is shown with the platform's separators and turned back by okClicked() before it is
// stored. Both the typed text and the chosen folder are therefore only a proposal until OK.
QGroupBox *frmOptions::buildBackupFrame(QWidget *page)
{
    QGroupBox *box = frame(QStringLiteral("fraBackups"), QStringLiteral("Automatic Backups"), page);
    auto *form = new QFormLayout(box);
    txtBackupFolder = new QLineEdit(box);
    txtBackupFolder->setObjectName(QStringLiteral("txtBackupFolder"));
    auto *browse = new QPushButton(QStringLiteral("Browse..."), box);
    browse->setObjectName(QStringLiteral("cmdBackupFolder"));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Automatic Backups"),
                                                              txtBackupFolder->text());
        // An empty result means that the folder dialog was cancelled, and the text already in the
        // field is kept.
        if (!dir.isEmpty())
            txtBackupFolder->setText(QDir::toNativeSeparators(dir));
    });
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(txtBackupFolder, 1);
    folderRow->addWidget(browse);
    auto *folderLabel = new QLabel(QStringLiteral("Folder:"), box);
    folderLabel->setObjectName(QStringLiteral("lblBackupFolder"));
    folderLabel->setBuddy(txtBackupFolder);
    form->addRow(folderLabel, folderRow);
    spnBackupsKept = new QSpinBox(box);
    spnBackupsKept->setObjectName(QStringLiteral("spnBackupsKept"));
    // The lower bound of 1 means that keeping no backups at all cannot be chosen here.
    spnBackupsKept->setRange(1, AutomaticBackup::MaximumKept);
    auto *keptLabel = new QLabel(QStringLiteral("Backups kept:"), box);
    keptLabel->setObjectName(QStringLiteral("lblBackupsKept"));
    keptLabel->setBuddy(spnBackupsKept);
    form->addRow(keptLabel, spnBackupsKept);
    return box;
}

// All object names come from the arguments. With "Clients Parameters" and "Clients" the page is
// "fraPageClients", the outer frame "fraClientsParameters" and the inner one "fraClients". The
// page name must keep its "fraPage" prefix, because productLogo() cuts off that many characters to
// name the logo.
QWidget *frmOptions::buildEmptyPage(const QString &outerCaption, const QString &innerCaption, const QString &name)
{
    QWidget *page = panel(QStringLiteral("fraPage") + name);
    QString outerName = outerCaption;
    outerName.remove(QLatin1Char(' '));
    QGroupBox *outer = frame(QStringLiteral("fra") + outerName, outerCaption, page);
    QGroupBox *inner = frame(QStringLiteral("fra") + name, innerCaption, outer);
    auto *v = new QVBoxLayout(outer);
    v->addWidget(inner);
    auto *p = new QVBoxLayout(page);
    p->addWidget(outer);
    p->addWidget(productLogo(page));
    return page;
}

// Creates the full set of MaxBoxes check boxes and position fields, then hides those beyond
// boxCount(). The widget lists therefore have a fixed length, and the index in them is the box
// number that m_columns uses.
QWidget *frmOptions::buildProductsPage()
{
    QWidget *page = panel(QStringLiteral("fraPageProducts"));
    QGroupBox *box = frame(QStringLiteral("fraProductCategories"), QStringLiteral("Product Categories"), page);
    cmbCategories = new QComboBox(box);
    cmbCategories->setObjectName(QStringLiteral("cmbCategories"));
    cmbCategories->setEditable(false);
    // This also fires when load() clears and refills the list; categoryChosen() ignores those
    // calls while m_filling is set.
    connect(cmbCategories, &QComboBox::currentIndexChanged, this, &frmOptions::categoryChosen);

    auto *grid = new QGridLayout;
    const ColumnChoice &choice = m_columns.choice();
    for (int i = 0; i < ColumnChoice::MaxBoxes; ++i) {
        auto *chk = new QCheckBox(box);
        chk->setObjectName(QStringLiteral("chkColumn%1").arg(i + 1));
        auto *pos = new QLineEdit(box);
        pos->setObjectName(QStringLiteral("txtPosition%1").arg(i + 1));
        pos->setMaxLength(2);
        pos->setFixedWidth(pos->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 10);
        pos->setEnabled(false);
        const bool offered = i < choice.boxCount();
        chk->setText(choice.caption(i));
        chk->setVisible(offered);
        pos->setVisible(offered);
        // The code column cannot be left out: its box is ticked and locked, and only its position
        // can be changed. This happens before the connection below, so ticking it here is not
        // reported as an edit.
        if (i == choice.codeBox()) {
            chk->setChecked(true);
            chk->setEnabled(false);
            pos->setEnabled(true);
        }
        // toggled also fires for setChecked, so showBoxes() would report its own filling as an
        // edit if m_filling were not tested. The position field follows the tick in both cases.
        connect(chk, &QCheckBox::toggled, this, [this, pos](bool on) {
            pos->setEnabled(on);
            if (!m_filling)
                columnBoxEdited();
        });
        connect(pos, &QLineEdit::textEdited, this, [this] {
            if (!m_filling)
                columnBoxEdited();
        });
        // Seven boxes go down before the next group starts, and each group takes three grid
        // columns: box, position and a gap. For i = 9 the row is 2 and the column 3, so its
        // position field lies in column 4.
        const int row = i % 7;
        const int col = (i / 7) * 3;
        grid->addWidget(chk, row, col);
        grid->addWidget(pos, row, col + 1);
        chkColumns << chk;
        txtPositions << pos;
    }
    grid->setColumnMinimumWidth(2, 24);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(5, 1);

    cmdDefaults = new QPushButton(QStringLiteral("Defaults"), box);
    cmdDefaults->setObjectName(QStringLiteral("cmdDefaults"));
    cmdDefaults->setAutoDefault(false);
    connect(cmdDefaults, &QPushButton::clicked, this, &frmOptions::defaultsClicked);

    auto *v = new QVBoxLayout(box);
    v->addWidget(cmbCategories);
    v->addLayout(grid);
    auto *h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(cmdDefaults);
    v->addLayout(h);
    auto *p = new QVBoxLayout(page);
    p->addWidget(box);
    return page;
}

// The length given to each field limits typing and also cuts any longer text that is put in by
// setText, so a stored value longer than the limit would be shown shortened.
QWidget *frmOptions::buildCompanyPage()
{
    QWidget *page = panel(QStringLiteral("fraPageCompany"));
    QGroupBox *company = frame(QStringLiteral("fraCompany"), QStringLiteral("Company"), page);
    auto *top = new QFormLayout;
    txtCompanyName = addField(top, QStringLiteral("CompanyName"), QStringLiteral("Company Name:"), 50);
    txtCompanyReg = addField(top, QStringLiteral("CompanyReg"), QStringLiteral("Registration Number:"), 30);

    QGroupBox *address = frame(QStringLiteral("fraAddress"), QStringLiteral("Address"), company);
    auto *a = new QFormLayout(address);
    txtAddress1 = addField(a, QStringLiteral("Address1"), QStringLiteral("Line 1:"), 30);
    txtAddress2 = addField(a, QStringLiteral("Address2"), QStringLiteral("Line 2:"), 30);
    txtAddress3 = addField(a, QStringLiteral("Address3"), QStringLiteral("Line 3:"), 30);
    txtAddressCode = addField(a, QStringLiteral("AddressCode"), QStringLiteral("Code:"), 15);

    auto *bottom = new QFormLayout;
    txtEMail = addField(bottom, QStringLiteral("EMail"), QStringLiteral("e-Mail:"), 30);
    txtPhone = addField(bottom, QStringLiteral("Phone"), QStringLiteral("Telephone:"), 20);
    txtFacsimile = addField(bottom, QStringLiteral("Facsimile"), QStringLiteral("Facsimile:"), 20);

    auto *v = new QVBoxLayout(company);
    v->addLayout(top);
    v->addWidget(address);
    v->addLayout(bottom);
    auto *p = new QVBoxLayout(page);
    p->addWidget(company);
    // textChanged fires for setText as well as for typing, so filling these fields raises the mark
    // too. load() sets m_dirty afresh once everything is filled.
    for (QLineEdit *e : {txtCompanyName, txtCompanyReg, txtAddress1, txtAddress2, txtAddress3, txtAddressCode, txtEMail, txtPhone,
                         txtFacsimile})
        connect(e, &QLineEdit::textChanged, this, &frmOptions::markDirty);
    return page;
}

QWidget *frmOptions::buildTaxPage()
{
    QWidget *page = panel(QStringLiteral("fraPageTax"));
    QGroupBox *tax = frame(QStringLiteral("fraTax"), QStringLiteral("Tax"), page);
    chkTaxRegistered = new QCheckBox(QStringLiteral("My company is registered for Sales Tax"), tax);
    chkTaxRegistered->setObjectName(QStringLiteral("chkTaxRegistered"));
    chkTaxRegistered->setLayoutDirection(Qt::RightToLeft); // caption left of the box
    auto *form = new QFormLayout;
    txtTaxReg = addField(form, QStringLiteral("TaxReg"), QStringLiteral("Registration Number:"), 30);
    txtTaxName = addField(form, QStringLiteral("TaxName"), QStringLiteral("Sales Tax Name:"), 20);
    txtTaxRate = addField(form, QStringLiteral("TaxRate"), QStringLiteral("Current Rate:"), 20);
    auto *v = new QVBoxLayout(tax);
    // The right-to-left direction above would also mirror a plain left alignment; AlignAbsolute
    // keeps the box at the true left edge.
    v->addWidget(chkTaxRegistered, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    v->addLayout(form);
    v->addStretch();
    auto *p = new QVBoxLayout(page);
    p->addWidget(tax);
    connect(chkTaxRegistered, &QCheckBox::toggled, this, &frmOptions::taxBoxChanged);
    for (QLineEdit *e : {txtTaxReg, txtTaxName, txtTaxRate})
        connect(e, &QLineEdit::textChanged, this, &frmOptions::markDirty);
    // toggled does not fire for the initial unticked state, so the three tax fields are disabled
    // by this direct call. It also raises m_dirty, which load() settles later.
    taxBoxChanged();
    return page;
}

QWidget *frmOptions::buildTransactionsPage()
{
    QWidget *page = panel(QStringLiteral("fraPageTransactions"));
    QGroupBox *box = frame(QStringLiteral("fraTransactions"), QStringLiteral("Transactions"), page);
    auto *form = new QFormLayout(box);
    txtNextInvoice = addField(form, QStringLiteral("NextInvoice"), QStringLiteral("Next Invoice:"), 30);
    txtNextCredit = addField(form, QStringLiteral("NextCredit"), QStringLiteral("Next Credit Note:"), 20);
    txtNextOrder = addField(form, QStringLiteral("NextOrder"), QStringLiteral("Next Order:"), 20);
    txtSponsor = addField(form, QStringLiteral("Sponsor"), QStringLiteral("Sponsor:"), 20);
    // The counters belong to the transaction window's numbering.
    for (QLineEdit *e : {txtNextInvoice, txtNextCredit, txtNextOrder}) {
        e->setReadOnly(true);
        // These values stay when no stored record was found, so a new company starts all three
        // counters at 1. For a stored record showCounters() replaces them.
        e->setText(QStringLiteral("1"));
        // Unlike the other company fields, textEdited is used here: it reports only typing, which
        // is possible only while showCounters() has left the field open.
        connect(e, &QLineEdit::textEdited, this, &frmOptions::markDirty);
    }
    connect(txtSponsor, &QLineEdit::textChanged, this, &frmOptions::markDirty);
    auto *p = new QVBoxLayout(page);
    p->addWidget(box);
    return page;
}

QWidget *frmOptions::buildDatabasePage()
{
    QWidget *page = panel(QStringLiteral("fraPageDatabase"));
    QGroupBox *box = frame(QStringLiteral("fraDatabase"), QStringLiteral("Database"), page);
    radDatabaseFile = new QRadioButton(QStringLiteral("&This computer (the file beside the program)"), box);
    radDatabaseFile->setObjectName(QStringLiteral("radDatabaseFile"));
    radDatabaseServer = new QRadioButton(QStringLiteral("A &PostgreSQL server"), box);
    radDatabaseServer->setObjectName(QStringLiteral("radDatabaseServer"));
    // The group makes the two buttons exclude each other. That is why watching radDatabaseServer
    // alone, further down, catches a switch in either direction.
    auto *kinds = new QButtonGroup(box);
    kinds->addButton(radDatabaseFile);
    kinds->addButton(radDatabaseServer);

    auto *form = new QFormLayout;
    txtServerHost = addField(form, QStringLiteral("ServerHost"), QStringLiteral("&Host:"), 255);
    txtServerHost->setToolTip(QStringLiteral("The server's name or address, or the folder of its socket"));
    txtServerPort = addField(form, QStringLiteral("ServerPort"), QStringLiteral("Po&rt:"), 5);
    txtServerDatabase = addField(form, QStringLiteral("ServerDatabase"), QStringLiteral("&Database:"), 63);
    txtServerUser = addField(form, QStringLiteral("ServerUser"), QStringLiteral("&User:"), 63);
    cmdTestServer = new QPushButton(QStringLiteral("T&est"), box);
    cmdTestServer->setObjectName(QStringLiteral("cmdTestServer"));
    cmdTestServer->setAutoDefault(false); // Enter stays OK's
    connect(cmdTestServer, &QPushButton::clicked, this, &frmOptions::testServer);
    auto *testRow = new QHBoxLayout;
    testRow->addStretch();
    testRow->addWidget(cmdTestServer);
    auto *indented = new QVBoxLayout;
    indented->setContentsMargins(20, 0, 0, 0);
    indented->addLayout(form);
    indented->addLayout(testRow);

    auto *password = new QLabel(QStringLiteral("Mercanta never stores the server's password. The server's client "
                                               "reads it from your password file (.pgpass in your home folder, or "
                                               "the file PGPASSFILE names), one line per server: "
                                               "host:port:database:user:password, readable by you alone."),
                                box);
    password->setObjectName(QStringLiteral("lblServerPassword"));
    password->setWordWrap(true);
    // Left empty here; showDatabaseChoice() fills it and hides it when there is no note to show.
    lblServerEntry = new QLabel(box);
    lblServerEntry->setObjectName(QStringLiteral("lblServerEntry"));
    lblServerEntry->setWordWrap(true);

    auto *v = new QVBoxLayout(box);
    v->addWidget(radDatabaseFile);
    v->addWidget(radDatabaseServer);
    v->addLayout(indented);
    v->addWidget(password);
    v->addWidget(lblServerEntry);
    v->addStretch();
    auto *p = new QVBoxLayout(page);
    p->addWidget(box);
    connect(radDatabaseServer, &QRadioButton::toggled, this, &frmOptions::databaseKindChanged);
    return page;
}

// A key press goes first to the widget that has the focus, so a filter on the dialog alone would
// come too late for keys that a field uses itself.
void frmOptions::watchForTabKeys()
{
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

bool frmOptions::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog sees Ctrl+Tab and Ctrl+Shift+Tab before any field does.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a bare F1 opens the help; with a modifier held, the key goes on to the widget as
        // usual. Returning true stops the event, so it does not also climb to the parent widgets
        // and open the help again.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            showHelp();
            return true;
        }
        if (mercanta::switchTab(tbsOptions, key->key(), key->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The topic follows the page in front: the Database page has its own, and the others share the
// general one.
void frmOptions::showHelp()
{
    const char *topic = tbsOptions->currentIndex() == DatabasePage ? HelpTopic::ServerSeat : HelpTopic::Options;
    frmHelp::showTopic(this, m_session.programDir, QString::fromLatin1(topic));
}

// Enables the page in front and disables the rest. A company page stays disabled even in front
// when the record could not be read, so it can be looked at but not edited. Code that wants to
// focus a field must bring its page forward first, since a disabled widget takes no focus.
void frmOptions::showPanel(int index)
{
    for (int i = 0; i < panels.size(); ++i)
        panels[i]->setEnabled(i == index && (m_companyAvailable || !isCompanyPage(i)));
}

void frmOptions::load()
{
    // Messages are collected and shown at the end, when the wait cursor is gone and the dialog is
    // fully filled. One failed read thus does not keep the other pages from loading.
    QStringList problems;
    // Set when the company row could not be created. It keeps m_dirty raised, so that pressing OK
    // tries to save the company even if nothing was typed.
    bool createPending = false;
    {
        WaitCursor wait;
        setWindowTitle(QStringLiteral("Options - ") + m_session.companyName);
        tbsOptions->setCurrentIndex(SystemPage);
        // Called directly because setCurrentIndex sends no signal when the page is already the
        // current one.
        showPanel(SystemPage);

        const OptionsRecord::Opened opened = m_record.open();
        switch (opened) {
        case OptionsRecord::Opened::Found:
            fillCompany(m_record.details());
            break;
        case OptionsRecord::Opened::Created:
            txtCompanyName->setText(m_record.companyName()); // the others keep their design values
            break;
        case OptionsRecord::Opened::CreateFailed:
            createPending = true;
            txtCompanyName->setText(m_record.companyName());
            problems << OptionsRecord::openFailedMessage(opened, m_record.errorText());
            break;
        case OptionsRecord::Opened::ReadFailed:
            // From here on the three company pages stay locked and okClicked() skips
            // storeCompany(), so fields that were never filled cannot overwrite the stored record.
            m_companyAvailable = false;
            problems << OptionsRecord::openFailedMessage(opened, m_record.errorText());
            break;
        }
        // Repeated because opening the record may just have cleared m_companyAvailable.
        showPanel(tbsOptions->currentIndex());

        QString error;
        // Adding the first item moves the current index from -1 to 0, which would call
        // categoryChosen() in the middle of the filling. It is called once by hand below, when the
        // list is complete.
        m_filling = true;
        cmbCategories->clear();
        if (m_columns.loadCategories(&error)) {
            for (const ProductCategory &c : m_columns.categories())
                cmbCategories->addItem(c.description, c.id);
        } else {
            problems << QStringLiteral("The product categories could not be read:\n%1").arg(error);
        }
        m_filling = false;
        // With no categories the index is -1 here, so m_columns.show() must accept that value. The
        // Defaults button is then switched off, as it has no category to work on.
        categoryChosen(cmbCategories->currentIndex());
        cmdDefaults->setEnabled(cmbCategories->count() > 0);

        const OptionFlags flags = OptionFlags::read();
        chkShowTips->setChecked(flags.showTips);
        chkSmartWizards->setChecked(flags.smartWizards);
        chkNewExplorer->setChecked(flags.newExplorer);
        txtBackupFolder->setText(QDir::toNativeSeparators(AutomaticBackup::folder()));
        spnBackupsKept->setValue(AutomaticBackup::kept());
        showDatabaseChoice();

        // Filling raised the mark; a row still to be created keeps it.
        m_dirty = createPending;
    }
    for (const QString &p : problems)
        inform(p);
}

// The counterpart of companyFields(): a field added to one must be added to the other, or saving
// would lose its stored value.
void frmOptions::fillCompany(const CompanyDetails &d)
{
    txtCompanyName->setText(d.companyName);
    txtCompanyReg->setText(d.companyReg);
    txtAddress1->setText(d.address1);
    txtAddress2->setText(d.address2);
    txtAddress3->setText(d.address3);
    txtAddressCode->setText(d.addressCode);
    txtEMail->setText(d.email);
    txtPhone->setText(d.phone);
    txtFacsimile->setText(d.facsimile);
    txtTaxReg->setText(d.taxReg);
    txtTaxName->setText(d.taxName);
    txtTaxRate->setText(d.taxRate);
    showCounters(d);
    txtSponsor->setText(d.sponsor);
    chkTaxRegistered->setChecked(d.taxRegistered);
    // setChecked signals only a change. For a company that is not registered the box was unticked
    // already, so the tax fields are brought into line here.
    taxBoxChanged();
}

// Takes the texts just as they stand, without trimming or checking; storeCompany() judges them.
// Disabled tax fields are read too, so unticking the registration box does not drop the number,
// name and rate.
CompanyDetails frmOptions::companyFields() const
{
    CompanyDetails d;
    d.companyName = txtCompanyName->text();
    d.companyReg = txtCompanyReg->text();
    d.address1 = txtAddress1->text();
    d.address2 = txtAddress2->text();
    d.address3 = txtAddress3->text();
    d.addressCode = txtAddressCode->text();
    d.email = txtEMail->text();
    d.phone = txtPhone->text();
    d.facsimile = txtFacsimile->text();
    d.taxRegistered = chkTaxRegistered->isChecked();
    d.taxReg = txtTaxReg->text();
    d.taxName = txtTaxName->text();
    d.taxRate = txtTaxRate->text();
    d.nextInvoice = txtNextInvoice->text();
    d.nextCredit = txtNextCredit->text();
    d.nextOrder = txtNextOrder->text();
    d.sponsor = txtSponsor->text();
    return d;
}

void frmOptions::showCounters(const CompanyDetails &d)
{
    // A counter that numbers nothing (empty, text, 0, out of range) is open
    // for typing so that it can be put right; a usable one is not typed.
    const std::pair<QLineEdit *, QString> counters[] = {
        {txtNextInvoice, d.nextInvoice}, {txtNextCredit, d.nextCredit}, {txtNextOrder, d.nextOrder}};
    // The text decides on its own whether the field is locked: a stored "1042" becomes read-only,
    // while "0" stays open to typing. storeCompany() applies the same test before it saves.
    for (const auto &[field, text] : counters) {
        field->setText(text);
        field->setReadOnly(OptionsRecord::isUsableCounter(text));
    }
}

// Runs for a click, for filling and while the page is built, and marks the record as changed in
// each case.
void frmOptions::taxBoxChanged()
{
    const bool on = chkTaxRegistered->isChecked();
    txtTaxRate->setEnabled(on);
    txtTaxReg->setEnabled(on);
    txtTaxName->setEnabled(on);
    markDirty();
}

void frmOptions::markDirty()
{
    m_dirty = true;
}

// Nothing has to be collected from the category being left, because columnBoxEdited() has already
// passed on each edit as it was made.
void frmOptions::categoryChosen(int index)
{
    if (m_filling)
        return;
    WaitCursor wait;
    showBoxes(m_columns.show(index));
}

// m_filling is held up throughout, so that setting a box does not send a half-filled page back to
// m_columns as an edit.
void frmOptions::showBoxes(const QList<ColumnBox> &boxes)
{
    m_filling = true;
    for (int i = 0; i < chkColumns.size(); ++i) {
        // value() yields a default entry when the list is shorter than the row of boxes, so the
        // surplus boxes are cleared rather than read out of range.
        const ColumnBox b = boxes.value(i);
        // The code box stays ticked whatever the list says, which matches its being locked for the
        // user.
        const bool ticked = b.ticked || i == m_columns.choice().codeBox();
        chkColumns[i]->setChecked(ticked);
        txtPositions[i]->setText(b.position);
        // Set explicitly because the toggled connection enables the position field only when the
        // tick really changes.
        txtPositions[i]->setEnabled(ticked);
    }
    m_filling = false;
}

// Covers only the boxes on offer, in box order; the hidden ones beyond boxCount() are left out.
QList<ColumnBox> frmOptions::shownBoxes() const
{
    QList<ColumnBox> boxes;
    for (int i = 0; i < m_columns.choice().boxCount(); ++i)
        boxes.append({chkColumns[i]->isChecked(), txtPositions[i]->text()});
    return boxes;
}

// Hands over the whole page for the current category, not just the box that changed, so m_columns
// always gets ticks and positions that belong together.
void frmOptions::columnBoxEdited()
{
    m_columns.edit(cmbCategories->currentIndex(), shownBoxes());
}

// Only redraws the page with what m_columns returns. Since showBoxes() holds m_filling up,
// columnBoxEdited() is not run for these changes.
void frmOptions::defaultsClicked()
{
    showBoxes(m_columns.defaults(cmbCategories->currentIndex()));
}

// The stored choice must be loaded first, as the seat, the kind and the note are all taken from
// m_database afterwards.
void frmOptions::showDatabaseChoice()
{
    m_database.load();
    const ServerSeat seat = m_database.shownSeat();
    txtServerHost->setText(seat.host);
    txtServerPort->setText(seat.port);
    txtServerDatabase->setText(seat.database);
    txtServerUser->setText(seat.user);
    (m_database.stored().kind == ServerEntry::Kind::Server ? radDatabaseServer : radDatabaseFile)->setChecked(true);
    const QString note = m_database.handEditedNote();
    lblServerEntry->setText(note);
    lblServerEntry->setVisible(!note.isEmpty());
    // Needed when the file is the stored kind: radDatabaseServer then was and stays unticked,
    // sends no signal, and the server fields would remain enabled.
    databaseKindChanged();
}

void frmOptions::databaseKindChanged()
{
    const bool server = radDatabaseServer->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(txtServerHost), static_cast<QWidget *>(txtServerPort),
                       static_cast<QWidget *>(txtServerDatabase), static_cast<QWidget *>(txtServerUser),
                       static_cast<QWidget *>(cmdTestServer)}) {
        w->setEnabled(server);
        // Swaps the three-letter prefix: "txtServerHost" becomes "lblServerHost". For
        // cmdTestServer the name would be "lblTestServer", which does not exist, so the null test
        // passes over it.
        if (auto *label = findChild<QLabel *>(QStringLiteral("lbl") + w->objectName().mid(3)))
            label->setEnabled(server);
    }
}

ServerEntry::Kind frmOptions::chosenKind() const
{
    return radDatabaseServer->isChecked() ? ServerEntry::Kind::Server : ServerEntry::Kind::File;
}

// The single place where the four server fields are read, so checking, storing and testing work on
// the same reading of them.
ServerSeat frmOptions::typedSeat() const
{
    return m_database.typed(txtServerHost->text(), txtServerPort->text(), txtServerDatabase->text(),
                            txtServerUser->text());
}

// Returns true when m_database finds no problem with the chosen kind and the typed values.
// Otherwise it shows the page, the message and the field to correct, and stores nothing.
bool frmOptions::checkDatabaseChoice()
{
    const QString problem = m_database.problem(chosenKind(), typedSeat());
    if (problem.isEmpty())
        return true;
    // Comes before setFocus because showPanel() enables the page only when it is brought to the
    // front.
    tbsOptions->setCurrentIndex(DatabasePage);
    inform(problem);
    // The first field that is empty or cannot be used.
    for (QLineEdit *e : {txtServerHost, txtServerPort, txtServerDatabase, txtServerUser}) {
        // The message itself points to the field: if the port reads 54x2 and the message contains
        // "54x2" in double quotes, the port field is selected. Fields are tried from top to
        // bottom, so an empty one higher up wins.
        if (e->text().trimmed().isEmpty() || problem.contains(QLatin1Char('"') + e->text() + QLatin1Char('"'))) {
            e->setFocus();
            e->selectAll();
            break;
        }
    }
    return false;
}

// An unchanged choice returns true without a message, so an ordinary OK is not interrupted. A
// changed one is followed by a message whether storing succeeded or failed, and only failure
// brings the page forward.
bool frmOptions::storeDatabaseChoice()
{
    const ServerSeat seat = typedSeat();
    if (!m_database.isChanged(chosenKind(), seat))
        return true;
    DatabaseChoice::Stored stored;
    {
        WaitCursor wait;
        stored = m_database.store(chosenKind(), seat, m_session.programDir);
    }
    if (!stored.ok)
        tbsOptions->setCurrentIndex(DatabasePage);
    inform(stored.message);
    return stored.ok;
}

// Tries the values as typed, before they are stored, so a server can be tested and the dialog
// still cancelled.
void frmOptions::testServer()
{
    ServerEntry::Answer answer;
    {
        WaitCursor wait;
        // The wait cursor lasts only for this block, and is gone before the answer is shown.
        answer = ServerEntry::test(typedSeat());
    }
    inform(answer.message);
}

// exec() returns only when the message is closed, so callers set the focus after this call and it
// is not taken away again by the box.
void frmOptions::inform(const QString &text)
{
    const NormalCursor normal;
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ProgramInfo::title), text, QMessageBox::Ok, this);
    box.exec();
}

// Returns true only when the record was saved. The checks run in the order rate, name, counters
// and stop at the first failure, so one message appears at a time and nothing is written before
// all have passed. m_dirty stays raised on failure, so the next OK tries again.
bool frmOptions::storeCompany()
{
    const CompanyDetails fields = companyFields();
    // The rate is checked even when the company is not registered for tax, because companyFields()
    // passes it on to be saved either way.
    if (!OptionsRecord::parseRate(fields.taxRate)) {
        tbsOptions->setCurrentIndex(TaxPage);
        txtTaxRate->setEnabled(true); // so that a stored rate that is no number can be put right
        inform(OptionsRecord::invalidRateMessage());
        txtTaxRate->setFocus();
        txtTaxRate->selectAll();
        return false;
    }
    // The cleaned name serves the test for emptiness and the message about a name already taken;
    // save() is given the fields as typed.
    const QString name = CompanyName::cleaned(fields.companyName);
    if (name.isEmpty()) {
        tbsOptions->setCurrentIndex(CompanyPage);
        inform(OptionsRecord::noNameMessage());
        txtCompanyName->setFocus();
        return false;
    }
    const std::tuple<QLineEdit *, const char *, const char *> counters[] = {
        {txtNextInvoice, "\"Next Invoice:\"", "invoice"},
        {txtNextCredit, "\"Next Credit Note:\"", "credit note"},
        {txtNextOrder, "\"Next Order:\"", "purchase order"}};
    for (const auto &[field, caption, document] : counters) {
        if (OptionsRecord::isUsableCounter(field->text()))
            continue;
        tbsOptions->setCurrentIndex(TransactionsPage);
        inform(OptionsRecord::invalidCounterMessage(QString::fromLatin1(caption), QString::fromLatin1(document)));
        field->setFocus();
        field->selectAll();
        return false;
    }
    // Only a notice: saving goes on after it is closed.
    if (OptionsRecord::omitsTaxNumber(fields))
        inform(OptionsRecord::omittedTaxNumberMessage());
    OptionsRecord::SaveResult result;
    {
        WaitCursor wait;
        result = m_record.save(fields);
    }
    if (result == OptionsRecord::SaveResult::Saved) {
        // The names are compared after saving, using the record's own version of the name. The
        // session is updated before the signal goes out, so a receiver that reads the session
        // finds the new name.
        if (m_session.companyName != m_record.companyName()) {
            m_session.companyName = m_record.companyName();
            setWindowTitle(QStringLiteral("Options - ") + m_session.companyName);
            emit companyRenamed(m_session.companyName);
        }
        return true;
    }
    if (result == OptionsRecord::SaveResult::NameTaken) {
        tbsOptions->setCurrentIndex(CompanyPage);
        inform(OptionsRecord::nameTakenMessage(name));
        txtCompanyName->setFocus();
        txtCompanyName->selectAll();
        return false;
    }
    // The text is put together before rebase() works on the same record, so that it speaks of the
    // save that failed.
    const QString message = OptionsRecord::saveFailedMessage(result, m_record.errorText());
    if (result == OptionsRecord::SaveResult::Changed || result == OptionsRecord::SaveResult::Deleted) {
        // The record was changed or deleted since it was opened. After the rebase only the
        // counters are refreshed on the page; the user's other entries stay, so OK can be pressed
        // again without retyping them.
        m_record.rebase();
        if (m_record.isHeld() && !m_record.isNew()) {
            // The counters are not the user's to type: show what is stored now.
            showCounters(m_record.details());
        }
    }
    inform(message);
    return false;
}

// Column positions, backups and the database choice come before the company record, so a mistake
// there is reported before the company is saved. The database choice is checked early but stored
// last. Each refusal returns without accept(), which leaves the dialog open.
void frmOptions::okClicked()
{
    if (const auto problem = m_columns.check()) {
        tbsOptions->setCurrentIndex(ProductsPage);
        // Selecting the category makes categoryChosen() show its boxes, so the position to be
        // corrected is on the page before the message appears.
        cmbCategories->setCurrentIndex(problem->category);
        inform(ColumnChoice::positionMessage(m_columns.choice().caption(problem->box)));
        // value() gives a null pointer for a box number outside the list, hence the test before
        // the focus is set.
        QLineEdit *pos = txtPositions.value(problem->box);
        if (pos) {
            pos->setFocus();
            pos->selectAll();
        }
        return;
    }
    if (const QString problem = AutomaticBackup::storeChoice(QDir::fromNativeSeparators(txtBackupFolder->text()),
                                                             spnBackupsKept->value());
        !problem.isEmpty()) {
        tbsOptions->setCurrentIndex(SystemPage);
        inform(problem);
        txtBackupFolder->setFocus();
        txtBackupFolder->selectAll();
        return;
    }
    if (!checkDatabaseChoice())
        return;
    // An unread record is never saved, and an untouched one is left alone unless its row still has
    // to be created.
    if (m_dirty && m_companyAvailable) {
        if (!storeCompany())
            return;
        // Lowered at once, so that if storing the database choice fails below, a second OK does
        // not save the company again.
        m_dirty = false;
    }
    OptionFlags flags;
    flags.showTips = chkShowTips->isChecked();
    flags.smartWizards = chkSmartWizards->isChecked();
    flags.newExplorer = chkNewExplorer->isChecked();
    flags.write();
    m_columns.store();
    if (!storeDatabaseChoice())
        return;
    accept();
}

// accept(), reject() and the window's close button all end here, so the record is released on each
// of these ways out, before the dialog closes.
void frmOptions::done(int result)
{
    m_record.release();
    QDialog::done(result);
}

} // namespace mercanta
