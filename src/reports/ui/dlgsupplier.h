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
    dlgSupplier(const QList<SupplierEntry> &suppliers, QWidget *owner);

    // The chosen supplier's code; nullopt when none is chosen.
    std::optional<int> chosen() const;

    // Shows the dialog modally; the supplier's code, or nullopt when the
    // user left without choosing one.
    static std::optional<int> choose(const QList<SupplierEntry> &suppliers, QWidget *owner);

private:
    QList<SupplierEntry> m_suppliers;
    QListWidget *lstSuppliers;
    QDialogButtonBox *m_buttons;
};

} // namespace mercanta
