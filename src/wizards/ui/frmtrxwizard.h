#pragma once

#include "wizards/productentrymodel.h"
#include "wizards/ui/wizardframe.h"
#include "wizards/wizardsql.h"

#include <QList>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTreeView;

namespace mercanta {

class RecipientBoxKeys;
class frmTransactions;

// The explorer's selection handed to a prepared transaction wizard: each
// selected item's code and description, in list order. Without a "Code"
// column in the explorer's list there is nothing to hand over.
struct DroppedItems {
    bool hasCodeColumn = false;
    QList<ProductEntry> items;
};

// What the transaction wizard hands to the transaction window.
struct WizardTransactionRequest {
    qint32 type = 0;
    qint32 recipient = 0;
    QStringList productCodes; // in the order chosen
};

// The transaction wizard: type, recipient, products, summary.
class frmTRXWizard : public WizardFrame
{
    Q_OBJECT
public:
    frmTRXWizard(Session &session, QWidget *owner);

    // Shows the wizard modally; true when the user left with "Cancel". On
    // "&Finish" the new document shows in the given transaction window, or
    // in a new one owned by the owner.
    static bool TransactionWizard(Session &session, QWidget *owner, frmTransactions *target = nullptr);
    // Prepares the wizard from items dropped in the explorer and shows it
    // modally; for a list kind other than "Products" or "Recipients" nothing happens.
    static void DropWizard(Session &session, QWidget *owner, qint32 trxType, const QString &listKind,
                           const DroppedItems &dropped);

    // The preparation of DropWizard without showing; false when the wizard
    // is not to be shown.
    bool prepareDrop(qint32 trxType, const QString &listKind, const DroppedItems &dropped);

    qint32 transactionType() const { return m_type; }
    QString typeCaption() const { return m_typeCaption; }
    qint32 recipientCode() const { return m_recipientCode; }
    const QList<RecipientChoice> &recipientRows() const { return m_rows; }
    WizardTransactionRequest request() const;
    // A notice the wizard shows once it is on screen (a prepared drop that
    // left something out); empty when there is none.
    QString pendingNotice() const { return m_notice; }

    void FillRecipients();
    void FillCategories();
    void FillProducts();

    QRadioButton *radTrxType[3] = {};
    QComboBox *cmbRecipient[3] = {};
    QLabel *lblRecipient[3] = {};
    QComboBox *cmbCategories = nullptr;
    QTreeView *lsvLeft = nullptr;
    QTreeView *lsvRight = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdRemove = nullptr;
    QLabel *lblDetails = nullptr;
    ProductEntryModel *leftModel() const { return m_left; }
    ProductEntryModel *rightModel() const { return m_right; }

protected:
    void enterStep(int step) override;
    bool mayGoOn(int fromStep) override;
    bool finishWizard() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPages();
    void radTrxType_Click(int option);
    void selectRecipientRow(int row);
    void deselectRecipients(int typedBox);
    void recipientEdited(int box, const QString &text);
    void recipientChosen(int box, int row);
    // The listed row whose code the code box holds; -1 when none.
    int offeredRowOfCodeBox() const;
    void MoveSelected(QTreeView *from, QTreeView *to);
    void cmdAdd_Click();
    void cmdRemove_Click();
    void updateNextForProducts();
    void readFailed(const QString &what, const QString &reason);

    ProductEntryModel *m_left = nullptr;
    ProductEntryModel *m_right = nullptr;
    QList<RecipientChoice> m_rows;
    QList<CategoryChoice> m_categories;

    qint32 m_type = 0;
    QString m_typeCaption;
    qint32 m_recipientCode = 0;
    RecipientBoxKeys *m_recipientKeys[3] = {};
    bool m_updating = false;
    bool m_fillingCategories = false;
    QString m_notice;
};

} // namespace mercanta
