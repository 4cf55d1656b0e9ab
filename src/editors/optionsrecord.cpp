/*
 * Loads the company's SYSTEMINFO row into a CompanyDetails for the options dialog and saves the
 * edited one back. open() finds or creates the row, details() turns its values into text, and
 * save() checks the entries before it hands them to m_record, which does the writing. The company
 * name lives in the settings as well as in the row, so save() keeps the two in step, and
 * m_companyName holds the name in use. After a save that met a change made elsewhere, rebase()
 * takes the row as it now stands as the new base.
 */
#include "editors/optionsrecord.h"

#include "common/companyname.h"
#include "common/settingsstore.h"
#include "common/companyrow.h"
#include "common/documentcodes.h"
#include "editors/editorsql.h"

#include <QLocale>
#include <cmath>

namespace mercanta {

namespace {

QString text(const EditableRecord &r, const char *column)
{
    const QVariant v = r.value(QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString();
}

// Fifteen significant digits give a stored 8.1 back as "8.1" and not the longer digits of its
// binary form.
QString rateText(const QVariant &v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A rate stored as text that is no number is shown as it is.
    return ok ? QString::number(d, 'g', 15) : v.toString();
}

// Text columns get the field's text, never NULL: an empty field is empty text.
QVariant textValue(const QString &s)
{
    return QVariant(s.isNull() ? QString(QLatin1String("")) : s);
}

// The counters carry back what was read; a whole number goes back as one.
QVariant counterValue(const QString &s)
{
    // An empty field is stored as NULL and "42" as the number 42; other text would go back
    // unchanged.
    if (s.isEmpty())
        return QVariant();
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? QVariant(n) : QVariant(s);
}

} // namespace

OptionsRecord::OptionsRecord(const QSqlDatabase &db, const QString &companyName)
    : m_db(db), m_record(db, QString::fromLatin1(editorsql::SystemInfoTable), QString::fromLatin1(editorsql::SystemInfoKey), true),
      m_companyName(companyName)
{
}

OptionsRecord::Opened OptionsRecord::open()
{
    const std::optional<qint64> id = CompanyRow::find(m_db, m_companyName, &m_lookupError);
    // find() returns nullopt both for no row and for a failed read, so the error decides which it
    // was. Without this test a failed read would lead on to creating a second row.
    if (m_lookupError.isValid())
        return Opened::ReadFailed;
    if (id) {
        if (m_record.fetch(*id))
            return Opened::Found;
        // No row and no error means that it went away after the look-up, so a new one is created
        // below.
        if (m_record.lastError().isValid())
            return Opened::ReadFailed;
    }
    // The row exists from now on, even if the dialog is then cancelled.
    m_record.startNew();
    return save(designValues()) == SaveResult::Saved ? Opened::Created : Opened::CreateFailed;
}

CompanyDetails OptionsRecord::details() const
{
    CompanyDetails d;
    d.companyName = text(m_record, editorsql::SystemInfoCompany);
    if (d.companyName.isEmpty())
        d.companyName = m_companyName;
    d.companyReg = text(m_record, "CompanyReg");
    d.address1 = text(m_record, "Address1");
    d.address2 = text(m_record, "Address2");
    d.address3 = text(m_record, "Address3");
    d.addressCode = text(m_record, "AddressCode");
    d.email = text(m_record, "EMAIL");
    d.phone = text(m_record, "Phone");
    d.facsimile = text(m_record, "Facsimile");
    d.taxReg = text(m_record, "TaxReg");
    // The tick is not stored; it follows from there being a number.
    d.taxRegistered = !d.taxReg.isEmpty();
    d.taxName = text(m_record, "TaxName");
    d.taxRate = rateText(m_record.value(QStringLiteral("TaxRate")));
    d.nextInvoice = text(m_record, "NEXTINVOICE");
    d.nextCredit = text(m_record, "NEXTCREDIT");
    d.nextOrder = text(m_record, "NEXTORDER");
    // The driver reads a counter column as a number, and so turns a fraction,
    // text or a value past 32 bits into some other number; a counter that is
    // not a usable number is shown as it is stored, to be put right.
    if (m_record.isHeld() && !m_record.isNew()) {
        const qint64 id = m_record.key().toLongLong();
        for (auto [type, field] : {std::pair{TrxType::Invoice, &d.nextInvoice}, std::pair{TrxType::CreditNote, &d.nextCredit},
                                   std::pair{TrxType::PurchaseOrder, &d.nextOrder}}) {
            // A failed read leaves the field with the text set above.
            const auto c = CompanyRow::readCounter(m_db, id, type);
            if (c && c->state != CompanyRow::Counter::State::Number)
                *field = c->storedText;
        }
    }
    d.sponsor = text(m_record, "SPONSOR");
    return d;
}

// An empty rate is 0. The user's locale is tried first and plain C notation second, so where the
// comma is the decimal sign "8,5" is read by the first, and a form the locale refuses can still be
// read by the second. nullopt stands for text that is no number or a number outside 0 to 100.
std::optional<double> OptionsRecord::parseRate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    double d = QLocale().toDouble(t, &ok);
    if (!ok)
        d = QLocale::c().toDouble(t, &ok);
    // NaN compares false with both bounds and would pass them, hence the test for a finite value.
    if (!ok || !std::isfinite(d) || d < 0.0 || d > 100.0)
        return std::nullopt;
    return d;
}

// The starting values of a new row: the name in use, the rest as CompanyDetails sets it.
CompanyDetails OptionsRecord::designValues() const
{
    CompanyDetails d;
    d.companyName = m_companyName;
    return d;
}

// The rate, the name and the counters are checked before any value of the record is set, so an
// entry refused there changes nothing. A rename then adds two steps: the new name must not belong
// to another row, and it goes to the settings before the row is written. The entered name is
// compared with the one in use after cleaning.
OptionsRecord::SaveResult OptionsRecord::save(const CompanyDetails &f)
{
    const std::optional<double> rate = parseRate(f.taxRate);
    if (!rate)
        return SaveResult::InvalidRate;
    const QString name = CompanyName::cleaned(f.companyName);
    if (name.isEmpty())
        return SaveResult::NoName;
    for (const QString &counter : {f.nextInvoice, f.nextCredit, f.nextOrder}) {
        if (!isUsableCounter(counter))
            return SaveResult::InvalidCounter;
    }
    if (!m_record.isHeld())
        m_record.startNew();
    const bool renamed = name != m_companyName;
    if (renamed) {
        // Two rows of one name would leave the company's row a matter of chance.
        const std::optional<qint64> other = CompanyRow::find(m_db, name, &m_lookupError);
        if (m_lookupError.isValid())
            return SaveResult::Refused;
        // Finding this record's own row is no clash; a record not yet stored has no row, so
        // whichever is found is another one.
        if (other && (m_record.isNew() || *other != m_record.key().toLongLong()))
            return SaveResult::NameTaken;
    }
    m_record.setValue(QStringLiteral("Address1"), textValue(f.address1));
    m_record.setValue(QStringLiteral("Address2"), textValue(f.address2));
    m_record.setValue(QStringLiteral("Address3"), textValue(f.address3));
    m_record.setValue(QStringLiteral("AddressCode"), textValue(f.addressCode));
    m_record.setValue(QStringLiteral("Facsimile"), textValue(f.facsimile));
    m_record.setValue(QStringLiteral("Phone"), textValue(f.phone));
    m_record.setValue(QStringLiteral("EMAIL"), textValue(f.email));
    m_record.setValue(QStringLiteral("CompanyReg"), textValue(f.companyReg));
    // Ticked without a number counts as not registered.
    m_record.setValue(QStringLiteral("TaxReg"), textValue(f.taxRegistered ? f.taxReg : QString()));
    m_record.setValue(QStringLiteral("TaxRate"), *rate);
    m_record.setValue(QStringLiteral("TaxName"), textValue(f.taxName));
    m_record.setValue(QStringLiteral("NEXTINVOICE"), counterValue(f.nextInvoice));
    m_record.setValue(QStringLiteral("NEXTCREDIT"), counterValue(f.nextCredit));
    m_record.setValue(QStringLiteral("NEXTORDER"), counterValue(f.nextOrder));
    m_record.setValue(QStringLiteral("SPONSOR"), textValue(f.sponsor));
    m_record.setValue(QString::fromLatin1(editorsql::SystemInfoCompany), name);
    if (!renamed)
        return store();
    // The settings first: a file that cannot be written leaves the row alone,
    // and a row the database refuses puts the old name back in the settings.
    if (!CompanyName::store(name))
        return SaveResult::SettingsRefused;
    const SaveResult stored = store();
    if (stored != SaveResult::Saved) {
        CompanyName::store(m_companyName);
        return stored;
    }
    // Changed only now that settings and row agree, since the next save() tells a rename by it.
    m_companyName = name;
    return SaveResult::Saved;
}

OptionsRecord::SaveResult OptionsRecord::store()
{
    // Cleared so that an error of an earlier look-up is not taken for the result of this save.
    m_lookupError = QSqlError();
    switch (m_record.save()) {
    case EditableRecord::SaveResult::Saved: return SaveResult::Saved;
    case EditableRecord::SaveResult::Changed: return SaveResult::Changed;
    case EditableRecord::SaveResult::Deleted: return SaveResult::Deleted;
    case EditableRecord::SaveResult::Busy: return SaveResult::Busy;
    case EditableRecord::SaveResult::Refused: break;
    }
    return SaveResult::Refused;
}

// Lets a save that met Changed or Deleted be tried again: the row is fetched anew, so the next
// save() starts from its present state, and a row that is gone is replaced by a new one. A record
// not yet stored has no base to renew.
void OptionsRecord::rebase()
{
    if (m_record.isNew())
        return;
    // Copied first, because fetch() works on m_record itself and the old state may be needed
    // below.
    const EditableRecord before = m_record;
    if (m_record.fetch(before.key()))
        return;
    if (m_record.lastError().isValid())
        m_record = before; // unreadable now: keep the old base rather than add a second row
    else
        m_record.startNew();
}

QString OptionsRecord::omittedTaxNumberMessage()
{
    return QStringLiteral("You have omitted your Tax Registration number. "
                          "Mercanta will not consider you as registered for Tax.");
}

QString OptionsRecord::noNameMessage()
{
    return QStringLiteral("You need to enter the name of your business. Please check.");
}

QString OptionsRecord::nameTakenMessage(const QString &name)
{
    return QStringLiteral("The details of another company are stored under the name \"%1\". "
                          "Please choose another name.")
        .arg(name);
}

// Leaves the rule to CompanyRow, whose Counter::State also decides in details() which counters are
// shown as stored.
bool OptionsRecord::isUsableCounter(const QString &text)
{
    return CompanyRow::counterOf(QVariant(text)).state == CompanyRow::Counter::State::Number;
}

QString OptionsRecord::invalidCounterMessage(const QString &caption, const QString &document)
{
    return QStringLiteral("%1 must be a whole number from 1 to %2: the number the next %3 is to have, above the "
                          "last one's.")
        .arg(caption, QLocale().toString(CompanyRow::LastNumber), document);
}

QString OptionsRecord::invalidRateMessage()
{
    return QStringLiteral("The Current Rate must be a number from 0 to 100 (the sales tax rate in percent).");
}

// Results with advice of their own return from the switch; Refused takes the general text with the
// database's error at the end.
QString OptionsRecord::saveFailedMessage(SaveResult result, const QString &errorText)
{
    switch (result) {
    case SaveResult::Changed:
        return QStringLiteral("The company's details were changed elsewhere while this dialog was open, "
                              "so your changes were not stored.\n\n"
                              "Press OK again to store your entries in their place, or Cancel to keep "
                              "the details as they are now.");
    case SaveResult::Deleted:
        return QStringLiteral("The company's details were removed elsewhere while this dialog was open, "
                              "so your changes were not stored.\n\n"
                              "Press OK again to store your entries as new details, or Cancel.");
    case SaveResult::InvalidRate:
        return invalidRateMessage();
    case SaveResult::InvalidCounter:
        // The result does not say which counter failed, so the wording is general.
        return invalidCounterMessage(QStringLiteral("A document counter"), QStringLiteral("document"));
    case SaveResult::Busy:
        return EditableRecord::busyMessage();
    case SaveResult::NoName:
        return noNameMessage();
    case SaveResult::NameTaken:
        return nameTakenMessage(QString());
    case SaveResult::SettingsRefused:
        return QStringLiteral("The new company name could not be written to the settings file:\n%1\n\n"
                              "The company keeps its name; your entries are kept. Press OK to try again, "
                              "or Cancel.")
            .arg(SettingsStore::fileName());
    case SaveResult::Refused:
    case SaveResult::Saved:
        break;
    }
    return QStringLiteral("The database refused to store the company's details:\n%1\n\n"
                          "Your entries are kept; press OK to try again, or Cancel.")
        .arg(errorText);
}

// Anything but ReadFailed gets the text for a failed creation, so this is to be called only after
// a failure.
QString OptionsRecord::openFailedMessage(Opened opened, const QString &errorText)
{
    if (opened == Opened::ReadFailed)
        return QStringLiteral("The company's details could not be read:\n%1").arg(errorText);
    return QStringLiteral("The company's details could not be created:\n%1\n\n"
                          "Press OK to try again when you leave this dialog.")
        .arg(errorText);
}

} // namespace mercanta
