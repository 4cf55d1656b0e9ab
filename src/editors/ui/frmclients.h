#pragma once

#include "editors/recipientrecord.h"
#include "editors/ui/propertysheet.h"
#include "help/helpbook.h"

namespace mercanta {

// "Client Properties": one client, distributor or supplier of RECIPIENTS on
// four tabs. One sheet may show several recipients in turn: call ShowClient
// for each and stop at the first that returns true.
class frmClients : public PropertySheet
{
    Q_OBJECT
public:
    frmClients(Session &session, QWidget *owner);

    // Shows the recipient with this code modally; true when the user left
    // with Cancel. A code with no recipient tells the user so and gives false.
    bool ShowClient(const QString &code);
    // Captures a new recipient, in this category when it is one, with this
    // company name when one is given (both may be empty). Returns the code
    // the recipient was stored with, 0 when it was not stored.
    int NewClient(const QString &category, const QString &name);

protected:
    void afterSave() override;
    QString helpTopic() const override { return QString::fromLatin1(HelpTopic::RecipientSheet); }

private:
    RecipientRecord m_recipient;
    int m_storedCode = 0;
};

// One recipient's sheet, for callers with a single recipient.
bool ShowClient(Session &session, QWidget *owner, const QString &code);
int NewClient(Session &session, QWidget *owner, const QString &category, const QString &name);

} // namespace mercanta
