/*
 * Lets the user pick one supplier and hands back that supplier's code. choose() runs the dialog
 * modally and asks chosen() for the result only after it was accepted. The list widget holds
 * display text alone, so the selected row serves as an index into m_suppliers; the widget must
 * therefore stay unsorted and in step with that list.
 */
#include "reports/ui/dlgsupplier.h"

#include "help/helpbook.h"
#include "help/ui/frmhelp.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace mercanta {

dlgSupplier::dlgSupplier(const QList<SupplierEntry> &suppliers, QWidget *owner, const QString &programDir)
    : QDialog(owner), m_suppliers(suppliers), m_programDir(programDir)
{
    setObjectName(QStringLiteral("dlgSupplier"));
    setWindowTitle(QStringLiteral("Order"));
    auto *label = new QLabel(QStringLiteral("&Supplier:"), this);
    lstSuppliers = new QListWidget(this);
    lstSuppliers->setObjectName(QStringLiteral("lstSuppliers"));
    label->setBuddy(lstSuppliers);
    // A supplier with an empty company name is shown by its code, so code 17 appears as (17).
    for (const SupplierEntry &s : suppliers)
        lstSuppliers->addItem(s.company.isEmpty() ? QStringLiteral("(%1)").arg(s.code) : s.company);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *ok = m_buttons->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    // Focus alone makes a row current without choosing it: only a selected
    // row counts.
    connect(lstSuppliers, &QListWidget::itemSelectionChanged, ok,
            [this, ok] { ok->setEnabled(!lstSuppliers->selectedItems().isEmpty()); });
    connect(lstSuppliers, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lstSuppliers, 1);
    layout->addWidget(m_buttons);
}

std::optional<int> dlgSupplier::chosen() const
{
    const QList<QListWidgetItem *> selected = lstSuppliers->selectedItems();
    // No selection gives row -1, which the range check turns into nullopt; with three suppliers
    // only rows 0 to 2 reach at().
    const int row = selected.isEmpty() ? -1 : lstSuppliers->row(selected.first());
    if (row < 0 || row >= m_suppliers.size())
        return std::nullopt;
    return m_suppliers.at(row).code;
}

void dlgSupplier::keyPressEvent(QKeyEvent *event)
{
    // Shift+F1 and other combinations fall through to QDialog, which handles Escape and Enter.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        frmHelp::showTopic(this, m_programDir, QString::fromLatin1(HelpTopic::Reorder));
        return;
    }
    QDialog::keyPressEvent(event);
}

std::optional<int> dlgSupplier::choose(const QList<SupplierEntry> &suppliers, QWidget *owner, const QString &programDir)
{
    // The dialog lives on the stack, so its list can still be read after exec() returns.
    dlgSupplier dialog(suppliers, owner, programDir);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

} // namespace mercanta
