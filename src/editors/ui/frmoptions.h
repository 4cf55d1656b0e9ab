/*
 * Declares a tabbed dialog that exchanges settings between its controls and the records it holds
 * as members. Company details and column boxes travel as plain values: one method takes the value
 * to show it, and a const partner reads the controls back into a new one. The session is borrowed,
 * not owned. Outside code can read the dirty flag and hear of a new company name through a signal.
 */
#pragma once

#include "common/session.h"
#include "editors/optionscolumns.h"
#include "editors/optionsdatabase.h"
#include "editors/optionsrecord.h"

#include <QDialog>
#include <QList>

// Only pointers to these classes appear below, so forward declarations are enough; code that calls
// into the controls needs the full Qt headers.
class QCheckBox;
class QSpinBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace mercanta {

// The options dialog: the company's details, tax registration, sponsor and
// document counters in its SYSTEMINFO row, the three option flags, and the
// list columns of each product category.
class frmOptions : public QDialog
{
    Q_OBJECT
public:
    // Values run from 0 for SystemPage to 7 for DatabasePage, so inserting a page in the middle
    // renumbers those after it.
    enum Page {
        SystemPage,
        ClientsPage,
        DistributorsPage,
        ProductsPage,
        CompanyPage,
        TaxPage,
        TransactionsPage,
        DatabasePage
    };

    frmOptions(Session &session, QWidget *owner);
    ~frmOptions() override;

    bool isDirty() const { return m_dirty; }

signals:
    // The company name in use changed (row and settings are stored); the
    // session holds the new name already.
    void companyRenamed(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // QDialog routes both accept() and reject() through done(), so this override sees every such
    // ending, Escape included.
    void done(int result) override;

private:
    void buildUi();
    QWidget *buildSystemPage();
    QGroupBox *buildBackupFrame(QWidget *page);
    QWidget *buildEmptyPage(const QString &outer, const QString &inner, const QString &name);
    QWidget *buildProductsPage();
    QWidget *buildCompanyPage();
    QWidget *buildTaxPage();
    QWidget *buildTransactionsPage();
    QWidget *buildDatabasePage();
    QLineEdit *addField(QFormLayout *form, const QString &name, const QString &caption, int maxLength);
    void watchForTabKeys();

    void load();
    void showPanel(int index);
    // Setting a line edit or check box from code emits textChanged or toggled when the value
    // changes, just as typing or clicking does, so filling can set off connected slots.
    void fillCompany(const CompanyDetails &details);
    CompanyDetails companyFields() const;
    void taxBoxChanged();
    void markDirty();
    void showCounters(const CompanyDetails &details);

    void categoryChosen(int index);
    void showBoxes(const QList<ColumnBox> &boxes);
    QList<ColumnBox> shownBoxes() const;
    void columnBoxEdited();
    void defaultsClicked();

    void showDatabaseChoice();
    void databaseKindChanged();
    ServerEntry::Kind chosenKind() const;
    ServerSeat typedSeat() const;
    bool checkDatabaseChoice();
    bool storeDatabaseChoice();
    void testServer();

    void okClicked();
    bool storeCompany();
    void inform(const QString &text);
    void showHelp();

    // Held by reference, so the session must outlive the dialog. Members are initialised in
    // declaration order, which binds it before the records below.
    Session &m_session;
    OptionsRecord m_record;
    CategoryColumns m_columns;
    DatabaseChoice m_database;
    bool m_companyAvailable = true; // false when the row could not be read
    bool m_dirty = false;
    bool m_filling = false;

    // Controls; each one's objectName() is its member's name.
    QTabWidget *tbsOptions = nullptr;
    QList<QWidget *> panels;
    QCheckBox *chkShowTips = nullptr;
    QCheckBox *chkSmartWizards = nullptr;
    QCheckBox *chkNewExplorer = nullptr;
    // Automatic backups.
    QLineEdit *txtBackupFolder = nullptr;
    QSpinBox *spnBackupsKept = nullptr;
    QComboBox *cmbCategories = nullptr;
    QList<QCheckBox *> chkColumns;
    QList<QLineEdit *> txtPositions;
    QPushButton *cmdDefaults = nullptr;
    QLineEdit *txtCompanyName = nullptr;
    QLineEdit *txtCompanyReg = nullptr;
    QLineEdit *txtAddress1 = nullptr;
    QLineEdit *txtAddress2 = nullptr;
    QLineEdit *txtAddress3 = nullptr;
    QLineEdit *txtAddressCode = nullptr;
    QLineEdit *txtEMail = nullptr;
    QLineEdit *txtPhone = nullptr;
    QLineEdit *txtFacsimile = nullptr;
    QCheckBox *chkTaxRegistered = nullptr;
    QLineEdit *txtTaxReg = nullptr;
    QLineEdit *txtTaxName = nullptr;
    QLineEdit *txtTaxRate = nullptr;
    QLineEdit *txtNextInvoice = nullptr;
    QLineEdit *txtNextCredit = nullptr;
    QLineEdit *txtNextOrder = nullptr;
    QLineEdit *txtSponsor = nullptr;
    // Database.
    QRadioButton *radDatabaseFile = nullptr;
    QRadioButton *radDatabaseServer = nullptr;
    QLineEdit *txtServerHost = nullptr;
    // Holds text, so the port has to be converted to a number, and an empty field has none.
    QLineEdit *txtServerPort = nullptr;
    QLineEdit *txtServerDatabase = nullptr;
    QLineEdit *txtServerUser = nullptr;
    QPushButton *cmdTestServer = nullptr;
    QLabel *lblServerEntry = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
};

} // namespace mercanta
