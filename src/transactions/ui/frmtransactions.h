#pragma once

#include "common/session.h"
#include "common/stockfigures.h"
#include "transactions/lineitemsmodel.h"
#include "transactions/trxdocument.h"

#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace mercanta {

class LineItemsView;
class RecipientBoxKeys;

// The transaction window's commands, in the toolbar's order. Each has one
// QAction, named as its toolbar key ("Save", "Begin", ...).
enum class TrxCommand {
    Wizard,
    New,
    Save,
    Cancel,
    Print,
    Search,
    Credit,
    Begin,
    Back,
    Forward,
    End,
    Refresh,
    Info
};
inline constexpr std::size_t TrxCommandCount = std::size_t(TrxCommand::Info) + 1;

// The transaction window: one invoice, credit note or purchase order at a
// time, moved through by number. The shown document's changes stay in memory
// until "Save"; leaving it any other way stores nothing.
class frmTransactions : public QDialog
{
    Q_OBJECT
public:
    frmTransactions(Session &session, QWidget *owner);
    ~frmTransactions() override;

    // Shows the document of that type and number (0: a new one). Shown
    // modally when the window is not yet visible; returns when it closes.
    void OpenTransaction(int type, int number);
    // A new document of that type for that recipient with one line per
    // product code, in order, as the transaction wizard hands it over; shown
    // like OpenTransaction. It counts as changed from the start.
    void WizardTransaction(int type, int recipient, const QStringList &productCodes);
    // A new purchase order for that supplier with one single-item line per
    // item, each priced as a typed line is and holding its quantity; shown
    // like OpenTransaction, changed from the start, stored only by "Save".
    void OrderTransaction(int supplier, const QList<OrderItem> &items);
    // True when a recipient is chosen; otherwise says so and puts the focus
    // into the recipient box.
    bool CheckRecipient();

    const TrxDocument &document() const { return *m_doc; }
    QAction *action(TrxCommand command) const { return m_actions[std::size_t(command)]; }
    LineItemsModel *lineModel() const { return m_lines; }

signals:
    // "Wizard" and "Search" hand over to the wizards, which lie above this
    // window; their buttons stay disabled until a caller connects these.
    void wizardRequested(int type);
    void searchRequested(int type);

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void load(int type, int number);
    void showHeader();
    void listRecipients();
    void showMadeDocument(const QStringList &missing, const QStringList &unreadable);
    void showTotals();
    void showDetails();
    void showStockWarning(int row);
    void updateToolbar();

    // The recipient box's leave handling; false while a question is open.
    void takeRecipient();
    void completeRecipient(const QString &text);
    // Asks whether to save a changed document; false when the command must stop.
    QMessageBox::StandardButton askToSave();
    bool leaveCheck();
    void escapePressed();
    bool saveDocument();
    static QString reloadQuestion();
    void runCommand(TrxCommand command);
    void showCalendar();
    void pickDate(const QDate &date);
    // "Credit...": a new credit note from the processed invoice shown.
    void creditInvoice();

    Session &m_session;
    std::unique_ptr<TrxDocument> m_doc;
    LineItemsModel *m_lines = nullptr;
    QList<RecipientEntry> m_recipients;
    // Read once per window and kind of addressee; again after a recipient
    // change is announced.
    std::optional<bool> m_recipientsOfSuppliers;
    bool m_detailsShown = false;
    bool m_loading = false;
    bool m_takingRecipient = false;
    bool m_closing = false; // the window is going: the recipient box asks nothing more

    QToolBar *tlbTransaction = nullptr;
    std::array<QAction *, TrxCommandCount> m_actions = {};
    QLineEdit *txtDate = nullptr;
    QToolButton *cmdDate = nullptr;
    QCheckBox *chkProcessed = nullptr;
    QLineEdit *txtNumber = nullptr;
    QLabel *lblRecipient = nullptr;
    QComboBox *cmbRecipient = nullptr;
    RecipientBoxKeys *m_recipientKeys = nullptr;
    QLineEdit *txtReference = nullptr;
    QGroupBox *fraType = nullptr;
    QRadioButton *radType[3] = {};
    QLineEdit *txtComment = nullptr;
    QLineEdit *txtDiscount = nullptr;
    QPushButton *cmdDetails = nullptr;
    QStatusBar *stbTransactions = nullptr;
    QHash<QString, QLabel *> m_panels;
    LineItemsView *dbgLineItems = nullptr;
    QCalendarWidget *calDate = nullptr;
};

} // namespace mercanta
