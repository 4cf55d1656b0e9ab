#pragma once

#include "wizards/searchresultmodel.h"
#include "wizards/ui/wizardframe.h"
#include "wizards/wizardsql.h"

class QComboBox;
class QCompleter;
class QLabel;
class QRadioButton;
class QTreeView;

namespace mercanta {

class frmTransactions;

// The search wizard: the documents of one client, supplier or product, and
// the one picked opened in the transaction window.
class frmSearchWizard : public WizardFrame
{
    Q_OBJECT
public:
    frmSearchWizard(Session &session, QWidget *owner);

    // Shows the wizard modally; true when the user left with "Cancel". On
    // "&Finish" the picked document shows in the given transaction window, or
    // in a new one owned by the owner.
    static bool SearchWizard(Session &session, QWidget *owner, frmTransactions *target = nullptr);

    SearchKind searchKind() const { return m_kind; }
    QString chosenName() const { return m_chosenName; }
    qint32 chosenCode() const { return m_chosenCode; }
    qint32 resultType() const { return m_resultType; }
    qint32 resultNumber() const { return m_resultNumber; }
    SearchResultModel *results() const { return m_results; }

    QRadioButton *radSearch[3] = {};
    QComboBox *cmbSearch = nullptr;
    QLabel *lblChoose = nullptr;
    QLabel *lblPick = nullptr;
    QTreeView *lsvSearch = nullptr;

protected:
    void enterStep(int step) override;
    bool finishWizard() override;

private:
    void radSearch_Click(int option);
    void cmbSearch_Click(int index);
    void fillNames();
    void namesTyped(const QString &text);
    bool loadNames(const QString &typed);
    void runSearch();
    void resultClicked(const QModelIndex &index);
    void readFailed(const QString &what, const QString &reason);

    SearchResultModel *m_results = nullptr;
    QCompleter *m_completer = nullptr;
    SearchKind m_kind = SearchKind::None;
    QString m_chosenName;
    qint32 m_chosenCode = 0;
    qint32 m_resultType = 0;
    qint32 m_resultNumber = 0;
};

} // namespace mercanta
