#pragma once

#include "reports/reorderlist.h"

#include <QDialog>
#include <optional>

class QDialogButtonBox;
class QListWidget;

namespace mercanta {

// Asks which supplier a re-order goes to: the suppliers by company, OK only
// once one is chosen; a double click chooses and closes.
class dlgSupplier : public QDialog
{
    Q_OBJECT
public:
    dlgSupplier(const QList<SupplierEntry> &suppliers, QWidget *owner, const QString &programDir = QString());

    // The chosen supplier's code; nullopt when none is chosen.
    std::optional<int> chosen() const;

    // Shows the dialog modally; the supplier's code, or nullopt when the
    // user left without choosing one.
    static std::optional<int> choose(const QList<SupplierEntry> &suppliers, QWidget *owner, const QString &programDir);

protected:
    // F1: the help book's page on re-ordering.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<SupplierEntry> m_suppliers;
    QString m_programDir;
    QListWidget *lstSuppliers;
    QDialogButtonBox *m_buttons;
};

} // namespace mercanta
