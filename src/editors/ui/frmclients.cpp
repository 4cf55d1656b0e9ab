/*
 * Runs the recipient sheet modally, either for a stored row or for a new one. Both paths fill the
 * record first, then the category list and fields, and only then adjust the header and the code
 * field, since these depend on what was filled in. The free functions build a sheet for a single
 * call.
 */
#include "editors/ui/frmclients.h"

#include "common/session.h"

#include <QLineEdit>

namespace mercanta {

namespace {

const QString Code = QStringLiteral("Code");
const QString Company = QStringLiteral("Company");

} // namespace

frmClients::frmClients(Session &session, QWidget *owner)
    : PropertySheet(session, owner, m_recipient, QStringLiteral("Client Properties")),
      m_recipient(session.db(), locale())
{
    setObjectName(QStringLiteral("frmClients"));
    // The base class receives m_recipient by reference before that member is constructed, so work
    // that needs the record has to wait until here.
    build();
    header()->setMaxLength(RecipientRecord::HeaderLimit);
}

bool frmClients::ShowClient(const QString &code)
{
    m_newMode = false;
    if (!m_recipient.load(code)) {
        showMessage(m_recipient.missingMessage());
        return false;
    }
    fillCategories(m_recipient.categoryId());
    fillFields();
    // An earlier NewClient() on the same sheet leaves this field disabled.
    field(Code)->setEnabled(true);
    header()->setText(field(Company)->text());
    showModally();
    return m_cancelled;
}

int frmClients::NewClient(const QString &category, const QString &name)
{
    // Without this reset, cancelling would return the code of a recipient stored earlier through
    // the same sheet.
    m_storedCode = 0;
    m_newMode = true;
    m_recipient.startNew();
    fillCategories(category);
    fillFields();
    if (!name.isEmpty()) {
        field(Company)->setText(name);
        header()->setText(name);
    } else {
        header()->setText(RecipientRecord::headerForNew(currentCategory()));
    }
    // Must follow fillFields(), so that the placeholder is not overwritten by the new row's own
    // text.
    field(Code)->setText(RecipientRecord::autonumberText());
    field(Code)->setEnabled(false);
    showModally();
    return m_storedCode;
}

void frmClients::afterSave()
{
    m_storedCode = m_recipient.key().toInt();
    header()->setText(field(Company)->text());
}

bool ShowClient(Session &session, QWidget *owner, const QString &code)
{
    frmClients sheet(session, owner);
    return sheet.ShowClient(code);
}

int NewClient(Session &session, QWidget *owner, const QString &category, const QString &name)
{
    frmClients sheet(session, owner);
    return sheet.NewClient(category, name);
}

} // namespace mercanta
